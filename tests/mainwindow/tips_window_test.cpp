/*
 * Clicks through the tips until none are left and checks that the check box and ShowTipsAtStart
 * follow each other. Showing a tip takes it out of the global TipTexts, so BuildMessageTable has
 * to fill the list before the run and again after it.
 */
#include "core/language_texts.h"
#include "core/message_tables.h"
#include "core/settings_store.h"
#include "mainwindow/ui/tips_window.h"

#include <set>

#include <QCheckBox>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(Form21, EveryTipOnceThenAnEmptyMemo) {
    BuildMessageTable();
    TForm21 tips;
    EXPECT_EQ(tips.Memo1->toPlainText(), "Welcome to Zora-Mail!");
    std::set<QString> shown;
    for (int i = 0; i < kTipCount; ++i) {
        tips.BitBtn2->click();
        shown.insert(tips.Memo1->toPlainText());
    }
    // A set drops duplicates, so the full count proves that no tip came twice.
    EXPECT_EQ(shown.size(), static_cast<std::size_t>(kTipCount));
    EXPECT_EQ(TipTexts.Count(), 0u);
    tips.BitBtn2->click();
    EXPECT_TRUE(tips.Memo1->toPlainText().isEmpty());
    BuildMessageTable();
}

TEST(Form21, ShowAgainHoldsTheSetting) {
    PublishSettings(Settings{});
    TForm21 tips;
    tips.show();
    EXPECT_TRUE(tips.CheckBox1->isChecked());
    tips.CheckBox1->setChecked(false);
    EXPECT_FALSE(CurrentSettings()->ShowTipsAtStart);
    // The box reads the setting when the window is shown, hence the hide and show.
    tips.hide();
    ChangeSettings([](Settings& s) { s.ShowTipsAtStart = true; });
    tips.show();
    EXPECT_TRUE(tips.CheckBox1->isChecked());
}

} // namespace
} // namespace zora
