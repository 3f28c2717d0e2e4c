#include "transfer/check_questions.h"

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"

#include <chrono>
#include <thread>

namespace zora {

int DownloadQuestionMsgNo = 0;
std::string DownloadQuestionText;
std::string DownloadQuestionError;

namespace {
constexpr auto kQuestionPollStep = std::chrono::milliseconds(100);
constexpr std::size_t kCouldNotDownloadMessage = 25;
} // namespace

void AskDownloadQuestion(std::atomic<bool>& flag, int msgNo, const std::string& text,
                         const std::string& error) {
    if (StopRequested || ProgramClosing) return;
    DownloadQuestionMsgNo = msgNo;
    DownloadQuestionText = text;
    DownloadQuestionError = error;
    flag = true;
    // A closing program answers nothing any more, and waits for this worker.
    while (flag && !ProgramClosing)
        std::this_thread::sleep_for(kQuestionPollStep);
    // Unanswered: nothing is queued, and no stale question is shown later.
    flag = false;
}

std::string DownloadQuestionMessage() {
    return MessageTexts[kCouldNotDownloadMessage] + " (" + DownloadQuestionText + ": " +
           DownloadQuestionError + ")";
}

void ApplyDownloadQuestionAnswer(QuestionAnswer answer, StringList& deleteList) {
    const std::string number = std::to_string(DownloadQuestionMsgNo);
    // The account's save threads queue their mails meanwhile.
    const LockGuard counting(SaveCountLock);
    switch (answer) {
    case QuestionAnswer::Yes:
        if (deleteList.IndexOf(number) < 0) deleteList.Add(number);
        break;
    case QuestionAnswer::No:
        for (long at = deleteList.IndexOf(number); at >= 0; at = deleteList.IndexOf(number))
            deleteList.Delete(static_cast<std::size_t>(at));
        break;
    case QuestionAnswer::Cancel:
        StopRequested = true;
        break;
    }
}

} // namespace zora
