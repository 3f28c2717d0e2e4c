#pragma once
// The questions a check worker asks the main thread when a message cannot be
// downloaded or filed: the worker stores the message's number, a text naming
// it and its own error text, then sets the flag and waits; the main window's
// poll shows the question and applies the answer before clearing the flag.

#include "core/string_list.h"

#include <atomic>
#include <string>

namespace zora {

// Companion values of DownloadErrorQuestion, HttpMailFailQuestion and
// HttpMailStoreFailQuestion: written by the worker before it sets the flag,
// read by the main thread before it clears it.
extern int DownloadQuestionMsgNo;
extern std::string DownloadQuestionText;
extern std::string DownloadQuestionError; // the failure's own text, UTF-8

// Worker: stores the companion values and sets the flag, then waits in 100 ms
// steps until the main thread cleared it or the program closes. Asks nothing
// while a stop was requested or the program closes.
void AskDownloadQuestion(std::atomic<bool>& flag, int msgNo, const std::string& text,
                         const std::string& error);

// Main thread: the question's text, message 25 " (" text ": " error ")".
std::string DownloadQuestionMessage();

enum class QuestionAnswer { Yes, No, Cancel };

// Main thread: Yes queues the message's number in the delete list unless it is
// there, No removes every occurrence of it, Cancel stops the run. Changes the
// list under SaveCountLock, under which the save threads add to it.
void ApplyDownloadQuestionAnswer(QuestionAnswer answer, StringList& deleteList);

} // namespace zora
