// What the filter windows do to the rule list and "Actions.dat", and the
// texts of the rule codes.
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "filters/filter_rules.h"
#include "filters/rule_editing.h"
#include "filters/rule_texts.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::ElementsAre;

// Each test gets its own folder and an empty rule list. The English texts are loaded because the
// tests compare labels and LanguageTexts entries.
class RuleEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts(test::ProgramDir());
        // The slash is needed since file names are appended to UserFolder directly.
        UserFolder = dir_.path() + "/";
        FilterRules = StringList();
    }
    void TearDown() override { FilterRules = StringList(); }

    // Rules whose parameter names their number.
    void MakeRules(int count) {
        // Adds to memory alone. Actions.dat does not exist until one of the editing functions
        // saves it.
        for (int i = 0; i < count; ++i)
            for (const std::string& line :
                 {std::string("0"), std::string("0"), std::string("16"), std::string("-"), std::string("1"),
                  "Folder" + std::to_string(i) + "\\"})
                FilterRules.Add(line);
    }
    // Reduces the list to one entry per rule, so that order can be compared: the parameter is the
    // sixth line, found at 5, 11, 17 and so on.
    std::vector<std::string> Parameters() const {
        std::vector<std::string> out;
        for (std::size_t i = 5; i < FilterRules.Count(); i += kRuleLines)
            out.push_back(FilterRules[i]);
        return out;
    }
    std::string File() const { return ReadFileToString(UserFolder + "Actions.dat"); }

    test::TempDir dir_;
};

TEST_F(RuleEditingTest, RowsShowTheRulesTexts) {
    // Two rules of six lines. Account "0" is shown as "Accounts", a name as itself, and the
    // numbering starts at 0.
    for (const char* line : {"1", "0", "18", "Invoice", "14", "5", "3", "Work", "20", "x", "15", "-"})
        FilterRules.Add(line);
    const std::vector<RuleRow> rows = FilterRuleRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Nr, "0");
    EXPECT_EQ(rows[0].Kind, LanguageTexts[716]);
    EXPECT_EQ(rows[0].Account, "Accounts");
    EXPECT_EQ(rows[0].Condition, LanguageTexts[807]);
    EXPECT_EQ(rows[0].Value, "Invoice");
    EXPECT_EQ(rows[0].Action, LanguageTexts[743]);
    EXPECT_EQ(rows[1].Account, "Work");
    EXPECT_EQ(rows[1].Condition, "") << "code 20 has no text";
    EXPECT_EQ(rows[1].Action, "") << "code 15 has no text";
}

// The functions write to the text only for a code they know. A caller that reuses one string would
// otherwise keep the previous rule's text, so it must start with an empty one if it wants blank
// for unknown codes.
TEST_F(RuleEditingTest, CodesOutsideTheTablesLeaveTheText) {
    std::string text = "kept";
    FilterRuleKindText(5, text);
    FilterFieldText(20, text);
    FilterDoActionText(15, text);
    FilterDoActionText(-1, text);
    EXPECT_EQ(text, "kept");
    FilterDoActionText(12, text);
    EXPECT_EQ(text, LanguageTexts[46]);
    for (int code = 0; code < kRuleConditionCount; ++code) {
        // Fresh in each round, because an untouched string from the round before would hide a
        // missing text.
        std::string condition;
        FilterFieldText(code, condition);
        EXPECT_FALSE(condition.empty()) << code;
    }
}

TEST_F(RuleEditingTest, UpAndDownSwapWithTheNeighbourAndSaveEvenAtTheEnds) {
    MakeRules(3);
    // From the order 0, 1, 2 this gives 1, 0, 2; moving the third one up then gives 1, 2, 0.
    MoveRuleLater(RuleStart(0));
    EXPECT_THAT(Parameters(), ElementsAre("Folder1\\", "Folder0\\", "Folder2\\"));
    MoveRuleEarlier(RuleStart(2));
    EXPECT_THAT(Parameters(), ElementsAre("Folder1\\", "Folder2\\", "Folder0\\"));
    // With the file gone, the next call has nothing to swap, as the rule is already last. The file
    // must come back all the same.
    std::filesystem::remove(UserFolder + "Actions.dat");
    MoveRuleLater(RuleStart(2));
    EXPECT_THAT(Parameters(), ElementsAre("Folder1\\", "Folder2\\", "Folder0\\"));
    EXPECT_TRUE(std::filesystem::exists(UserFolder + "Actions.dat"));
    MoveRuleEarlier(RuleStart(0));
    EXPECT_EQ(File(), FilterRules.Text());
    DeleteRule(RuleStart(1));
    EXPECT_THAT(Parameters(), ElementsAre("Folder1\\", "Folder0\\"));
    EXPECT_EQ(File(), FilterRules.Text());
}

TEST_F(RuleEditingTest, SavingAnOpenedRuleReplacesItWhereItStands) {
    // 60 rules make 360 lines. Replacing rule 50 keeps that count, while a start of -1 appends a
    // rule and gives 366.
    MakeRules(60);
    RuleFields fields = RuleFieldsAt(RuleStart(50));
    fields.Parameter = "Changed\\";
    StoreRule(RuleStart(50), fields);
    EXPECT_EQ(FilterRules.Count(), 360u);
    EXPECT_EQ(Parameters()[50], "Changed\\");
    StoreRule(-1, fields);
    EXPECT_EQ(FilterRules.Count(), 366u);
    EXPECT_EQ(Parameters().back(), "Changed\\");
}

TEST_F(RuleEditingTest, WordValuesAreStoredInLowerCase) {
    // Conditions 1, 3 and 4 hold search words, which the matcher compares as stored, so they must
    // be lowered here, Ö included. Conditions 0 and 18 ignore case when they compare and keep the
    // text as typed.
    for (const auto& [condition, stored] : std::vector<std::pair<int, std::string>>{{1, "größe sale"},
                                                                                    {3, "größe sale"},
                                                                                    {4, "größe sale"},
                                                                                    {0, "GRÖßE Sale"},
                                                                                    {18, "GRÖßE Sale"}}) {
        SCOPED_TRACE(condition);
        const RuleFields fields{0, 0, "", condition, "GRÖßE Sale", 2, "-"};
        EXPECT_EQ(RuleLines(fields)[3], stored);
    }
    // Account index -1 with a name stores the name; index 0 below stores "0", which stands for all
    // accounts.
    RuleFields account{1, -1, "Work", 0, "a@b", 2, "-"};
    EXPECT_THAT(RuleLines(account), ElementsAre("1", "Work", "0", "a@b", "2", "-"));
    RuleFields every{1, 0, "", 0, "a@b", 2, "-"};
    EXPECT_EQ(RuleLines(every)[1], "0");
}

TEST_F(RuleEditingTest, AMissingFieldIsNamed) {
    const RuleFields sound{0, 0, "", 16, "-", 2, "-"};
    // An empty answer means complete. For the choices, -1 means nothing chosen. Starting again
    // from sound before each change leaves one gap at a time, so the label can belong to that
    // field alone.
    EXPECT_EQ(MissingRuleField(sound), "");
    RuleFields f = sound;
    f.Kind = -1;
    EXPECT_EQ(MissingRuleField(f), "Settings:");
    f = sound;
    f.AccountIndex = -1;
    EXPECT_EQ(MissingRuleField(f), "Account");
    f = sound;
    f.Condition = -1;
    EXPECT_EQ(MissingRuleField(f), "Action:");
    f = sound;
    f.Action = -1;
    EXPECT_EQ(MissingRuleField(f), "Do:");
    f = sound;
    f.Parameter.clear();
    EXPECT_EQ(MissingRuleField(f), "the action's parameter");
}

TEST_F(RuleEditingTest, AFailedSaveLeavesMemoryAsTheFileIs) {
    MakeRules(2);
    // Saves once, so that there is a file and it matches the three rules in memory.
    StoreRule(-1, RuleFieldsAt(0));
    const StringList before = FilterRules;
    const std::string file = File();
    // A folder in the file's place: no new file can be renamed over it.
    const std::string path = UserFolder + "Actions.dat";
    std::filesystem::rename(path, UserFolder + "saved.dat");
    std::filesystem::create_directory(path);
    // A file inside keeps the folder from being replaced or removed as an empty one.
    WriteStringToFile("x", path + "/keep");
    EXPECT_ANY_THROW(StoreRule(-1, RuleFieldsAt(0)));
    EXPECT_ANY_THROW(DeleteRule(0));
    EXPECT_ANY_THROW(MoveRuleLater(0));
    // Checked once after three failed edits: adding, deleting and swapping must each have undone
    // its change in memory when the save threw.
    EXPECT_EQ(FilterRules.Lines(), before.Lines());
    std::filesystem::remove_all(path);
    std::filesystem::rename(UserFolder + "saved.dat", path);
    EXPECT_EQ(File(), file);
}

TEST_F(RuleEditingTest, ARuleWithACodeThatIsNoNumberCannotBeOpened) {
    // The parser would skip such a rule in a run, but opening it for editing throws instead of
    // showing a made-up code.
    for (const char* line : {"0", "0", "x", "-", "2", "-"})
        FilterRules.Add(line);
    EXPECT_THROW(RuleFieldsAt(0), std::invalid_argument);
}

TEST_F(RuleEditingTest, TheLoadedFileReportsItsDamageOnce) {
    // Two rules with CRLF line ends, the second with the kind "z". Reports count from 0, so it is
    // named "rule 1". All 12 lines stay in the list, so the damaged rule is not lost when the list
    // is next saved.
    WriteStringToFile("0\r\n0\r\n16\r\n-\r\n2\r\n-\r\nz\r\n0\r\n16\r\n-\r\n2\r\n-\r\n",
                      UserFolder + "Actions.dat");
    const std::string report = LoadFilterRuleFile();
    EXPECT_NE(report.find("rule 1"), std::string::npos);
    EXPECT_EQ(report.find("rule 0"), std::string::npos);
    EXPECT_EQ(FilterRules.Count(), 12u) << "the file is kept whole";
    std::filesystem::remove(UserFolder + "Actions.dat");
    // A missing file is no error: the report is empty, and the rules loaded before are cleared.
    EXPECT_EQ(LoadFilterRuleFile(), "");
    EXPECT_TRUE(FilterRules.Empty());
}

} // namespace
} // namespace zora
