// Opens a profile of a program folder and checks one of its accounts without
// any window, as the check button would; prints every log line as it is
// logged. Exit code 0 when nothing failed, 1 when a download, the filing or
// the connection failed. The fault tests kill it in the middle of a check;
// the benchmark times it.
//   check-account PROGRAM_FOLDER PROFILE ACCOUNT

#include "tests/tools/headless_check.h"

#include <cstdio>
#include <iostream>

int main(int argc, char** argv) {
    using namespace zora;
    if (argc != 4) {
        std::cerr << "usage: check-account PROGRAM_FOLDER PROFILE ACCOUNT\n";
        return 2;
    }
    try {
        test::OpenProfile(argv[1], argv[2]);
        test::HeadlessCheckOptions options;
        options.timeout = std::chrono::seconds(600); // the benchmark files 10,000 mails
        options.onLog = [](const std::string& line) {
            std::fwrite(line.data(), 1, line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        };
        const test::HeadlessCheckResult result = test::RunHeadlessCheck(argv[3], options);
        test::CloseProfile();
        return result.checkFailed || result.connectFailed ? 1 : 0;
    } catch (const std::exception& e) {
        std::cerr << "check-account: " << e.what() << "\n";
        return 1;
    }
}
