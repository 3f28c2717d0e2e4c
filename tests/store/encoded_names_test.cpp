#include "maillib/message.h"
#include "store/encoded_names.h"
#include "tests/tools/mime_dump_json.h"

#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(DecodeEncodedWords, DecodesTheWordsOfTheCharsetTable) {
    const struct {
        std::string value;
        bool keepUnderscores;
        std::string expected;
        bool found;
    } cases[] = {
        {"=?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_Berlin?=", false,
         "Gr\xC3\xBC\xC3\x9F"
         "e aus Berlin",
         true},
        // "_" of a B word is a real underscore
        {"=?iso-8859-1?B?SGFsbG9fV2VsdA==?=", false, "Hallo_Welt", true},
        {"Report_2008", false, "Report 2008", false},
        {"Report_2008", true, "Report_2008", false},
        {"my_file and more", false, "my_file and more", false},
        {"Caf\xE9", false, "Caf\xC3\xA9", false}, // raw 8-bit text reads as ANSI
        // a word folded onto a second line keeps the blank between the words
        {"Re: =?utf-8?q?Gr=C3=BC?=\r\n =?utf-8?q?=C3=9Fe?=", false,
         "Re: Gr\xC3\xBC\r\n \xC3\x9F"
         "e",
         true},
        {"=?windows-1251?b?z/Do4uXy?= =?KOI8-R?Q?=F0=D2=C9=D7=C5=D4?=", false,
         "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
         true},
        {"=?ISO-2022-JP?B?GyRCJCIbKEI=?=", false, "\xE3\x81\x82", true},
        {"=?shift_jis?B?gqA=?= =?Shift-JIS?B?gqA=?=", false, "\xE3\x81\x82 \xE3\x81\x82", true},
        // charsets outside the table stay as they are
        {"=?gb2312?B?xOO6ww==?=", false, "=?gb2312?B?xOO6ww==?=", false},
        {"=?us-ascii?Q?plain?= =?utf-8?Q?caf=C3=A9?=", false, "=?us-ascii?Q?plain?= caf\xC3\xA9", true},
        // a word without its end: nothing decoded, the next character lost
        {"x =?utf-8?q?abc", false, "x bc", true},
        // a bad escape or a Base64 text with stray characters decodes as far as it can
        {"=?utf-8?q?100=%?=", false, "100=%", true},
        {"=?utf-8?b?SG*Fs!bG8=?=", false, "Hallo", true},
    };
    for (const auto& c : cases) {
        bool found = !c.found;
        EXPECT_EQ(DecodeEncodedWords(c.value, found, c.keepUnderscores), c.expected) << c.value;
        EXPECT_EQ(found, c.found) << c.value;
    }
}

TEST(DecodeEncodedWords, EndsOnWordsThatDecodeToWords) {
    // Base64 of "=?utf-8?b?eA==?=": the decoded text is searched again and
    // its word decoded too.
    bool found = false;
    EXPECT_EQ(DecodeEncodedWords("=?utf-8?b?PT91dGYtOD9iP2VBPT0/PQ==?=", found, false), "x");
    // Every round removes a marker, so even deep nesting ends.
    std::string nested = "x";
    for (int i = 0; i < 300; ++i)
        nested = "=?utf-8?q?" + nested + "?=";
    EXPECT_LT(DecodeEncodedWords(nested, found, false).size(), nested.size());
    EXPECT_TRUE(found);
}

TEST(DecodeHeaderToUtf8, PassesRawUtf8OfAUnicodeMessage) {
    const std::string raw = "Gr\xC3\xBC\xC3\x9F"
                            "e_2008";
    EXPECT_EQ(DecodeHeaderToUtf8(raw, "utf-8"), raw);
    EXPECT_EQ(DecodeHeaderToUtf8(raw, "UNICODE"), raw);
    // the same bytes in a mail of another charset read as ANSI
    EXPECT_EQ(DecodeHeaderToUtf8(raw, "iso-8859-1"), "Gr\xC3\x83\xC2\xBC\xC3\x83\xC5\xB8"
                                                     "e 2008");
    // not valid UTF-8: the ANSI reading
    EXPECT_EQ(DecodeHeaderToUtf8("Caf\xE9", "utf-8"), "Caf\xC3\xA9");
    EXPECT_EQ(DecodeHeaderToUtf8("=?utf-8?q?caf=C3=A9?=", "utf-8"), "caf\xC3\xA9");
    EXPECT_EQ(DecodeHeaderToUtf8("", "utf-8"), "");
}

TEST(DecodeEncodedFileName, DecodesBothFormsOfTheName) {
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"=_utf-8_q_Pr=C3=BCfung_=.pdf", "Pr\xC3\xBC"
                                         "fung.pdf"},
        {"=_UTF-8_Q_caf=C3=A9_=.pdf", "caf\xC3\xA9.pdf"},
        {"=_iso-8859-1_b_SGFsbG8=_= .txt", "Hallo.txt"}, // the blank after the word goes
        {"=_utf-8_b_w6k=_= =_utf-8_b_w6k=_=.txt", "\xC3\xA9\xC3\xA9.txt"},
        {"my_report.pdf", "my report.pdf"},
        {"Caf\xE9.doc", "Caf\xC3\xA9.doc"},
        {"=_x-mac_q_abc_=.txt", "= x-mac q abc =.txt"}, // a charset outside the table
        {"=_utf-8_q_abc", "bc"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DecodeEncodedFileName(c.name), c.expected) << c.name;
}

// The reader leaves UTF-8 words encoded and turns ISO words into their raw
// bytes; mime-dump shows what the store makes of both.
TEST(DecodedHeaders, MimeDumpShowsSubjectSenderAndRecipientsInUtf8) {
    std::istringstream text("From: =?utf-8?q?J=C3=BCrgen_M=C3=BCller?= <jm@example.org>\r\n"
                            "To: =?iso-8859-1?q?Ren=E9?= <rene@example.org>, plain@example.org\r\n"
                            "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_Berlin?=\r\n"
                            "\r\n"
                            "body\r\n"
                            ".\r\n");
    TIdMessage message;
    message.LoadFromStream(text);
    const std::string json = test::MimeDumpJson(message);
    for (const char* line : {"\"subject_utf8\": \"Gr\xC3\xBC\xC3\x9F"
                             "e aus Berlin\"",
                             "\"from_utf8\": \"\\\"J\xC3\xBCrgen M\xC3\xBCller\\\" <jm@example.org>\"",
                             "\"to_utf8\": \"\\\"Ren\xC3\xA9\\\" <rene@example.org>, plain@example.org\""}) {
        EXPECT_NE(json.find(line), std::string::npos) << line << "\n" << json;
    }
}

} // namespace
} // namespace zora
