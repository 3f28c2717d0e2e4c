/*
 * Prepares the index, stored copies, settings and sort state first and creates the window last, so
 * a derived test starts from a form built over known data. The globals set here outlive a test, so
 * SetUp gives them fixed values and TearDown closes the mail stream and puts the shutdown flags
 * back. SelectedRows and TopRow read the list view's state back for comparison.
 */
#pragma once
// The main window shown over a folder of 60 mails, one a day ("\Inbox\"),
// and three in another ("\Sent\"), in a profile folder of its own; message
// boxes are answered by the test.

#include "core/core_globals.h"
#include "core/message_tables.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/message_rows.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "tests/mainwindow/list_fixture.h"
#include "tests/mainwindow/window_fixture.h"
#include "tests/support/paths.h"

#include <algorithm>
#include <memory>

#include <QItemSelectionModel>
#include <QTest>
#include <QTreeView>

#include <gtest/gtest.h>

namespace zora::test {

class ListWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        test::StartEmptyIndex(profile_);
        for (int i = 0; i < 60; ++i) {
            // Subjects run from S100 to S159 and dates from 39800 to 39859. With three digits in
            // each subject, text order and date order agree.
            TMailFile m = test::ListMail("S" + std::to_string(100 + i), 39800 + i);
            AddMailRecord(m, false);
        }
        BuildMessageTable();
        OpenMailFileStream(); // the "\Sent\" mails have stored copies to answer
        for (int i = 0; i < 3; ++i) {
            const std::string name = "T" + std::to_string(i);
            TMailFile m = test::ListMail(name, 39900 + i, "\\Sent\\");
            AppendToMailStore(m, "From: " + m.From + "\r\nTo: " + m.ToAddress + "\r\nSubject: " + name +
                                     "\r\n\r\nText of " + name + "\r\n");
            AddMailRecord(m, false);
        }
        ChangeSettings([](Settings& s) {
            s.CloseToTray = false;
            s.LoadFirstMessage = true;
            s.NewMailsOnTop = true;
            s.CurrentFolder.clear();
        });
        SortColumn = list_column::Subject;
        LastSortColumn = -1;
        SortToggle = true;
        CloseDeferred = false;
        StopRequested = false;
        form_ = std::make_unique<TForm1>();
        form_->SetHost(&host_);
        form_->resize(800, 500);
        form_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form_.get()));
    }
    void TearDown() override {
        WindowTest::TearDown();
        MailFileStream.Close();
        MailHeadSaved = true;
        StopRequested = false;
        ProgramClosing = false;
    }

    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (const QModelIndex& i : form_->ListView3->selectionModel()->selectedRows())
            rows.push_back(i.row());
        // Qt promises no order for selected rows, so they are sorted to let tests compare them
        // with a plain list.
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // An empty list has no index at the corner, and the invalid index gives row -1.
    int TopRow() const { return form_->ListView3->indexAt(QPoint(0, 0)).row(); }

    test::TempDir profile_;
    Host host_;
};

} // namespace zora::test
