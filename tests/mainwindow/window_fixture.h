#pragma once
// The main window under test: message boxes answered by the test, the
// program's resources from the source tree, and a host that counts what the
// window asks of the program.

#include "compose/ui/compose_window.h"
#include "compose/ui/open_windows.h"
#include "compose/ui/viewer_window.h"
#include "core/core_globals.h"
#include "core/settings_store.h"
#include "core/ui/answered_modal_windows.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "tests/support/paths.h"

#include <memory>
#include <string>
#include <vector>

#include <QItemSelectionModel>
#include <QTreeView>

#include <gtest/gtest.h>

namespace zora::test {

class Host : public StartupHost {
public:
    int logouts = 0;
    int shutDowns = 0;
    void RunStartupAgain() override { ++logouts; }
    void ShutDown() override { ++shutDowns; }
};

// A test's own SetUp calls WindowTest::SetUp first; its TearDown ends with
// WindowTest::TearDown, which closes the window before the boxes are
// handed back.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = SetModalWindows(std::make_unique<AnsweredModalWindows>());
        ProgramFolder = SourceDir() + "/resources/";
    }
    void TearDown() override {
        form_.reset();
        SetModalWindows(std::move(previous_));
        PublishSettings(Settings{});
    }

    AnsweredModalWindows& Answers() { return static_cast<AnsweredModalWindows&>(Modal()); }

    // The message list's subjects in row order, and a selection of its rows.
    std::vector<std::string> ListedSubjects() const {
        std::vector<std::string> s;
        for (const MessageRow& r : form_->MessageList->Rows())
            s.emplace_back(r.Subject());
        return s;
    }
    void Select(std::initializer_list<int> rows) const {
        auto* selection = form_->ListView3->selectionModel();
        selection->clearSelection();
        for (int r : rows)
            selection->select(form_->MessageList->index(r, 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The compose and viewer windows the test opened, gone with their slots.
    static void DeleteOpenedWindows() {
        for (const QPointer<TZViewer>& v : ViewerWindows)
            delete v.data();
        ViewerWindows.clear();
        for (const QPointer<TZEditor>& e : EditorWindows)
            delete e.data();
        EditorWindows.clear();
    }

    std::unique_ptr<ModalWindows> previous_;
    std::unique_ptr<TForm1> form_;
};

} // namespace zora::test
