// The word model: tokens, training, the score and "Bayes.dat" both ways.
#include "core/file_helpers.h"
#include "filters/bayes_model.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zora {
namespace {

using ::testing::ElementsAre;

// Gives the words as a plain vector for the matchers. It is returned by value, since the list it
// comes from ends with this function.
std::vector<std::string> Tokens(std::string_view text) {
    const StringList words = TokenizeText(text);
    return words.Lines();
}

TEST(TokenizeText, CutsAtSeparatorsAndKeepsTheFirstSpellingOfEachWord) {
    EXPECT_THAT(Tokens("win money"), ElementsAre("win", "money"));
    EXPECT_THAT(Tokens("  a.b,c!d?e\"f:g;h_i-j<k>l/m\\n\r\n\to  "),
                ElementsAre("a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"));
    // Words are compared without regard to case, and the spelling met first is the one kept.
    EXPECT_THAT(Tokens("Offer offer OFFER deal"), ElementsAre("Offer", "deal"));
    // Folding case covers letters beyond ASCII too.
    EXPECT_THAT(Tokens("äpfel ÄPFEL"), ElementsAre("äpfel"));
    // A text of nothing but separators gives one empty word, not an empty list.
    EXPECT_THAT(Tokens(" . , "), ElementsAre(""));
}

TEST(BayesTraining, CountsAWordOncePerMail) {
    TBayesModel model;
    // The repeated word counts once, so each of these mails adds two words: "cheap" reaches 2 and
    // the total 4.
    TrainSpam(model, "cheap cheap pills");
    TrainSpam(model, "cheap cheap pills");
    std::int32_t spam = 0, ham = 0;
    GetWordCounts(model, "cheap", spam, ham);
    EXPECT_EQ(spam, 2);
    EXPECT_EQ(ham, 0);
    EXPECT_EQ(model.SpamTotal, 4);
    EXPECT_DOUBLE_EQ(model.LnSpamTotal, std::log(4.0));
    // The lookup ignores case and returns an index, or -1 for a word the model does not have.
    EXPECT_EQ(FindBayesWord(model, "CHEAP"), FindBayesWord(model, "cheap"));
    EXPECT_EQ(FindBayesWord(model, "absent"), -1);
}

TEST(SpamScore, FollowsTheLogOddsOfTheCounts) {
    TBayesModel model;
    EXPECT_EQ(SpamScore(model, "anything at all"), 0) << "an empty model decides nothing";
    // Three different words here and two in the next mail make the spam total of 5; the ham mail
    // brings 3.
    TrainSpam(model, "cheap pills now");
    TrainSpam(model, "cheap watches");
    TrainHam(model, "meeting notes now");
    // spam total 5, ham total 3: cheap s=2, now s=1 h=1, unseen counts in N.
    const double expected = std::log(2.0) + 0 - 0 + (3 - 1) * (std::log(3.0) - std::log(5.0));
    // "cheap" gives ln 2, "now" gives ln 1 - ln 1 = 0, and "unseen" adds nothing but still makes N
    // = 3. The result is about 0.693 - 1.022 = -0.328, so the larger spam total outweighs the one
    // spam word.
    EXPECT_NEAR(SpamScore(model, "cheap now unseen"), expected, 1e-12);
    EXPECT_NEAR(SpamScore(model, "meeting"), 0.0, 1e-12) << "one word: no prior term, ln 1 = 0";
    EXPECT_NEAR(SpamScore(model, "cheap"), std::log(2.0), 1e-12);
}

TEST(SpamScore, DecidesNothingWhileAClassIsUntrained) {
    TBayesModel model;
    std::string ham;
    for (int i = 0; i < 50; ++i)
        ham += "word" + std::to_string(i) + " ";
    // Fifty different words, so the ham total is 50 while the spam total is still 0.
    TrainHam(model, ham);
    // Without the guard ten of the ham words would score 9 x ln 50.
    EXPECT_EQ(SpamScore(model, "word0 word1 word2 word3 word4 word5 word6 word7 word8 word9"), 0);
    // Both classes trained: the formula decides. Each word has ham count 2
    // and no spam count, the totals are 100 and 50.
    TrainHam(model, ham);
    std::string spam;
    for (int i = 0; i < 50; ++i)
        spam += "other" + std::to_string(i) + " ";
    TrainSpam(model, spam);
    // Each of the ten words gives -ln 2, and the totals give 9 x ln(100/50) = 9 x ln 2. What is
    // left is -ln 2, about -0.693.
    EXPECT_NEAR(SpamScore(model, "word0 word1 word2 word3 word4 word5 word6 word7 word8 word9"),
                -10 * std::log(2.0) + 9 * (std::log(100.0) - std::log(50.0)), 1e-12);
}

class BayesFileTest : public ::testing::Test {
protected:
    // Each call writes the same Bayes.dat again, so a path from an earlier call leads to the
    // newest contents.
    std::string File(const std::string& bytes) {
        const std::string path = dir_.path() + "/Bayes.dat";
        WriteStringToFile(bytes, path);
        return path;
    }
    test::TempDir dir_;
};

TEST_F(BayesFileTest, LoadsEachLineAsItsOwnTriple) {
    // One file and what the model must hold after it. The words stand in the order of Words, which
    // is sorted, and skipped is the number of lines BayesLoad reports as not taken.
    struct Case {
        const char* name;
        const char* file;
        std::vector<std::tuple<std::string, int, int>> words; // word, ham, spam
        std::size_t skipped;
    };
    // A line is word.ham.spam. A negative count is taken as 0, so "deal.-2.5" loads as ham 0 and
    // spam 5. Repeated words are summed under the first spelling: 1 + 3 = 4 and 2 + 4 = 6. An
    // empty count, as in "worse.1.", is no number.
    const Case cases[] = {
        {"plain", "cash.1.7\r\noffer.3.17\r\n", {{"cash", 1, 7}, {"offer", 3, 17}}, 0},
        {"zero and negative counts", "offer.0.5\r\ndeal.-2.5\r\n", {{"deal", 0, 5}, {"offer", 0, 5}}, 0},
        {"out of order", "zebra.1.2\r\napple.3.4\r\n", {{"apple", 3, 4}, {"zebra", 1, 2}}, 0},
        {"a repeated word in another case adds up", "Offer.1.2\r\noffer.3.4\r\n", {{"Offer", 4, 6}}, 0},
        {"a count that is no number skips its line only",
         "bad.x.1\r\ngood.1.1\r\nworse.1.\r\n",
         {{"good", 1, 1}},
         2},
        {"a line without two dots", "lonely\r\nfine.2.0\r\n", {{"fine", 2, 0}}, 1},
        {"empty file", "", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TBayesModel model;
        // The model is not empty before the load, so a load that added to it instead of replacing
        // it would fail the size check.
        TrainSpam(model, "old contents");
        EXPECT_EQ(BayesLoad(model, File(c.file)), c.skipped);
        // An ASSERT, because the loop below indexes the model by the expected words.
        ASSERT_EQ(model.Words.size(), c.words.size());
        int hamTotal = 0, spamTotal = 0;
        for (std::size_t i = 0; i < c.words.size(); ++i) {
            const auto& [word, ham, spam] = c.words[i];
            EXPECT_EQ(model.Words[i], word);
            EXPECT_EQ(model.HamCounts[i], ham);
            EXPECT_EQ(model.SpamCounts[i], spam);
            hamTotal += ham;
            spamTotal += spam;
        }
        // The totals are not in the file; they must come out as the sums of the loaded counts.
        EXPECT_EQ(model.HamTotal, hamTotal);
        EXPECT_EQ(model.SpamTotal, spamTotal);
    }
}

TEST_F(BayesFileTest, AFileThatCannotBeReadLeavesTheModelAsItWas) {
    TBayesModel model;
    TrainSpam(model, "kept");
    // The folder does not exist, so reading fails before the model may be touched.
    EXPECT_ANY_THROW(BayesLoad(model, dir_.path() + "/missing/Bayes.dat"));
    EXPECT_EQ(FindBayesWord(model, "kept"), 0);
}

TEST_F(BayesFileTest, ASavedModelLoadsBackTheSameInUtf8) {
    TBayesModel model;
    // "größe" here and "Größe" in the ham mail are one word, so the file also has a word with both
    // counts above zero.
    TrainSpam(model, "größe Preis günstig €uro 日本語");
    TrainHam(model, "Größe besprechung protokoll");
    TrainHam(model, "protokoll");
    const std::string path = dir_.path() + "/Bayes.dat";
    BayesSave(model, path);
    // "besprechung" sorts first, although it was trained after the spam words.
    EXPECT_EQ(ReadFileToString(path).substr(0, 2), "be") << "in Words order";
    TBayesModel loaded;
    EXPECT_EQ(BayesLoad(loaded, path), 0u);
    EXPECT_EQ(loaded.Words, model.Words);
    EXPECT_EQ(loaded.HamCounts, model.HamCounts);
    EXPECT_EQ(loaded.SpamCounts, model.SpamCounts);
    EXPECT_EQ(loaded.HamTotal, model.HamTotal);
    EXPECT_EQ(loaded.SpamTotal, model.SpamTotal);
    EXPECT_DOUBLE_EQ(SpamScore(loaded, "günstig protokoll"), SpamScore(model, "günstig protokoll"));

    BayesClear(model);
    BayesSave(model, path);
    EXPECT_EQ(ReadFileToString(path), "") << "a reset model is an empty file";
    // The target still holds the earlier words, so the empty file must also clear it.
    EXPECT_EQ(BayesLoad(loaded, path), 0u);
    EXPECT_TRUE(loaded.Words.empty());
}

// Trained on real mails of the corpus, the file keeps every count.
TEST_F(BayesFileTest, ACorpusTrainedModelRoundTrips) {
    TBayesModel model;
    int mails = 0;
    // Mails go to spam and ham in turn. The order of a directory walk is not fixed, so the split
    // may differ between runs; that does no harm, since the loaded model is compared only with the
    // one saved here.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::CorporaDir() + "/mime")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = ReadFileToString(entry.path().string());
        (mails++ % 2 == 0 ? TrainSpam : TrainHam)(model, text);
    }
    // Without this an empty corpus folder would pass, as an empty model survives the round trip.
    ASSERT_GT(mails, 10);
    const std::string path = dir_.path() + "/Bayes.dat";
    BayesSave(model, path);
    TBayesModel loaded;
    // The dot separates words as well as the fields of a line, so no word from a mail can break
    // its own line, and none is skipped.
    EXPECT_EQ(BayesLoad(loaded, path), 0u);
    EXPECT_EQ(loaded.Words, model.Words);
    EXPECT_EQ(loaded.SpamCounts, model.SpamCounts);
    EXPECT_EQ(loaded.HamCounts, model.HamCounts);
}

} // namespace
} // namespace zora
