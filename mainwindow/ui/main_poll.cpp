// The main window's poll: the one road by which worker threads get something
// done on the main thread. A worker sets a flag with its data and waits until
// the poll has served it and cleared the flag.

#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/pending_rows.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "transfer/account_passwords.h"
#include "transfer/check_questions.h"
#include "transfer/server_preview.h"
#include "transfer/transfer_globals.h"

#include <QApplication>
#include <QTimer>

namespace zora {

namespace {

// The poll stays off while it waits for the user, so that no second
// hand-over starts meanwhile; busy keeps out a call from elsewhere.
class PollPause {
public:
    PollPause(QTimer& poll, bool& busy) : poll_(poll), busy_(busy), wasActive_(poll.isActive()) {
        poll_.stop();
        busy_ = true;
    }
    ~PollPause() {
        busy_ = false;
        if (wasActive_) poll_.start();
    }
    PollPause(const PollPause&) = delete;
    PollPause& operator=(const PollPause&) = delete;

private:
    QTimer& poll_;
    bool& busy_;
    bool wasActive_;
};

QuestionAnswer AnswerOf(QuestionChoice choice) {
    switch (choice) {
    case QuestionChoice::Yes:
        return QuestionAnswer::Yes;
    case QuestionChoice::No:
        return QuestionAnswer::No;
    case QuestionChoice::Cancel:
        break;
    }
    return QuestionAnswer::Cancel;
}

} // namespace

void TForm1::Timer6Timer() {
    if (pollWaitsForUser_) return;
    std::vector<MessageRow> rows = TakePendingRows(CurrentSettings()->CurrentFolder);
    if (!rows.empty()) {
        for (MessageRow& row : rows)
            MessageList->Merge(std::move(row), SortColumn, SortToggle);
        ShowRowCount();
        ListScrollOrigin = -1; // rows put in move the list, not the user
        FitListColumn();
        return;
    }
    if (PasswordPromptWanted) {
        if (passwordPrompt_ != nullptr) ServePasswordRequest(*passwordPrompt_);
        return;
    }
    if (PreviewRequest) {
        ServeServerPreview();
        return;
    }
    const std::pair<std::atomic<bool>*, StringList*> questions[] = {
        {&DownloadErrorQuestion, &ServerDeleteList},
        {&StoreErrorQuestion, &ServerDeleteList},
        {&HttpMailFailQuestion, &HttpMailDeleteList},
        {&HttpMailStoreFailQuestion, &HttpMailDeleteList},
    };
    for (const auto& [flag, deleteList] : questions) {
        if (*flag) {
            ServeCheckQuestion(*flag, *deleteList);
            return;
        }
    }
}

void TForm1::ServeServerPreview() {
    const PollPause pause(*Timer6, pollWaitsForUser_);
    QApplication::alert(this);
    ServePreviewRequest(serverPreview_);
}

void TForm1::ServeCheckQuestion(std::atomic<bool>& flag, StringList& deleteList) {
    const PollPause pause(*Timer6, pollWaitsForUser_);
    QApplication::alert(this);
    // The text names the worker's own failure, stored with the flag.
    const QuestionChoice choice = Modal().QuestionWithCancel(
        this, QString::fromStdString(QuestionCaption), QString::fromStdString(DownloadQuestionMessage()));
    ApplyDownloadQuestionAnswer(AnswerOf(choice), deleteList);
    flag = false;
}

} // namespace zora
