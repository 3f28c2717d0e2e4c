/*
 * Gathers the program's current lists, settings and word model into one FilterLists object and
 * hands it out as constant. Addresses and spam words are brought into their comparison form here
 * once, so the filters need not convert them for each mail.
 */
#include "filters/filter_lists.h"

#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "core/unicode.h"
#include "core/unicode_case.h"
#include "transfer/account_list.h"

namespace zora {

namespace {

// ANSI file lines as lower-case UTF-8 addresses, sorted for the look-ups.
StringList AddressesOf(const StringList& ansiLines) {
    StringList addresses;
    addresses.SetSorted(true);
    // Blank lines are left out, as an empty entry would match an empty sender address.
    for (const std::string& line : ansiLines)
        if (!line.empty()) addresses.Add(AsciiLowerCase(AnsiToUtf8(line)));
    return addresses;
}

} // namespace

std::string SpamWordForm(const std::string& word) {
    return NormalizeLookalikes(UnicodeLowerCase(word));
}

std::shared_ptr<const FilterLists> TakeFilterLists() {
    auto lists = std::make_shared<FilterLists>();
    // Called without a damage list: unsound rules are dropped silently here.
    lists->Rules = ParseFilterRules(FilterRules);
    lists->TrustedAddresses = AddressesOf(*TrustedAddresses.Snapshot());
    lists->BlackList = AddressesOf(*BlackList.Snapshot());
    for (const std::string& word : *SpamWords.Snapshot())
        lists->SpamWords.Add(SpamWordForm(word));
    // A full copy, so training on the main thread does not change a snapshot in use.
    lists->Bayes = BayesModel;
    lists->Templates = TemplateList;
    for (const TMailAccount& account : ReadAllAccounts())
        if (!account.Address.empty()) lists->OwnAddresses.push_back(AsciiLowerCase(account.Address));
    const auto settings = CurrentSettings();
    lists->UseSmartScan = settings->UseSmartScan;
    lists->SpamAllExceptTrusted = settings->SpamAllExceptTrusted;
    lists->SpamLevel = settings->SpamLevel;
    lists->UseBayesFilter = settings->UseBayesFilter;
    return lists;
}

} // namespace zora
