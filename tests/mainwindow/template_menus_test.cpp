// The user templates' menus of the main window: the new-mail button offers
// each template, and a new mail from one is that template.

#include "compose/ui/compose_window.h"
#include "compose/ui/editor_browser.h"
#include "compose/ui/open_windows.h"
#include "tests/mainwindow/list_window_fixture.h"
#include "tests/support/web_page_probe.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace zora {
namespace {

class TemplateMenusTest : public test::ListWindowTest {
protected:
    // The editors are closed and the global template list emptied while the main window still
    // exists, before the base class tears down.
    void TearDown() override {
        for (const QPointer<TZEditor>& e : EditorWindows)
            if (e != nullptr) e->close();
        TemplateList.Clear();
        ListWindowTest::TearDown();
    }
    // Gives null when no editor is visible. With several it records a failure but does not stop
    // the test, and returns the last one found.
    static TZEditor* OnlyOpenEditor() {
        TZEditor* open = nullptr;
        for (const QPointer<TZEditor>& e : EditorWindows)
            if (e != nullptr && e->isVisible()) {
                EXPECT_EQ(open, nullptr) << "more than one window";
                open = e;
            }
        return open;
    }
};

TEST_F(TemplateMenusTest, TheNewMailButtonOffersEachTemplate) {
    form_->RebuildTemplateMenus();
    EXPECT_EQ(form_->ToolButton2->menu(), nullptr); // no template: a plain button

    form_->ToolButton2->click(); // a window open before the change follows it too
    TZEditor* before = OnlyOpenEditor();
    ASSERT_NE(before, nullptr);
    EXPECT_TRUE(before->PopupMenu2->isEmpty());
    // Each template starts with a marker line, followed by a line with its name and then its body.
    // The bracketed commands at the head of the first body set the subject and add a copy address;
    // the fields checked below show both.
    TemplateList.SetText("$$$&New Template$$$$&\r\nMeeting & minutes\r\n"
                         "[%NewSubject{Minutes}%][%AddCC{board@example.org}%]Dear all,\r\nthe minutes.\r\n"
                         "$$$&New Template$$$$&\r\nThanks\r\nThank you!\r\n");
    form_->RebuildTemplateMenus();
    EXPECT_EQ(before->PopupMenu2->actions().size(), 2);
    // Closed so that OnlyOpenEditor finds just the window the menu opens.
    before->close();

    QMenu* menu = form_->ToolButton2->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 2);
    // Qt takes a single "&" in an action's text as the mark of a shortcut key, so the name's "&"
    // is doubled to appear as itself.
    EXPECT_EQ(menu->actions()[0]->text(), QStringLiteral("Meeting && minutes"));
    menu->actions()[0]->trigger();
    TZEditor* editor = OnlyOpenEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->Edit4->text(), QStringLiteral("Minutes"));
    EXPECT_EQ(editor->Edit2->text(), QStringLiteral("board@example.org"));
    EXPECT_TRUE(editor->Panel4->isVisible());
    // The body loads asynchronously in the web view, so the page is polled for up to 20 s. The
    // template's line break must show as a line break in the page.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return test::EvalInPage(*editor->WebBrowser1, QStringLiteral("document.body.innerText"))
                .toString()
                .contains(QStringLiteral("Dear all,\nthe minutes."));
        },
        20000));
}

} // namespace
} // namespace zora
