// The search over the stored mails: its word rules, its fields, the folder
// choice, and the names of the exported files.

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/unicode_case.h"
#include "maillib/coders/base64.h"
#include "maillib/coders/quoted_printable.h"
#include "store/body_store.h"
#include "store/mail_moves.h"
#include "store/mail_search.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "tests/store/store_fixture.h"
#include "tests/support/paths.h"

#include <random>
#include <set>

#include <gtest/gtest.h>

namespace zora {
namespace {

// The fixture stores four mails and deletes one of them again, so that the cases can tell apart a
// hit in the subject, the sender, the attachment name or the text, and a hit on a mail that should
// be gone.
class MailSearchTest : public test::StoreTest {
protected:
    // The base fixture, the head list and the stream of the store are set up in this order before
    // the first File call, which appends a text and adds a record.
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
        OpenMailFileStream();
        // The literal is cut after \xBC because a hex escape takes in every hex digit that follows
        // it, so the "be" of "ber" would be swallowed. Later literals with such a byte before a
        // "b" or an "e" are cut for the same reason.
        File("Inbox\\", 1,
             "Meeting \xC3\xBC"
             "ber Budget",
             "boss@corp.example", {}, "Plain text about salaries\r\n");
        // In this mail the word budget stands only in the attachment name, so finding Holiday with
        // it proves that attachment names are searched.
        File("Inbox\\", 2, "Holiday", "anna@home.example", {"Budget-2027.xlsx"}, "Nothing here\r\n");
        File("Archive\\", 3, "Old budget", "boss@corp.example", {}, "The secret word is zebra\r\n");
        // Subject and text both hold words that the cases look for, so a deleted mail that stayed
        // findable would show up in the field search as well as in the full one.
        File("Inbox\\", 4, "Removed budget", "x@y", {}, "zebra\r\n");
        // File keeps its record to itself, so the stored one is looked up again by the id that the
        // same folder and number give.
        TMailFile gone = test::RecordWithId(test::FolderMail("Inbox\\", 4).Id);
        DeleteStoredMail(gone);
    }
    // Files one mail whose searchable fields come from the arguments. The header in the stored
    // text says "Subject: x", so a hit on a subject word can only come from the record.
    void File(const std::string& folder, int n, const std::string& subject, const std::string& from,
              std::vector<std::string> attachments, const std::string& body) {
        TMailFile m = test::FolderMail(folder, n);
        m.Subject = subject;
        m.From = from;
        m.Attachments = std::move(attachments);
        // The append comes first because it writes into m where the text lies, and the record
        // added next has to carry that position.
        AppendToMailStore(m, "Subject: x\r\nContent-Type: text/plain\r\n\r\n" + body);
        AddMailRecord(m, false);
    }
    // Reduces a search to its subjects. They are sorted, so the cases fix which mails are found
    // but not in which order the search returns them.
    std::vector<std::string> Found(std::string_view text, const std::string& folder, bool full) {
        std::vector<std::string> subjects;
        for (const TMailFile& m : SearchMails(text, folder, full))
            subjects.push_back(m.Subject);
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
};

TEST_F(MailSearchTest, EveryWordMustOccurInSomeField) {
    struct Case {
        const char* text;
        const char* folder;
        bool full;
        // Has to be listed in byte order, since the sorted result of Found is compared position by
        // position: "Holiday" before the meeting, and that before "Old budget".
        std::vector<std::string> found;
    };
    const std::string meeting = "Meeting \xC3\xBC"
                                "ber Budget";
    // In the first row mail 1 has budget in its subject and boss@corp in its sender, and so does
    // mail 3. Mail 2 has budget in an attachment name but comes from anna, so its second word
    // fails and it stays out.
    const std::vector<Case> table{
        {"budget boss@corp", AllFolders, false, {meeting, "Old budget"}}, // two words, two fields
        {"\xC3\x9C"
         "BER",
         AllFolders,
         false,
         {meeting}},                                             // "ÜBER" against "über"
        {"  budget   ", "Inbox\\", false, {"Holiday", meeting}}, // the attachment name
        {"zebra", AllFolders, false, {}},                        // only in the text
        {"zebra", AllFolders, true, {"Old budget"}},             // never the tombstone
        {"SALARIES meeting", AllFolders, true, {meeting}},       // text and subject
        {"zebra", "Inbox\\", true, {}},
        {"   ", AllFolders, true, {}},
    };
    for (const Case& c : table) {
        SCOPED_TRACE(std::string("\"") + c.text + "\" in " + c.folder + (c.full ? " full" : ""));
        EXPECT_EQ(Found(c.text, c.folder, c.full), c.found);
    }
}

// Mails whose words the stored text hides or shows in each way the reader
// knows. The full search looks at the stored text before it parses it, and
// must find just what the parsed text holds.
class FullTextSearchTest : public test::StoreTest {
protected:
    // No mail is filed here. Each test fills the store itself, so the numbers in its subjects are
    // its own.
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
        OpenMailFileStream();
    }
    // Files the mail with subject "Mail <n>"; returns its record.
    TMailFile File(int n, const std::string& text) {
        // The append changes m, and m is returned afterwards, so a caller can pass it to
        // GetStoredMessageText to read the same text back.
        TMailFile m = test::FolderMail("Inbox\\", n);
        AppendToMailStore(m, text);
        AddMailRecord(m, false);
        return m;
    }
    // Searches all folders with the text included, and sorts the subjects so that they compare
    // with the sorted lists of the tests.
    static std::vector<std::string> Found(std::string_view text) {
        std::vector<std::string> subjects;
        for (const TMailFile& m : SearchMails(text, AllFolders, true))
            subjects.push_back(m.Subject);
        std::sort(subjects.begin(), subjects.end());
        return subjects;
    }
};

// Files the eleven mails once under each of two keys and runs the same cases after each filing, so
// what is found must not depend on the key.
TEST_F(FullTextSearchTest, FindsWhatTheParsedTextHoldsUnderEveryKey) {
    // Ends its line but not the header, so a mail can add further header lines and then sets the
    // blank line itself.
    const std::string plain = "Content-Type: text/plain\r\n";
    // The position in this list gives the number of the mail: entry i is filed as mail i + 1, and
    // the cases name mails by that number.
    const std::vector<std::string> mails{
        // 1: a base64 text
        plain + "Content-Transfer-Encoding: base64\r\n\r\naGlkZGVuIHplYnJhDQo=\r\n",
        // 2: quoted-printable with a soft line break inside a word
        "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
        "quag=\r\nga sp=C3=A4t\r\n",
        // 3: windows-1252 capitals
        "Content-Type: text/plain; charset=windows-1252\r\n\r\n\xDC"
        "BER alles\r\n",
        // 4: the dotted capital I of iso-8859-9, which lowers to "i"
        "Content-Type: text/plain; charset=iso-8859-9\r\n\r\n\xDD"
        "stanbul\r\n",
        // 5: the Kelvin sign, which lowers to "k"
        "Content-Type: text/plain; charset=utf-8\r\n\r\n\xE2\x84\xAA"
        "elvin\r\n",
        // 6: HTML naming no charset, wrapped in a head that names one
        "Content-Type: text/html\r\n\r\n<p>Hello gnu</p>\r\n",
        // 7: HTML whose own head says UTF-7
        "Content-Type: text/html\r\n\r\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=utf-7\">+AHoAZQBiAHIAYQ-\r\n",
        // 8: two inline HTML files whose contents join
        "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n--b\r\nContent-Type: text/html; "
        "name=\"a.html\"\r\nContent-Disposition: inline\r\n\r\ntap\r\n--b\r\nContent-Type: text/html; "
        "name=\"b.html\"\r\nContent-Disposition: inline\r\n\r\nir\r\n--b--\r\n",
        // 9: plain words
        plain + "X-Secret: narwhal\r\n\r\nA zebra and a walrus\r\n..ibis\r\n",
        // 10: the transfer encoding on a folded line
        plain + "Content-Transfer-Encoding:\r\n base64\r\n\r\nb2thcGkNCg==\r\n",
        // 11: a copy the record misses: no text
        plain + "\r\nlemur\r\n",
    };
    struct Case {
        const char* text;
        std::vector<int> found;
    };
    // Each row lists the mails that must be found, and no others may be. For "tapir" the contents
    // "tap" and "ir" of mail 8 have to join. For "mail walrus" every subject holds the first word,
    // but only the text of mail 9 holds the second.
    const std::vector<Case> cases{
        {"zebra", {1, 7, 9}},
        {"quagga", {2}},
        {"sp\xC3\xA4t", {2}},
        {"\xC3\x9C"
         "BER",
         {3}},
        {"\xC3\xBC"
         "ber alles",
         {3}},
        {"istanbul", {4}},
        {"kelvin", {5}},
        {"charset=utf-8", {6}}, // not the header of mail 5: the text read has none
        {"</head><p>hello", {6}},
        {"gnu", {6}},
        {"tapir", {8}},
        {"mail walrus", {9}}, // the subject and the text
        {"narwhal", {}},      // a header line is no text
        {".ibis", {9}},
        {"okapi", {10}},
        {"lemur", {}},
        {"mail 11", {11}},
        {"wombat", {}},
    };
    for (const std::string key : {"", "p\xC3\xA4ssword"}) {
        SCOPED_TRACE("key \"" + key + "\"");
        // The head list is loaded anew after the key changes and before anything is filed. The
        // expected lists name each mail once, so the second round must not find the mails of the
        // first one as well.
        UseKey(key);
        LoadMailHeadList();
        for (std::size_t i = 0; i < mails.size(); ++i) {
            const int n = static_cast<int>(i + 1);
            TMailFile m = test::FolderMail("Inbox\\", n);
            AppendToMailStore(m, mails[i]);
            // Moves the start one byte on in the record alone, after the append, so the record no
            // longer points at the copy. The search then finds nothing in the text, yet "mail 11"
            // still matches through the subject.
            if (n == 11) m.ViewStartPos += 1;
            AddMailRecord(m, false);
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            std::vector<std::string> expected;
            for (const int n : c.found)
                expected.push_back("Mail " + std::to_string(n));
            // The order of strings is not that of the numbers, as "Mail 10" comes before "Mail 9",
            // so this list is sorted the same way as the one from Found.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(Found(c.text), expected);
        }
    }
}

// Over the real messages of the corpus, words taken from their texts and
// their raw lines: the full search finds exactly the mails whose header
// fields and parsed text hold them.
TEST_F(FullTextSearchTest, AgreesWithTheParsedTextOverTheCorpus) {
    std::vector<TMailFile> records;
    // Runs parallel to records: entry i is the lowered text for record i, and the loop at the end
    // relies on that.
    std::vector<std::string> searched; // what the search must look through, lowered
    // A set, so a word met in several mails is searched once. The fixed words are ones that
    // headers and HTML often hold, where stored text and parsed text are likely to differ.
    std::set<std::string> words{"charset=utf-8", "html", "content-type", "\xC3\xBC",
                                "base64",        "</p>", "begin"};
    // Takes up to max words of 5 to 20 bytes from the start of the view. The words are copied into
    // the set, so the view may belong to a temporary string, as it does in the calls below.
    const auto takeWords = [&](std::string_view text, std::size_t max) {
        std::size_t taken = 0;
        for (std::size_t at = 0; at < text.size() && taken < max;) {
            // Without a further blank find_first_of gives npos, and the minimum turns that into
            // the end of the text, so the last word counts too.
            const std::size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
            // Two blanks in a row give a word of length 0, which fails this test, and the scan
            // moves on by one byte.
            if (end - at >= 5 && end - at <= 20) {
                words.insert(UnicodeLowerCase(text.substr(at, end - at)));
                ++taken;
            }
            at = end + 1;
        }
    };
    int n = 0;
    for (const std::string& path : test::CorpusMessageFiles()) {
        const std::string raw = ReadFileToString(path);
        TMailFile m = File(++n, raw);
        records.push_back(m);
        const std::string text = GetStoredMessageText(m);
        // The line breaks keep the fields apart. No word searched holds one, so no match can run
        // from the end of one field into the next.
        searched.push_back(UnicodeLowerCase(m.Subject + "\n" + m.ToAddress + "\n" + m.From + "\n" +
                                            m.Account + "\n" + text));
        // Starting halfway is valid for an empty text too, as substr(0) is then allowed and no
        // word is taken.
        takeWords(text.substr(text.size() / 2), 1);
        // A word from the raw mail may come from a header or from encoded content, and then the
        // parsed text need not hold it. Such words show whether the search reports mails on the
        // stored bytes alone.
        takeWords(raw.substr(raw.size() / 3), 1);
    }
    // With few or no mails the comparisons below would pass without proving much, so the test
    // stops here.
    ASSERT_GT(records.size(), 50u);
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (searched[i].find(UnicodeLowerCase(word)) != std::string::npos)
                expected.push_back(records[i].Subject);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Found(word), expected);
    }
}

// Mails put together at random from the pieces that decide how a text is
// read (types, charsets, transfer encodings, dispositions, parts) and words
// in several scripts and encodings: the full search agrees with the parsed
// text for every word.
TEST_F(FullTextSearchTest, AgreesWithTheParsedTextOverMixedMails) {
    // The last type names no HTML itself; only its file name ends in .html.
    const std::vector<std::string> types{"text/plain", "text/html", "text/html; name=\"a.html\"",
                                         "application/octet-stream; name=\"b.html\""};
    // Each entry is appended directly to a type, so it brings its own semicolon, and the empty one
    // leaves the charset out.
    const std::vector<std::string> charsets{"",
                                            "; charset=utf-8",
                                            "; charset=\"iso-8859-9\"",
                                            "; charset=utf-7",
                                            "; charset=windows-1252",
                                            "; CHARSET=KOI8-R"};
    const std::vector<std::string> transfers{"", "7bit", "8bit", "base64", "quoted-printable"};
    const std::vector<std::string> dispositions{"", "inline", "attachment; filename=c.html"};
    // The pieces are joined with nothing between them, so "zebra" followed by "Walrus" gives the
    // word "zebrawalrus" that is searched below. Some are bytes of a single-byte charset and so
    // not valid UTF-8, and each can land under any charset.
    const std::vector<std::string> pieces{"zebra",
                                          "Walrus",
                                          "\xC3\x9C"
                                          "ber",
                                          "\xDC"
                                          "ber",
                                          "\xDD"
                                          "stanbul",
                                          "\xE2\x84\xAA"
                                          "elvin",
                                          "+AHoAZQBiAHIAYQ-",
                                          "<p>",
                                          "</head>",
                                          "<meta content=\"text/html; charset=utf-7\">",
                                          "charset=utf-8",
                                          "begin 644 d.html",
                                          "\r\n",
                                          " ",
                                          ".."};
    // Already in lower case, because they are compared with the lowered texts as they stand.
    const std::vector<std::string> words{"zebra",
                                         "walrus",
                                         "\xC3\xBC"
                                         "ber",
                                         "istanbul",
                                         "kelvin",
                                         "<p>zebra",
                                         "charset=utf-8",
                                         "</head><p>",
                                         "zebrawalrus",
                                         "begin",
                                         "html"};
    // The fixed seed gives the same mails on each run of a build, so a failure can be repeated.
    std::mt19937 random(20271227);
    // The remainder keeps the index below the size, so the list must not be empty.
    const auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    const auto body = [&] {
        std::string text;
        for (int k = 0, n = 1 + static_cast<int>(random() % 8); k < n; ++k)
            text += pick(pieces);
        return text;
    };
    // Builds one part with its header, blank line and content. The transfer encoding is drawn
    // first because it is needed twice, for the header line and for encoding the content to match
    // it.
    const auto part = [&] {
        const std::string transfer = pick(transfers);
        std::string text = "Content-Type: " + pick(types) + pick(charsets) + "\r\n";
        if (!transfer.empty()) text += "Content-Transfer-Encoding: " + transfer + "\r\n";
        if (const std::string d = pick(dispositions); !d.empty())
            text += "Content-Disposition: " + d + "\r\n";
        std::string content = body();
        if (transfer == "base64") content = TIdEncoderMIME(76).EncodeString(content);
        if (transfer == "quoted-printable") content = TIdEncoderQuotedPrintable().EncodeString(content);
        return text + "\r\n" + content + "\r\n";
    };
    std::vector<TMailFile> records;
    std::vector<std::string> searched;
    for (int n = 1; n <= 300; ++n) {
        std::string text;
        // About one mail in three is a multipart of one to three parts. No piece starts with a
        // hyphen or holds two in a row, so plain content cannot form the boundary line "--b" and
        // end a part early.
        if (random() % 3 == 0) {
            text = "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n";
            for (int k = 0, parts = 1 + static_cast<int>(random() % 3); k < parts; ++k)
                text += "--b\r\n" + part();
            text += "--b--\r\n";
        } else {
            text = part();
        }
        records.push_back(File(n, text));
        // The reference holds only until the next push_back, which may move the records, so it is
        // used within this round alone.
        const TMailFile& m = records.back();
        searched.push_back(UnicodeLowerCase(m.Subject + "\n" + m.ToAddress + "\n" + m.From + "\n" +
                                            m.Account + "\n" + GetStoredMessageText(m)));
    }
    for (const std::string& word : words) {
        SCOPED_TRACE(word);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (searched[i].find(word) != std::string::npos) expected.push_back(records[i].Subject);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Found(word), expected);
    }
}

// Leading, doubled and trailing blanks must not yield empty words. An empty word occurs in every
// text, while the case of three blanks above expects no mail at all.
TEST(MailSearchWords, SplitAtBlanksAndLowered) {
    EXPECT_EQ(MailSearchWords("  A  b\xC3\x96 "), (std::vector<std::string>{"a", "b\xC3\xB6"}));
    EXPECT_TRUE(MailSearchWords("   ").empty());
}

// The number goes between name and extension, also when it is 0. An extension already there is
// dropped whatever its case and written as given, so "/tmp/Mail.EML" with 2 becomes
// "/tmp/Mail2.eml".
TEST(ExportNames, NumberedBesideTheChosenName) {
    EXPECT_EQ(ExportFileName("/tmp/mail", 0, ".eml"), "/tmp/mail0.eml");
    EXPECT_EQ(ExportFileName("/tmp/mail.eml", 1, ".eml"), "/tmp/mail1.eml");
    EXPECT_EQ(ExportFileName("/tmp/Mail.EML", 2, ".eml"), "/tmp/Mail2.eml");
    EXPECT_EQ(ExportFileName("/tmp/page.html", 3, ".html"), "/tmp/page3.html");
}

} // namespace
} // namespace zora
