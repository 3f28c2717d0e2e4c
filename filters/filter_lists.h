#pragma once
// What the filters read while they judge a mail, taken as one snapshot when a
// run starts (a mail check, a send, a manual filter run), so that a worker
// never reads a list the main thread is replacing: the parsed rules, the
// trusted and black-listed senders, the spam words in the form the text is
// compared in, a copy of the word model, the user templates, the spam
// settings and the accounts' own addresses.

#include "core/string_list.h"
#include "filters/bayes_model.h"
#include "filters/filter_rules.h"

#include <memory>
#include <string>
#include <vector>

namespace zora {

struct FilterLists {
    std::vector<FilterRule> Rules;
    StringList TrustedAddresses; // lower-case bare addresses, UTF-8
    StringList BlackList;        // lower-case bare addresses, UTF-8
    StringList SpamWords;        // Unicode lower case, then NormalizeLookalikes
    TBayesModel Bayes;
    StringList Templates;                  // "Template.dat" lines
    std::vector<std::string> OwnAddresses; // every account's address, lower case
    bool UseSmartScan = false;
    bool SpamAllExceptTrusted = false;
    int SpamLevel = 70;
    bool UseBayesFilter = false;
};

// Main thread: a snapshot of the present lists and settings.
std::shared_ptr<const FilterLists> TakeFilterLists();

// The spam word as the normalised text can hold it.
std::string SpamWordForm(const std::string& word);

} // namespace zora
