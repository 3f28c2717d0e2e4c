// libFuzzer target for the filters' files: any "Bayes.dat" loads (skipping
// what does not read) and the model it gave is saved as a file that loads
// back to the same model; any "Actions.dat" gives rules that judge a mail
// without failing.
#include "core/string_list.h"
#include "filters/bayes_model.h"
#include "filters/filter_lists.h"
#include "filters/filter_rules.h"
#include "tests/fuzz/fuzz_folder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = zora::fuzz::FuzzFolder() + "Bayes.dat";
    zora::fuzz::WriteFuzzFile("Bayes.dat", bytes);
    zora::TBayesModel model;
    zora::BayesLoad(model, path);
    zora::BayesSave(model, path);
    zora::TBayesModel again;
    if (zora::BayesLoad(again, path) != 0) std::abort(); // a saved model has no damaged line
    if (again.Words != model.Words || again.HamCounts != model.HamCounts ||
        again.SpamCounts != model.SpamCounts)
        std::abort();
    (void)zora::SpamScore(model, bytes);

    zora::StringList lines;
    lines.SetText(bytes);
    zora::FilterLists lists;
    lists.Rules = zora::ParseFilterRules(lines);
    zora::TMailFile mail;
    mail.Subject = "Subject";
    mail.From = "Sender <sender@example.org>";
    mail.Folder = "Inbox\\";
    mail.Attachments = {"a.pdf"};
    zora::TMailAccount account;
    bool read = false;
    zora::ApplyFilterRules(lists, lines, mail, account, true, false, read, true, false, {});
    return 0;
}
