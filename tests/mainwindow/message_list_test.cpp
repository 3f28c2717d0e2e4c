/*
 * Drives the main window's mail list as a user and as worker threads would: it fills folders,
 * clicks, types and closes, then reads rows, selection, timers and settings back. Workers file a
 * record in the index and queue a row. The form's Timer6 poll merges queued rows and serves
 * password requests, so a test either starts that timer and lets qWaitFor run the event loop, or
 * calls Timer6Timer itself. Form and workers also meet in process-wide state such as settings,
 * accounts and CurrentLayout, and several tests put that state back at their end. The expected
 * rows rest on 60 mails in the inbox and T0 to T2 in the sent folder.
 */
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/colors.h"
#include "core/core_globals.h"
#include "core/language_texts.h"
#include "core/locks.h"
#include "core/running_workers.h"
#include "core/settings_store.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/message_rows.h"
#include "mainwindow/session_log.h"
#include "mainwindow/ui/date_column_delegate.h"
#include "mainwindow/ui/eliding_header.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "mainwindow/ui/ticker_window.h"
#include "platform/ui/url_text_view.h"
#include "store/list_handover.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/mainwindow/list_window_fixture.h"
#include "tests/support/paths.h"
#include "transfer/account_list.h"
#include "transfer/account_passwords.h"
#include "transfer/message_filing.h"
#include "transfer/ui/password_prompt.h"

#include <array>
#include <functional>
#include <future>
#include <thread>

#include <QCheckBox>
#include <QColor>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

namespace zora {
namespace {

using namespace std::chrono_literals;

// Answers every prompt with a fixed password and counts the prompts.
class AnsweringPrompt : public PasswordPrompt {
public:
    // The tests read this only after the worker's future is ready, so the prompt has been answered
    // by then.
    int asked = 0;
    std::string account;
    // Ask answers before it returns, so there is no time in which a prompt stays open.
    bool IsShowing() const override { return false; }
    PasswordAnswer Ask(const std::string& name) override {
        ++asked;
        account = name;
        // With this answer a second request for the same account is served without another prompt.
        return {"typed secret", true};
    }
};

class MessageListTest : public test::ListWindowTest {};

// A downloaded mail of the open folder at the save thread's last steps.
struct FiledMail {
    // Members are initialised in the order of their declaration, not of this list. As mail is
    // built from the other members, it must stay declared last; moved up, it would be built from
    // members that do not exist yet.
    explicit FiledMail(TMailFile m)
        : record(std::move(m)), mail(account, message, raw, record, texts, "", false) {}
    TMailAccount account;
    TIdMessage message;
    std::string raw;
    TMailFile record;
    DownloadedTexts texts;
    MailToFile mail;
};

// A refill of the open folder must not disturb the reader, while a change of folder starts at the
// top.
TEST_F(MessageListTest, RefillingKeepsTheSelectionAndTheTopRowSwitchingSelectsTheFirst) {
    form_->FillMessageList("\\Inbox\\", "", false);
    ASSERT_EQ(form_->MessageList->rowCount(), 60);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0})); // a new folder loads its first mail
    EXPECT_EQ(SelectedMailId, "1-<S100>");
    EXPECT_EQ(form_->StatusText(0).left(2), QStringLiteral("60"));

    auto* selection = form_->ListView3->selectionModel();
    selection->select(form_->MessageList->index(30, 0),
                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Select without Clear adds row 33 to row 30. The gap between them shows that the refill
    // restores single rows and not a range.
    selection->select(form_->MessageList->index(33, 0),
                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    form_->ListView3->scrollTo(form_->MessageList->index(25, 0), QAbstractItemView::PositionAtTop);
    // The top row is read back instead of taken to be 25, as the view may not be able to scroll to
    // exactly that row.
    const int top = TopRow();
    // With a top row of 0 the later comparison would also pass for a list that had jumped back to
    // its start.
    ASSERT_GT(top, 0);

    form_->FillMessageList("\\Inbox\\", "", false);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{30, 33}));
    EXPECT_EQ(TopRow(), top);

    form_->FillMessageList("\\Sent\\", "", false);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"T0", "T1", "T2"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0}));
    // The fill also records the open folder in the settings.
    EXPECT_EQ(CurrentSettings()->CurrentFolder, "\\Sent\\");
}

TEST_F(MessageListTest, TheSearchBoxListsTheMatchingMailsOfTheOpenFolder) {
    form_->FillMessageList("\\Inbox\\", "", false);
    // The text is in lower case and the subjects are not, so the search must ignore case. Of the
    // 60 subjects ten contain it, S150 to S159.
    form_->TntEdit1->setText(QStringLiteral("s15"));
    QTest::keyClick(form_->TntEdit1, Qt::Key_Return);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"S150", "S151", "S152", "S153", "S154", "S155",
                                                          "S156", "S157", "S158", "S159"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0})); // a search loads its first mail
    form_->TntEdit1->clear();
    QTest::keyClick(form_->TntEdit1, Qt::Key_Return);
    EXPECT_EQ(form_->MessageList->rowCount(), 60);
}

TEST_F(MessageListTest, EmptyingTheSearchBoxShowsTheWholeFolderAtOnce) {
    form_->FillMessageList("\\Inbox\\", "", false);
    // Both ways must bring the folder back without Enter, unlike the search itself.
    const std::function<void()> empty[] = {
        [&] { // the clear button
            // The clear button is an inner child of the line edit with no accessor of its own, so
            // it is found by its type. Only a visible button is clicked.
            for (QToolButton* b : form_->TntEdit1->findChildren<QToolButton*>())
                if (b->isVisible()) QTest::mouseClick(b, Qt::LeftButton);
        },
        [&] {
            // Selecting everything first lets one Backspace empty the box, with no shorter search
            // text in between.
            QTest::keyClick(form_->TntEdit1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(form_->TntEdit1, Qt::Key_Backspace);
        },
    };
    for (std::size_t i = 0; i < std::size(empty); ++i) {
        SCOPED_TRACE(i);
        form_->TntEdit1->setText(QStringLiteral("s15"));
        QTest::keyClick(form_->TntEdit1, Qt::Key_Return);
        // Without a search in effect, the 60 rows expected below would prove nothing.
        ASSERT_EQ(form_->MessageList->rowCount(), 10);
        empty[i]();
        // The clear button clears on a queued call.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form_->TntEdit1->text().isEmpty(); }, 1000));
        EXPECT_EQ(form_->MessageList->rowCount(), 60);
    }
    // Typing goes on searching only on Enter.
    QTest::keyClicks(form_->TntEdit1, QStringLiteral("s15"));
    EXPECT_EQ(form_->MessageList->rowCount(), 60);
}

TEST_F(MessageListTest, NarrowColumnsElideTheirCaptionsAndTheDateKeepsItsTime) {
    // The cast gives null if the view still has a plain QHeaderView, and the captions could not be
    // asked for.
    const auto* header = dynamic_cast<const ElidingHeader*>(form_->ListView3->header());
    ASSERT_NE(header, nullptr);
    form_->ListView3->setColumnWidth(list_column::Read, 25); // the widths the layouts set
    form_->ListView3->setColumnWidth(list_column::From, 200);
    // U+2026 is the ellipsis character. At 25 pixels the caption is cut, at 200 it is shown whole.
    EXPECT_TRUE(header->ShownCaption(list_column::Read).endsWith(QChar(0x2026)));
    EXPECT_EQ(header->ShownCaption(list_column::From), QStringLiteral("From"));
    ASSERT_NE(dynamic_cast<DateColumnDelegate*>(form_->ListView3->itemDelegateForColumn(list_column::Date)),
              nullptr);
    const QFontMetrics metrics(form_->ListView3->font());
    // Each case holds a text and what is left of it when it does not fit: the seconds go, while
    // hours, minutes and an AM or PM stay. A date without a time has nothing to drop and comes
    // back unchanged.
    const struct {
        QString text, shorter;
    } cases[] = {{QStringLiteral("01.08.2026, 08:05:09"), QStringLiteral("01.08.2026, 08:05")},
                 {QStringLiteral("2026.01.08, 8:05:09 PM"), QStringLiteral("2026.01.08, 8:05 PM")},
                 {QStringLiteral("01.08.2026"), QStringLiteral("01.08.2026")}};
    for (const auto& c : cases) {
        // The width is measured in the list's own font, so the test sits exactly on the limit
        // whatever font is in use: the full width still fits, one pixel less does not.
        const int whole = metrics.horizontalAdvance(c.text);
        EXPECT_EQ(DateColumnDelegate::FittedText(c.text, metrics, whole), c.text);
        EXPECT_EQ(DateColumnDelegate::FittedText(c.text, metrics, whole - 1), c.shorter);
    }
}

TEST_F(MessageListTest, HeaderClicksSortAndReverseKeepingTheSelection) {
    form_->FillMessageList("\\Sent\\", "", false);
    QHeaderView* header = form_->ListView3->header();
    // Emitting the signal directly stands for a click and needs no mouse position over the column.
    header->sectionClicked(list_column::Date);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"T0", "T1", "T2"}));
    header->sectionClicked(list_column::Date); // the same column again: newest first
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"T2", "T1", "T0"}));
    // T0 went from row 0 to row 2 and the selection moved with the mail, not with the row number.
    EXPECT_EQ(SelectedRows(), (std::vector<int>{2})); // T0 stays selected
    header->sectionClicked(list_column::Date);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"T0", "T1", "T2"}));
    header->sectionClicked(list_column::From); // another column starts ascending
    // The last Date click had left the order ascending, so a mere toggle would give false here.
    // True shows that a new column resets the direction.
    EXPECT_TRUE(SortToggle);
}

TEST_F(MessageListTest, RowsHandedOverByAWorkerAppearWithinAPollTickInOrder) {
    form_->FillMessageList("\\Sent\\", "", false);
    form_->ListView3ColumnClick(list_column::Date);
    form_->ListView3ColumnClick(list_column::Date); // newest on top
    form_->Timer6->start();
    std::thread worker([] {
        // The token makes this thread count as a running worker for as long as it lives.
        WorkerToken token;
        // 39901.5 lies between T1 and T2 and 39990 is later than all three, so the merge must find
        // a place for each row and cannot simply append or prepend.
        for (const auto& [subject, date] : {std::pair{"T1b", 39901.5}, std::pair{"T9", 39990.0}}) {
            TMailFile m = test::ListMail(subject, date, "\\Sent\\");
            // The record goes into the index before its row is queued. The refill below reads the
            // index and must find both mails there.
            AddMailRecord(m, false);
            AppendHeaderRecord(m, true);
        }
        // The date is the latest of all, so if this row were queued by mistake it would show up as
        // a sixth row on top.
        TMailFile elsewhere = test::ListMail("X", 39999, "\\Inbox\\");
        AppendHeaderRecord(elsewhere, false); // not the open folder: nothing queued
    });
    // The worker never waits for the form, so joining it here cannot block. The rows are still
    // only queued then, as the poll needs the event loop that qWaitFor runs.
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form_->MessageList->rowCount() == 5; }, 700));
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"T9", "T2", "T1b", "T1", "T0"}));
    EXPECT_EQ(form_->MessageList->Row(0).Image, UnreadImage);
    // Any pixmaps that are not null will do, since only the presence of an icon is checked.
    form_->MessageList->SetImages(QList<QPixmap>(5, QPixmap(16, 16)));
    const auto icon = [&](int column) {
        return form_->MessageList->data(form_->MessageList->index(0, column), Qt::DecorationRole);
    };
    EXPECT_FALSE(icon(list_column::Read).isNull());
    EXPECT_TRUE(icon(list_column::Priority).isNull()); // priority 3 has none

    // A refill shows the same rows the same way.
    const std::vector<MessageRow> merged = form_->MessageList->Rows();
    // Now the rows come from the index and no longer from the queue. The earlier rows were copied
    // first, because the fill replaces the model's rows.
    form_->FillMessageList("\\Sent\\", "", false);
    ASSERT_EQ(form_->MessageList->rowCount(), 5);
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(form_->MessageList->Row(r).Subject(), merged[r].Subject());
        EXPECT_EQ(form_->MessageList->Row(r).SizeText(), merged[r].SizeText());
        EXPECT_EQ(form_->MessageList->data(form_->MessageList->index(r, list_column::Date), Qt::DisplayRole),
                  QString::fromStdString(ShownDate(merged[r])));
    }
}

TEST_F(MessageListTest, AMailFiledWhileTheListIsRefilledIsListedOnce) {
    // The saver's two steps and the fill, in each order a saver and a fill can
    // meet; the poll then merges what waits.
    enum Step { AddRecord, QueueRow, Fill };
    // In the first two orders the fill already finds the mail in the index, so the queued row must
    // not add it again. In the third the fill comes too early, and only the queued row can bring
    // the mail in.
    const struct {
        const char* order;
        std::array<Step, 3> steps;
    } cases[] = {
        {"filed before the fill", {AddRecord, QueueRow, Fill}},
        {"indexed before the fill, its row queued after it", {AddRecord, Fill, QueueRow}},
        {"filed after the fill", {Fill, AddRecord, QueueRow}},
    };
    form_->FillMessageList("\\Sent\\", "", false);
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        // The counter gives each case a mail of its own. The mails pile up in the folder: n is 1
        // after the first line of the first case, which therefore ends with 3 + 1 rows.
        FiledMail filed(test::ListMail("New" + std::to_string(n++), 39950, "\\Sent\\"));
        for (const Step step : c.steps) {
            if (step == AddRecord) AddDownloadedRecord(filed.mail);
            if (step == QueueRow) ShowDownloadedMail(filed.mail);
            if (step == Fill) form_->FillMessageList("\\Sent\\", "", false);
        }
        // The timer is not started in this test. Calling the poll by hand fixes the moment of the
        // merge, so each order of steps is met every time.
        form_->Timer6Timer();
        int listed = 0;
        // A doubled row would carry the same Id, so counting by Id finds it wherever it was put.
        for (const MessageRow& row : form_->MessageList->Rows())
            listed += row.Id() == filed.record.Id ? 1 : 0;
        EXPECT_EQ(listed, 1);
        EXPECT_EQ(form_->MessageList->rowCount(), 3 + n);
    }
}

TEST_F(MessageListTest, ADoubleClickAndTheShowTickerItemHideTheTicker) {
    form_->FillMessageList("\\Sent\\", "", false); // T0 selected
    // The window is reached through this global pointer and belongs to the test, which deletes it
    // below.
    MInfo = new TMInfo;
    const struct {
        const char* action;
        bool alwaysVisible;
        std::function<void()> run;
        bool alwaysVisibleAfter;
    } cases[] = {
        {"double click", false, [&] { form_->ListView3DblClick(); }, false},
        // The item turns the option off, so the ticker goes at once.
        {"Show ticker", true, [&] { form_->Showticker1Click(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        ChangeSettings([&c](Settings& s) { s.TickerAlwaysVisible = c.alwaysVisible; });
        {
            LockGuard guard(TickerItemsLock);
            TickerItems.Add("to@example.org");
            // The long subject keeps the ticker scrolling, so it is still running when the action
            // has to hide it.
            TickerItems.Add("A subject long enough to keep on scrolling");
            TickerItems.Add("Bob");
        }
        form_->ShowNewMailTicker();
        // Each case must start with a visible ticker, or its being hidden afterwards would say
        // nothing.
        ASSERT_TRUE(MInfo->isVisible());
        c.run();
        EXPECT_FALSE(MInfo->isVisible());
        // The timer must stop together with the window, otherwise it would go on ticking for a
        // hidden one.
        EXPECT_FALSE(form_->Timer5->isActive());
        EXPECT_EQ(CurrentSettings()->TickerAlwaysVisible, c.alwaysVisibleAfter);
    }
    // The double click can leave viewer windows open. The list holds QPointers, which turn null
    // once their window is destroyed.
    for (const QPointer<TZViewer>& v : ViewerWindows)
        if (v != nullptr) v->close();
    delete MInfo;
    // The pointer is cleared because the form looks at the same global, which must not point to a
    // deleted window.
    MInfo = nullptr;
}

TEST_F(MessageListTest, TheFillTellsWhetherTheFolderIsAnAccountsIncomingOrSentFolder) {
    TMailAccount account;
    account.Name = "Home";
    account.IncomingFolder = "\\Inbox\\";
    account.SentFolder = "\\Sent\\";
    account.ToSendFolder = "\\Outbox\\";
    StoreAccount(account);
    // The colours of the fixture's mails, all older than 30 days, only in incoming folders.
    ChangeSettings([](Settings& s) {
        s.ListColorOlder30DaysFont = ColorRed;
        s.ListStyleOlder30Days4 = s.ListStyleOlder15Days4 = s.ListStyleOlder5Days4 = true;
        s.ListStyleReadMessage4 = true;
    });
    // The outbox counts as a sent folder, and a folder no account names is neither. The inbox
    // comes a second time to show that the flags are set again after they were cleared.
    const struct {
        const char* folder;
        bool inbox;
        bool sent;
    } cases[] = {
        {"\\Inbox\\", true, false},      {"\\Sent\\", false, true},  {"\\Outbox\\", false, true},
        {"\\Elsewhere\\", false, false}, {"\\Inbox\\", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        form_->FillMessageList(c.folder, "", false);
        EXPECT_EQ(ShowingInboxFolder, c.inbox);
        EXPECT_EQ(ShowingSentFolder, c.sent);
        // A folder without mails has no row to ask for a colour, so only the two flags are checked
        // for it.
        if (form_->MessageList->rowCount() == 0) continue;
        const QVariant font =
            form_->MessageList->data(form_->MessageList->index(0, list_column::Subject), Qt::ForegroundRole);
        // A null value means that the model sets no colour and the view uses its own.
        EXPECT_EQ(font.isNull(), !c.inbox);
        if (c.inbox) EXPECT_EQ(font.value<QColor>(), QColor(Qt::red));
    }
    // The account list is shared by the whole process, so the account is taken out again, under
    // its lock.
    LockGuard guard(AccountListLock);
    AccountList.Clear();
}

TEST_F(MessageListTest, APasswordRequestIsShownByThePollAndAnsweredToTheWorker) {
    AnsweringPrompt prompt;
    form_->SetPasswordPrompt(&prompt);
    form_->Timer6->start();
    // GetAccountPassword blocks until the request is answered, and the answer comes from the poll
    // in this thread. Called directly here for an unknown password, it would wait for itself.
    auto password = std::async(std::launch::async, [] { return GetAccountPassword("Work"); });
    // A wait of 0 ms only asks for the state. A blocking get() would stop the event loop, and with
    // it the poll that has to answer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return password.wait_for(0ms) == std::future_status::ready; }, 3000));
    EXPECT_EQ(password.get(), "typed secret");
    EXPECT_EQ(prompt.asked, 1);
    EXPECT_EQ(prompt.account, "Work");
    // This call runs in the test's own thread and can return only because no prompt is needed any
    // more.
    EXPECT_EQ(GetAccountPassword("Work"), "typed secret"); // kept for the session, not asked again
    EXPECT_EQ(prompt.asked, 1);
    // The password is kept outside the form, so it is dropped here for the sake of later requests.
    ForgetAccountPassword("Work");
}

TEST_F(MessageListTest, ThePasswordWindowAnswersTheWorker) {
    TForm6 prompt;
    form_->SetPasswordPrompt(&prompt);
    AnsweredModalWindows& answers = Answers();
    // The answers are laid down before the windows appear and are used in this order: the first
    // request is accepted, the second cancelled.
    answers.AnswerDialog([](QDialog& dialog) {
        auto& window = static_cast<TForm6&>(dialog);
        EXPECT_EQ(window.Label1->text(), QStringLiteral("Home"));
        // A password window must open empty, with nothing left from an earlier request.
        EXPECT_TRUE(window.Edit1->text().isEmpty());
        window.Edit1->setText(QStringLiteral("pw at home"));
        // With the box unchecked the password serves this one request only, which makes the second
        // request open the window again.
        window.CheckBox1->setChecked(false);
        window.accept();
    });
    answers.AnswerDialog([](QDialog& dialog) { dialog.reject(); });
    form_->Timer6->start();
    for (const char* expected : {"pw at home", ""}) { // not kept: asked again, then cancelled
        auto password = std::async(std::launch::async, [] { return GetAccountPassword("Home"); });
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return password.wait_for(0ms) == std::future_status::ready; }, 3000));
        // A cancelled window gives the worker an empty password.
        EXPECT_EQ(password.get(), expected);
    }
    EXPECT_TRUE(prompt.Edit1->text().isEmpty()); // no password left in the window
    // Nothing is left waiting, so exactly two windows were opened.
    EXPECT_EQ(answers.Waiting(), 0u);
}

TEST_F(MessageListTest, ACloseWhileAWorkerRunsWaitsForItsEnd) {
    form_->Timer6->start();
    std::promise<void> finish;
    // The thread holds its token until the promise is set, which lets the test decide when the
    // worker ends.
    std::thread worker([done = finish.get_future()]() mutable {
        WorkerToken token;
        done.wait();
    });
    // The thread may not have taken its token yet. A close before that would find no worker to
    // wait for.
    ASSERT_TRUE(QTest::qWaitFor([] { return RunningWorkerCount() > 0; }, 1000));
    EXPECT_FALSE(form_->close());
    // The refused close has asked the workers to stop; Timer9 then watches for their end.
    EXPECT_TRUE(StopRequested);
    EXPECT_TRUE(form_->Timer9->isActive());
    EXPECT_FALSE(form_->Timer6->isActive()); // no hand-over during the wait
    EXPECT_FALSE(form_->close());            // a second close waits too
    // This worker ignores the stop request, and more than two seconds of waiting must not close
    // the window over it.
    QTest::qWait(2300);
    EXPECT_TRUE(form_->isVisible());
    EXPECT_EQ(host_.shutDowns, 0);
    finish.set_value();
    // After the join the token is gone, so the next look at the workers can let the close go
    // through.
    worker.join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !form_->isVisible(); }, 3000));
    // The close was tried twice, yet the shutdown runs once.
    EXPECT_EQ(host_.shutDowns, 1);
}

TEST_F(MessageListTest, ARefusedCloseTurnsTheTimersOnAgain) {
    form_->Timer6->start();
    form_->Timer3->start();
    // This makes the close fail although no worker is running.
    MailHeadSaved = false;
    EXPECT_FALSE(form_->close());
    EXPECT_TRUE(form_->Timer6->isActive());
    EXPECT_TRUE(form_->Timer3->isActive());
    EXPECT_TRUE(form_->Timer4->isActive());
    // The refusal must not simply start every timer: one that was off before stays off.
    EXPECT_FALSE(form_->Timer5->isActive()); // it was off
    EXPECT_EQ(host_.shutDowns, 0);
}

TEST_F(MessageListTest, SpaceAndCtrlSpaceWalkTheListAndWrap) {
    form_->FillMessageList("\\Sent\\", "", false);
    // Space goes forward and Ctrl+Space back, both around the ends: from row 0 back to 2, on to 0,
    // on to 1 and back to 0.
    const struct {
        Qt::KeyboardModifiers modifiers;
        int row;
    } steps[] = {
        {Qt::ControlModifier, 2}, {Qt::NoModifier, 0}, {Qt::NoModifier, 1}, {Qt::ControlModifier, 0}};
    for (const auto& step : steps) {
        // The release of the key alone has to move the selection.
        QTest::keyRelease(form_->ListView3, Qt::Key_Space, step.modifiers);
        EXPECT_EQ(SelectedRows(), (std::vector<int>{step.row}));
    }
}

TEST_F(MessageListTest, SelectListItemPastTheLastRowSelectsTheLast) {
    form_->FillMessageList("\\Sent\\", "", false); // T0 selected
    const struct {
        long index;
        // A negative index changes nothing, so row 1 stays selected, and 9 is cut to the last row,
        // 2. The step to row 0 before it makes sure that this last case has to move the selection.
        int selected;
    } cases[] = {{1, 1}, {-1, 1}, {0, 0}, {2, 2}, {0, 0}, {9, 2}};
    for (const auto& c : cases) {
        form_->SelectListItem(c.index);
        EXPECT_EQ(SelectedRows(), (std::vector<int>{c.selected})) << c.index;
    }
    // No subject contains this text, and selecting in the empty list must do nothing.
    form_->FillMessageList("\\Inbox\\", "s9", false); // no row
    form_->SelectListItem(0);
    EXPECT_TRUE(SelectedRows().empty());
}

TEST_F(MessageListTest, ShiftDeleteAsksFirstAndNoRemovesNothing) {
    AnsweredModalWindows& answers = Answers();
    form_->FillMessageList("\\Sent\\", "", false); // T0 selected
    answers.AnswerQuestion(false);
    QTest::keyClick(form_->ListView3, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(form_->MessageList->rowCount(), 3);
    // One question was asked before anything was removed.
    ASSERT_EQ(answers.Requests().size(), 1u);
    EXPECT_EQ(answers.Requests()[0].text.toStdString(), MessageTexts[28]);

    answers.AnswerQuestion(true);
    QTest::keyClick(form_->ListView3, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"T1", "T2"}));
    EXPECT_EQ(SelectedRows(), (std::vector<int>{0})); // the row after the removed one
    // The fill reads the index again, so a mail removed only from the view would come back here.
    form_->FillMessageList("\\Sent\\", "", false);
    EXPECT_EQ(ListedSubjects(), (std::vector<std::string>{"T1", "T2"})); // gone from the index too
}

TEST_F(MessageListTest, WorkersLogLinesThatTheStatusBarShows) {
    // The thread has ended before the wait begins; only the showing of the line is still to come.
    std::thread([] { AddLogLine("from a worker"); }).join();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return form_->StatusText(3) == QStringLiteral("from a worker"); }, 1000));
}

TEST_F(MessageListTest, ADraggedColumnIsKeptAtOnce) {
    // moveSection takes visual positions. The logical index can be passed because the columns
    // still stand in their first order.
    form_->ListView3->header()->moveSection(list_column::Subject, 0);
    const std::string file = profile_.read("Column.dat");
    // Position 0 now holds column 4, the subject. The file is read right after the move, so it
    // must have been written without waiting for the window to close.
    EXPECT_NE(file.find("[ListView.Column.Index=0]\r\nID=4"), std::string::npos) << file;
}

TEST_F(MessageListTest, TheColumnFileIsReadOnlyInTheLayoutsWithColumns) {
    const int order[] = {4, 0, 1, 2, 3, 5, 6, 7, 8, 9}; // Subject moved to the front
    std::string file;
    // One section per position names the column shown there, with a width unlike the usual ones.
    for (int position = 0; position < 10; ++position)
        file += "[ListView.Column.Index=" + std::to_string(position) +
                "]\r\nID=" + std::to_string(order[position]) + "\r\nWidth=77\r\n";
    profile_.write("Column.dat", file);
    QHeaderView* header = form_->ListView3->header();
    // Layout 10 comes last on purpose: it is the one that applies the file, and once the columns
    // have moved, the others could no longer show that they leave the order alone.
    for (const int layout : {3, 6, 9, 10}) {
        // Setting the number directly, without SetLayout, leaves the loading of the file as the
        // only thing that can move columns.
        CurrentLayout = layout;
        form_->LoadListColumnsFile();
        EXPECT_EQ(header->logicalIndex(0), layout == 10 ? list_column::Subject : list_column::Read) << layout;
    }
    EXPECT_EQ(header->sectionSize(list_column::Subject), 77);
    CurrentLayout = 10;
}

TEST_F(MessageListTest, TheDefaultLayoutAndTheApplicationFont) {
    // An odd width shows that the 200 expected below really comes from SetLayout.
    form_->ListView3->setColumnWidth(list_column::Subject, 7);
    form_->SetLayout(10);
    EXPECT_EQ(CurrentLayout, 10);
    const QList<int> columns = form_->Splitter1->sizes();
    // The sizes leave out the handle, so it is added to get the full width, of which the left part
    // takes a quarter. The tolerance of 4 pixels covers rounding.
    const int width = columns[0] + columns[1] + form_->Splitter1->handleWidth();
    EXPECT_NEAR(columns[0], width / 4, 4);
    const QList<int> rows = form_->Splitter2->sizes();
    EXPECT_NEAR(rows[0], (rows[0] + rows[1]) / 3, 4);
    EXPECT_EQ(form_->ListView3->columnWidth(list_column::Subject), 200);
    EXPECT_EQ(form_->ListView3->columnWidth(list_column::Size), 50);
    form_->SetLayout(11);
    // isHidden asks for the widget's own state, whether or not its parents are visible.
    EXPECT_TRUE(form_->TntPanel2->isHidden());
    form_->SetLayout(10);
    EXPECT_FALSE(form_->TntPanel2->isHidden());

    const QString before = form_->ListView3->font().family();
    // An empty name must leave the font as it is.
    form_->SetApplicationFont("");
    EXPECT_EQ(form_->ListView3->font().family(), before);
    form_->SetApplicationFont("Zora Test Sans");
    EXPECT_EQ(ApplicationFontName, "Zora Test Sans");
    // QFont gives back the family that was asked for, so no font of this name has to be installed.
    EXPECT_EQ(form_->ListView3->font().family(), QStringLiteral("Zora Test Sans"));
    EXPECT_EQ(form_->RichEdit1->font().family(), QStringLiteral("Zora Test Sans"));
}

} // namespace
} // namespace zora
