/*
 * Picks stored mails by address: FindAddressMails walks the live mails and copies those that
 * MatchesAddressSearch accepts. Since ReceivedAt and SentFrom fold only the mail's side, the
 * address must arrive lower-cased, as MenuItemAddress returns it.
 */
#include "mainwindow/address_search.h"

#include "core/address_helpers.h"
#include "core/ascii.h"
#include "mainwindow/stored_mail_walk.h"

namespace zora {

bool MatchesAddressSearch(AddressSearch kind, const TMailFile& mail, std::string_view address) {
    switch (kind) {
    case AddressSearch::Traffic: {
        // Both sides are reduced by the same function, so a display name around either does not
        // matter here.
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
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            // "A&&B&C" gives "a&bc": the pair is consumed together, the lone mark is dropped.
            out += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            out += '&';
            ++i;
        }
    }
    return AsciiLowerCase(out);
}

std::vector<TMailFile> FindAddressMails(AddressSearch kind, std::string_view address) {
    std::vector<TMailFile> found;
    ForEachLiveMail([&](const TMailFile& mail) {
        if (MatchesAddressSearch(kind, mail, address)) found.push_back(mail);
    });
    return found;
}

} // namespace zora
