#pragma once
// A profile opened and a mail check run without any window, the way the
// start-up and the main window's poll do it: for the fault tests, the
// benchmark and the test tools. The calling thread acts as the main thread.

#include "transfer/check_questions.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace zora::test {

// Opens the profile folder programFolder + profile as the start-up does: the
// account checks registered, the scrambler keys and the language of the
// program folder, the settings (a profile without "Setup.ini" gets the
// first-start ones), the account list, the lists derived from it and the
// store. Throws std::runtime_error with the
// reason when the profile cannot be opened (it needs no password).
void OpenProfile(const std::string& programFolder, const std::string& profile);

// Closes "Mail.dat" and forgets the index.
void CloseProfile();

struct HeadlessCheckOptions {
    // The answer to every download question.
    QuestionAnswer downloadAnswer = QuestionAnswer::No;
    // Called on the check's threads for every log line, as it is logged.
    std::function<void(const std::string&)> onLog;
    std::chrono::seconds timeout{60};
};

struct HeadlessCheckResult {
    std::vector<std::string> log;
    bool checkFailed = false;   // a download or filing failed
    bool connectFailed = false; // a connection or login failed
    int downloadQuestions = 0;
};

// Runs one check of the command (an account name, empty for the accounts
// marked for automatic checking, or CheckAllCommand) to its end handler,
// serving the requests of the workers meanwhile: a password request is
// cancelled, a download question gets the options' answer. Throws
// std::runtime_error when a run is already going or the check does not end
// within the timeout (a stop is requested then).
HeadlessCheckResult RunHeadlessCheck(const std::string& command, const HeadlessCheckOptions& options = {});

} // namespace zora::test
