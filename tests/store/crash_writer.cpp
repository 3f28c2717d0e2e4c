// Files mails into a profile as fast as it can, saving the index after each,
// until it is killed. Prints one line once the store is open.
//   store_crash_writer <profile folder> <first mail number> [key [mode]]
// With mode "optimise", "compact" or "backup" it instead optimises, compacts
// or backs up the store it finds, again and again.

#include "core/core_globals.h"
#include "store/body_store.h"
#include "store/data_backup.h"
#include "store/message_index.h"
#include "store/store_rewrite.h"
#include "tests/store/crash_mail.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    using namespace zora;
    if (argc < 3) return 2;
    ::alarm(30); // never outlives a test that lost track of it
    UserFolder = std::string(argv[1]) + "/";
    LoginPassword = argc > 3 ? argv[3] : "";
    const std::string mode = argc > 4 ? argv[4] : "file";
    FinishStoreRewrite();
    LoadMailHeadList();
    OpenMailFileStream();
    std::printf("open\n");
    std::fflush(stdout);
    if (mode == "optimise")
        for (;;)
            OptimizeMailDatabase();
    if (mode == "compact")
        for (;;)
            CompactMailStore("\\Nowhere\\");
    if (mode == "backup")
        for (;;)
            if (!CopyDataFiles(UserFolder + "Backup", false).Done()) return 3;
    for (long n = std::atol(argv[2]);; ++n) {
        TMailFile m;
        m.Id = std::to_string(n);
        m.Subject = "mail " + m.Id;
        m.Date = 40000 + static_cast<double>(n) / 7;
        test::CrashMessage message(n);
        StoreMessage(m, message, test::CrashMailText(n));
        AddMailRecord(m, true);
    }
}
