/*
 * Loads language files from temporary program folders and checks what ends up in three global
 * lists: LanguageTexts, MessageTexts and TipTexts. The English file is read first and numbers its
 * entries by position. Another language is laid over it by the number at the start of each line,
 * and then the message and tip tables are filled from fixed ranges of the result. The lists
 * outlive a test, so a test that reads them loads or empties them first. A missing English file
 * changes nothing, while a bad overlay line leaves the entries before it changed.
 */
#include "core/errors.h"
#include "core/language_texts.h"
#include "core/message_tables.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <set>

#include <gtest/gtest.h>

namespace zora {
namespace {

// Language files start with seven lines that are not entries, so entry 0 is on the eighth line.
// The line end after "seven" is needed, because the tests append their entries directly to this
// text.
const std::string kHeader = "one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix\r\nseven\r\n";

// Writes the mark FF FE and then each code unit with its low byte first, so U+65E5 becomes E5 65.
std::string Utf16Le(std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (const char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
    return out;
}

// Takes the literal as an array, so a NUL inside it is kept. A conversion from const char* would
// stop at the first NUL; N - 1 leaves out only the one that ends the literal.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
    return std::string(text, N - 1);
}

// A program folder with an English list of `count` entries "English N".
struct Program {
    test::TempDir dir;
    // 150 entries reach past the last one the tables use: messages come from entries 65 to 110 and
    // tips from 111 to 143. Tests that need higher numbers, or a list that is too short, pass
    // their own count.
    explicit Program(int count = 150) {
        std::string english = kHeader;
        // The written number and the position agree here, so a text such as "English 66" found in
        // a table tells which entry it was taken from.
        for (int n = 0; n < count; ++n)
            english += std::to_string(n) + ": \"English " + std::to_string(n) + "\"\r\n";
        dir.write("Languages/English.txt", english);
    }
    // The mark settles that the file is UTF-8, and the header fills the seven lines that are
    // skipped. The caller's entries have to bring their own line ends.
    void Language(const std::string& name, const std::string& entries) const {
        dir.write("Languages/" + name + ".txt", "\xEF\xBB\xBF" + kHeader + entries);
    }
};

TEST(LanguageTexts, ShippedEnglishCoversEveryEntryTheProgramReads) {
    // This test reads the real resource file, not a made-up folder, so it has to be kept in step
    // when entries are added to English.txt.
    const std::string program = test::SourceDir() + "/resources";
    LoadLanguage(program, "English");
    // Entries 0 to 808 make 809. As the English file numbers by position, a line lost in the
    // middle would shift each entry after it.
    EXPECT_EQ(LanguageTexts.Count(), 809u);

    // The file's message and tip entries are the built-in texts (message 20 has no entry of its own).
    EXPECT_EQ(MessageTexts.Texts(),
              std::vector<std::string>(kEnglishMessageTexts.begin(), kEnglishMessageTexts.end()));
    EXPECT_EQ(TipTexts.Texts(), std::vector<std::string>(kEnglishTipTexts.begin(), kEnglishTipTexts.end()));

    // The options dialog finds a page by its tree node's text, so those must differ.
    const int pageNodes[] = {322, 327, 328, 329, 687, 224, 166, 643, 797, 255, 644, 796, 172, 168,
                             645, 175, 646, 167, 688, 689, 170, 169, 669, 670, 671, 205, 793, 672};
    std::set<std::string> seen;
    // Emptiness is checked on its own because a single empty text would still be unique in the
    // set. For a text seen before, insert returns false in its second member.
    for (const int entry : pageNodes) {
        EXPECT_FALSE(LanguageTexts[entry].empty()) << entry;
        EXPECT_TRUE(seen.insert(LanguageTexts[entry]).second) << entry << " repeats " << LanguageTexts[entry];
    }
    EXPECT_EQ(LanguageTexts[0], "Copy");
    EXPECT_EQ(LanguageTexts[340], "Send eMails from \"To Send\"");  // quotes inside stay
    EXPECT_EQ(LanguageTexts[216], "All eMails newer then 3 days "); // and so do blanks
    // The English file says everything in English, also where the German
    // original left its own words.
    EXPECT_EQ(LanguageTexts[504], "&Close");
    EXPECT_EQ(LanguageTexts[394], "Delete");
    EXPECT_EQ(LanguageTexts[392], "New word");
    EXPECT_FALSE(LanguageTexts[761].empty()); // the question boxes' title
    // Every entry has its text, also those nothing reads, so a translator sees each one.
    for (std::size_t entry = 0; entry <= 808; ++entry)
        EXPECT_FALSE(LanguageTexts[entry].empty()) << entry;
}

// The texts are spelled out word for word instead of being taken from the built-in arrays, so a
// change in those arrays shows up here. Their order counts too, since the lists are read by index.
TEST(LanguageTexts, BuiltInTablesAreTheProgramsOwnTexts) {
    const std::vector<std::string> messages = {
        "Printing not possible",
        "Canceled by User",
        "Failure",
        "Please choose a mail account.",
        "All eMails have been sent.",
        "Unauthorized access with ",
        "(Maybe to frequently logged in)",
        "Mail-Database repaired/optimized",
        "Could not save ",
        "I cannot delete the folder. Please open the FolderSettings.dat with the notepad.",
        "Works only with Zora-Mail eMail-databases",
        "The File is damaged!",
        "Wrong Path",
        "Finished",
        "Please choose an existing folder!",
        " already exists",
        "Backup from Mail-Database has been created.",
        "No failure found.",
        "Template already exists",
        "This Contact exists already.",
        "The folder to move the eMails has to exist.",
        "Please choose an existing folder!",
        "Please choose a mail account.",
        "Please enter a keyword.",
        "The author of this message would like a confimation. To you want to send one?",
        "Could not download the Message. Should I delete it?",
        "Should I delete this eMail from the server(otherwise it will be send to you again and again)?",
        "Do You really want to delete the Folder (It does not remove the eMails)?",
        "Do You really want to delete the eMail?",
        "This file can contain a virus! Do you really want to execute it?",
        "Line",
        "Col",
        "Modified",
        "The date of this eMail is not correct, so that it will be downloaded again and again. Would you "
        "like to "
        "delete it from the server?",
        "You are sending/checking eMails. Please try later",
        "Please choose a program first",
        "Zora-Mail is not your default client, should I change this?",
        "Your version of Zora-Mail is out of date.",
        "You have the newest Version of Zora-Mail",
        "Could not create message ",
        "Could not set recievers",
        "Could not add attachments",
        "Could not set account-settings",
        "Could not connect to the server",
        "Could not send the message",
        "Could not disconnect from server",
    };
    const std::vector<std::string> tips = {
        "eMails can be deleted completely by pressing Strg-Entf.",
        "With using Zora-Mail in the offline mode (can be selected in the main window), you can prohibit "
        "that "
        "eMails have access to web contents (webbugs).",
        "With classifying an eMail-Address as trustworhty web contents can be loaded despite the offline "
        "mode.",
        "To be undisturbed by incoming spam or newsletters just disable the notification under folder "
        "properties for these eMails in this folder.",
        "To prevent an overflow of old eMails in your folder set an option under folder properties to "
        "automatically move or delete them.",
        "You can set the option to automatically delete old messages from the eMail-server (options->server)",
        "Zora-Mail runs without any installation, so you can make backups of the complete Zora-Mail folder "
        "on a "
        "cd or use Zora-Mail from an USB-Stick.",
        "Do you alwyas get unrequested messages from the same address? Then mark them this address as "
        "\"sam\" "
        "and the incoming eMail is automatically moved to the spam-folder.",
        "Use the filter function for example to move newsletters in a certain account or automatically "
        "return "
        "ready-made answers.",
        "When you want to review the eMail-intercourse with a person, make a right-click of the eMail and "
        "choose \"show eMail-traffic from that person\".",
        "You can see all eMails which have been received or send from an account under \"edit->search "
        "eMails\".",
        "If you want to send a message always to the same group of people, make a group under "
        "\"options->groups\".",
        "You have to compose an almost identical eMail sometimes? Just create a model under "
        "options-templates.",
        "If you do not use the pc alone, make an account for every user to have an own Zora-Mail Account "
        "which "
        "can be password-protected if needed.",
        "To be up to date you can use newsfeeds, so you can get informed for example every x minutes.",
        "To import your old contacs use the cvs-import. Be careful to seperate each file with tabulators.",
        "You want to leave your eMails on the server? Just set under options->account \"leave mail on "
        "server\".",
        "If an eMail is shown in a false way, press in the main window the \"A\" and choose \"show whole "
        "eMail\".",
        "If you do not want eMail-addresses to get autofilled disable that under options->general options",
        "To not open html-eMails automatically deactivate that under options->security.",
        "You do not want to be online all the time but do want to check eMails regularly? Just set under "
        "options->connection that Zora-Mail connects to the internet automatically.",
        "You can insert a contact to your contacts with a right-click on the eMail and with choosing \"add "
        "to "
        "contacts\".",
        "To regularly make a backup let Zora-Mail create one with every start (options->database).",
        "If you want to check the database on failures, set the option under options->database.",
        "You do not want that an attachment gets deleted when an eMail gets elimintated? Change that under "
        "options->eMail.",
        "Zora-Mail deactivates automatically java script and activeX that can be changed under "
        "options->security.",
        "In the main window you can very easily set Zora-Mail to check eMail or not.",
        "Set Zora-Mail as yur default eMail client under options-general options.",
        "When you do not want the whole old eMail to be send again with the new one, set that under "
        "options->eMail.",
        "You want to open an attachment always with the same software? Set that under options->eMail.",
        "To decide after how many seconds an eMail gets marked as unread go to the options->viewer menue.",
        "To set your own sound by incoming eMail go to options->general options.",
        "You use Zora-Mail on an USB-stick and the path of the sound file changes every time? Copy the file "
        "in "
        "the main application folder of Zora-Mail.",
    };
    // With the language list emptied, the tables can only get their texts from the built-in ones.
    LanguageTexts.Assign({});
    BuildMessageTable();
    const std::pair<const TextList*, const std::vector<std::string>*> tables[] = {{&MessageTexts, &messages},
                                                                                  {&TipTexts, &tips}};
    for (const auto& [list, expected] : tables) {
        // The counts must agree before the loop starts. The loop walks only the expected texts, so
        // a surplus entry at the end of the list would otherwise go unnoticed.
        ASSERT_EQ(list->Count(), expected->size());
        for (std::size_t i = 0; i < expected->size(); ++i)
            EXPECT_EQ((*list)[i], (*expected)[i]) << "index " << i;
    }
}

// The text lies between the first quote and the last, which is how quotes inside an entry survive.
// With fewer than two quotes the result is empty, so a caller cannot tell such a line from one
// that holds an empty pair of quotes.
TEST(LanguageTexts, ExtractQuotedText) {
    const std::pair<std::string, std::string> cases[] = {
        {"12: \"Inbox\"", "Inbox"},
        {"1: \"a \"b\" c\"", "a \"b\" c"}, // four quotes: from the first to the fourth
        {"1: \"only one", ""},
        {"no quotes at all", ""},
        {"", ""},
        {"\"\"", ""},
        {"7: \" spaced \" trailing", " spaced "},
        {"\"\\n&amp;\"", "\\n&amp;"}, // nothing is unescaped
    };
    for (const auto& [line, text] : cases)
        EXPECT_EQ(ExtractQuotedText(line), text) << line;
}

// Only the order of the lines counts in the English file. In "numbers not read" the line starting
// with 99 becomes entry 0, the two lines without quotes still take places 1 and 2 with empty
// texts, and the line starting with 5 becomes entry 3, although no line end follows it.
TEST(LanguageTexts, EnglishIsNumberedByPosition) {
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> entries;
    };
    // Some literals are split after an escape such as \xDF because a hexadecimal escape swallows
    // each hex digit behind it, here the e of "en". In the NUL case the text stops inside entry 1,
    // which leaves that line one quote and therefore an empty text; entry 2 is not reached. U+2028
    // ends a line too, but directly after CR LF it adds no empty entry.
    const Case cases[] = {
        {"seven lines", kHeader, {}},
        {"fewer lines", "one\r\ntwo\r\n", {}},
        {"numbers not read",
         kHeader + "99: \"zero\"\r\nno quotes\r\n\r\n5: \"three\"",
         {"zero", "", "", "three"}},
        {"utf-8 mark",
         "\xEF\xBB\xBF" + kHeader +
             "0: \"Schlie\xC3\x9F"
             "en\"",
         {"Schlie\xC3\x9F"
          "en"}},
        {"ansi",
         kHeader + "0: \"Schlie\xDF"
                   "en\"",
         {"Schlie\xC3\x9F"
          "en"}},
        {"utf-16 mark",
         Utf16Le(u"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n0: \"\u65E5\"\u2028\"x\""),
         {"\xE6\x97\xA5", "x"}},
        {"separator after a line end", "\xEF\xBB\xBF" + kHeader + "\"a\"\r\n\xE2\x80\xA8\"b\"", {"a", "b"}},
        {"cr only", "1\r2\r3\r4\r5\r6\r7\r\"a\"\r\"b\"", {"a", "b"}},
        {"nul ends the text", kHeader + Bytes("0: \"a\"\r\n1: \"b\0\"\r\n2: \"c\""), {"a", ""}},
    };
    for (const auto& c : cases) {
        test::TempDir dir;
        dir.write("Languages/English.txt", c.bytes);
        LoadEnglishTexts(dir.path());
        // Comparing the whole list also shows that no entry of the case before is left, as the
        // rounds of this loop share one global list.
        EXPECT_EQ(LanguageTexts.Texts(), c.entries) << c.name;
    }
}

// English is read before the language asked for, so LoadLanguage throws here because of the
// missing English file. A missing Deutsch.txt alone would not throw, it would give English.
TEST(LanguageTexts, MissingEnglishLeavesTheTextsAsTheyWere) {
    Program program(3);
    LoadEnglishTexts(program.dir.path());
    test::TempDir empty;
    EXPECT_THROW(LoadEnglishTexts(empty.path()), FileError);
    EXPECT_THROW(LoadLanguage(empty.path(), "Deutsch"), FileError);
    EXPECT_EQ(LanguageTexts.Texts(), (std::vector<std::string>{"English 0", "English 1", "English 2"}));
}

TEST(LanguageTexts, ALanguageReplacesOnlyTheEntriesItHas) {
    Program program;
    std::string notRead;
    for (int i = 0; i < 7; ++i)
        notRead += "0: \"line " + std::to_string(i + 1) + "\"\r\n";
    program.dir.write("Languages/Deutsch.txt", "\xEF\xBB\xBF" + notRead +
                                                   "12: \"Zwölf\"\r\n"
                                                   "65: \"Drucken nicht möglich\"\r\n"
                                                   "12:\"Zwölf, später\"\r\n"
                                                   "111: \"Tipp eins\"\r\n");
    LoadLanguage(program.dir.path(), "Deutsch");
    // The overlay changes texts in place, so the count stays that of the English file.
    EXPECT_EQ(LanguageTexts.Count(), 150u);
    EXPECT_EQ(LanguageTexts[0], "English 0");
    EXPECT_EQ(LanguageTexts[12], "Zwölf, später"); // the later line wins
    EXPECT_EQ(LanguageTexts[13], "English 13");
    EXPECT_EQ(LanguageTexts[149], "English 149");
    // Message i comes from entry 65 + i: index 0 shows the German entry 65, index 1 the English
    // entry 66. Index 20 is the exception and keeps its built-in text although entry 85 exists.
    // The numbering does not close up behind it, so index 21 is entry 86.
    EXPECT_EQ(MessageTexts[0], "Drucken nicht möglich");
    EXPECT_EQ(MessageTexts[1], "English 66");
    EXPECT_EQ(MessageTexts[20], "The folder to move the eMails has to exist.");
    EXPECT_EQ(MessageTexts[21], "English 86");
    // Tip i comes from entry 111 + i, so the 33 tips end with entry 143.
    ASSERT_EQ(TipTexts.Count(), 33u);
    EXPECT_EQ(TipTexts[0], "Tipp eins");
    EXPECT_EQ(TipTexts[32], "English 143");

    // The name is compared exactly: "english" is another language.
    program.Language("english", "3: \"three\"\r\n");
    LoadLanguage(program.dir.path(), "english");
    EXPECT_EQ(LanguageTexts[3], "three");
    // Loading English starts the list afresh, so nothing of an overlay loaded earlier stays.
    LoadLanguage(program.dir.path(), "English");
    EXPECT_EQ(LanguageTexts[3], "English 3");
    EXPECT_EQ(LanguageTexts[12], "English 12");
}

TEST(LanguageTexts, TheEntryNumberIsWithinTheFirstFourCharacters) {
    // The number ends at a colon within the first four characters, as in 7:, and otherwise takes
    // all four, as in the line without a colon. 1300 English entries are needed because an overlay
    // may not name an entry that English lacks.
    Program program(1300);
    program.Language("Long", "1234:\"after the colon\"\r\n"
                             "1235\"no colon\"\r\n"
                             "7:\"seven\"\r\n");
    LoadLanguage(program.dir.path(), "Long");
    EXPECT_EQ(LanguageTexts[1234], "after the colon");
    EXPECT_EQ(LanguageTexts[1235], "no colon");
    EXPECT_EQ(LanguageTexts[7], "seven");
}

TEST(LanguageTexts, ABadLineStopsTheOverlayThere) {
    struct Case {
        const char* name;
        std::string line;
    };
    // In the first case "12 " with its blank stands before the colon and is not accepted as a
    // number. 150 is one past the last entry, 149. An empty line is an error here, while in the
    // English file it just takes a place with an empty text.
    const Case cases[] = {
        {"blank before the colon", "12 : \"x\""},   {"not a number", "ab: \"x\""}, {"empty line", ""},
        {"past the English entries", "150: \"x\""}, {"negative", "-1: \"x\""},
    };
    for (const auto& c : cases) {
        Program program;
        LoadLanguage(program.dir.path(), "English");
        // After the English load the tables hold texts such as "English 65". Putting the built-in
        // texts back and taking one tip away gives both tables a state that filling them from
        // LanguageTexts would visibly undo.
        BuildMessageTable();
        TipTexts.Delete(0);
        program.Language("Bad", "5: \"five\"\r\n" + c.line + "\r\n6: \"six\"\r\n");
        // The overlay works directly on the list, line by line: entry 5 is already changed when
        // the bad line throws, and entry 6 behind it is not reached. The exception also comes
        // before the tables are filled.
        EXPECT_THROW(LoadLanguage(program.dir.path(), "Bad"), LanguageFileError) << c.name;
        EXPECT_EQ(LanguageTexts[5], "five") << c.name;
        EXPECT_EQ(LanguageTexts[6], "English 6") << c.name;
        EXPECT_EQ(MessageTexts[0], kEnglishMessageTexts[0]) << c.name << ": tables keep their texts";
        EXPECT_EQ(TipTexts.Count(), 32u) << c.name;
    }
}

TEST(LanguageTexts, ALanguageWithoutItsFileOrOutsideTheFolderIsEnglish) {
    Program program;
    // Seen from the Languages folder, ../Secret leads to this file. If the name were simply joined
    // to the path, entry 0 would read "leaked".
    program.dir.write("Secret.txt", kHeader + "0: \"leaked\"\r\n");
    // None of these names makes the load throw. The English texts stand in, and the tables are
    // filled from them as well.
    for (const std::string name : {"Missing", "../Secret", "..", "a/b", ""}) {
        LoadLanguage(program.dir.path(), name);
        EXPECT_EQ(LanguageTexts[0], "English 0") << name;
        EXPECT_EQ(MessageTexts[0], "English 65") << name;
    }
}

TEST(LanguageTexts, ReadersNeverIndexPastTheEnd) {
    // Entries 0 and 1 exist, so index 2 is the first past the end. Message 45 lies inside its
    // table but its entry, 65 + 45 = 110, is missing, while 46 is past the table itself. The
    // reader gets an empty text in each case.
    Program program(2);
    LoadLanguage(program.dir.path(), "English");
    EXPECT_EQ(LanguageTexts[1], "English 1");
    EXPECT_EQ(LanguageTexts[2], "");
    EXPECT_EQ(LanguageTexts[808], "");
    EXPECT_EQ(MessageTexts[45], ""); // entry 110 does not exist
    EXPECT_EQ(MessageTexts[46], "");
}

TEST(LanguageTexts, TipsShrinkAsShownAndComeBackWithTheLanguage) {
    Program program;
    LoadLanguage(program.dir.path(), "English");
    for (int i = 0; i < 5; ++i)
        TipTexts.Delete(0);
    // An index past the end deletes nothing: 33 - 5 leaves 28 tips, and this call does not change
    // that.
    TipTexts.Delete(100);
    EXPECT_EQ(TipTexts.Count(), 28u);
    // Loading fills the tip table anew even when the language is the one already in use.
    LoadLanguage(program.dir.path(), "English");
    EXPECT_EQ(TipTexts.Count(), 33u);
}

} // namespace
} // namespace zora
