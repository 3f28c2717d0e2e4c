#include "mainwindow/address_search.h"

#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "mainwindow/stored_mail_walk.h"
#include "store/unread_list.h"

#include <algorithm>

namespace zora {

bool MatchesAddressSearch(AddressSearch kind, const TMailFile& mail, std::string_view address) {
    switch (kind) {
    case AddressSearch::Traffic: {
        const std::string bare = ExtractAddress(address);
        return ExtractAddress(mail.From) == bare || ExtractAddress(mail.ToAddress) == bare;
    }
    case AddressSearch::ReceivedAt:
        return AsciiLowerCase(mail.ToAddress) == address;
    case AddressSearch::SentFrom:
        return AsciiLowerCase(mail.From) == address;
    }
    return false;
}

std::string MenuItemAddress(std::string_view caption) {
    std::string out;
    for (char c : caption)
        if (c != '&') out += c;
    return AsciiLowerCase(out);
}

std::vector<SearchResultRow> SearchAddress(AddressSearch kind, std::string_view address) {
    std::vector<SearchResultRow> rows;
    ForEachLiveMail([&](const TMailFile& mail) {
        if (!MatchesAddressSearch(kind, mail, address)) return;
        SearchResultRow row;
        row.DateKey = FormatDayCount(mail.Date);
        if (mail.Answered)
            row.StateImage = 4;
        else if (FindUnread(mail.Subject, mail.From, row.DateKey, mail.Id, false))
            row.StateImage = 1;
        row.HasAttachment = mail.AttachmentCount > 0;
        row.From = mail.From;
        row.Subject = mail.Subject;
        row.Date = FormatDateTimeByOption(mail.Date);
        row.To = mail.ToAddress;
        row.Folder = mail.Folder;
        row.Id = mail.Id;
        rows.push_back(std::move(row));
    });
    return rows;
}

} // namespace zora
