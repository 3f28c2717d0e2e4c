// libFuzzer target for loading the message index ("MailHead.dat"): any file
// is either refused with the store's error or loaded, and then every record
// the walk meets is read whole or refused with the store's error. The first
// byte picks whether the profile has a password (lines scrambled) or none.
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/locks.h"
#include "store/index_lines.h"
#include "store/mail_records.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    zora::UserFolder = zora::fuzz::FuzzFolder();
    zora::LoginPassword = data[0] % 2 ? "fuzz" : "";
    zora::fuzz::WriteFuzzFile("MailHead.dat",
                              std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    zora::LockGuard lock(zora::MailHeadLock);
    try {
        zora::LoadMailHeadList();
    } catch (const zora::StoreError&) {
        return 0;
    }
    for (const std::size_t first : zora::MailHeadList.Records()) {
        zora::TMailFile record;
        try {
            zora::ReadMailHeadRecord(record, first);
        } catch (const zora::StoreError&) {
            continue;
        }
        (void)zora::DecodeDayCount(record.Date); // as the message list shows it
        // A record that reads is found again by its own members, when its date
        // has the form the index writes (a hand-edited one may carry more digits).
        zora::TMailFile found;
        if (zora::RoundToIndexDate(record.Date) == record.Date &&
            zora::FindMailRecord(found, record.Id, record.From, record.Subject, record.ToAddress,
                                 record.Date) < 0)
            std::abort();
    }
    zora::ClearMailHeadList();
    return 0;
}
