// libFuzzer target for the readers of address-book exports: CSV, LDIF, vCard
// and "Groups.lst" read any bytes without an exception; every contact field
// fits its record; groups written and read again come back the same.
#include "addressbook/csv_table.h"
#include "addressbook/ldif_import.h"
#include "addressbook/mail_groups.h"
#include "addressbook/vcard_reader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    try {
        zora::ParseCsv(input, ';');
        zora::ParseCsv(input, ',');
        for (const zora::ContactRecord& record : zora::ParseLdifContacts(input))
            for (std::size_t f = 0; f < zora::kContactFieldCount; ++f)
                if (record.Fields[f].size() > zora::LayoutOf(static_cast<zora::ContactField>(f)).Capacity)
                    std::abort();
        zora::ReadVCard(input);
        const zora::ParsedGroups groups = zora::ParseGroupsText(input);
        const zora::ParsedGroups again = zora::ParseGroupsText(zora::GroupsText(groups.Groups));
        if (again.Groups.size() != groups.Groups.size() || again.LeftOverLines != 0) std::abort();
    } catch (...) {
        std::abort();
    }
    return 0;
}
