/*
 * Checks the encoding and decoding of mail header text in both directions. Tables pin the rules
 * case by case, then EncodedWords cuts encoded output apart so that the length of the words can be
 * measured, and random texts are encoded and decoded again to show that nothing is lost. The last
 * test turns names and addresses into header text, where a name is quoted, encoded or left raw.
 * Texts are plain bytes: "\xE9" is one ISO-8859-1 character, not UTF-8.
 */
#include "maillib/address_list.h"
#include "maillib/encoded_words.h"

#include <random>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(DecodeHeader, Table) {
    struct Case {
        const char* name;
        std::string text, decoded;
    };
    // Decoding yields the bytes of the word's own charset, as the KOI8 case shows, except that
    // ISO-2022-JP is turned into Shift_JIS and UTF-8 words stay encoded. Blanks vanish between two
    // decoded words but stay beside plain text or a word that was kept. The result is not scanned
    // again: "=3D=3F" becomes "=?" and then stands as text.
    const Case cases[] = {
        {"plain text", "Hello world", "Hello world"},
        {"two words separated by a blank join", "=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=", "ab"},
        {"folded words join too", "=?ISO-8859-1?Q?a?=\r\n\t=?ISO-8859-1?Q?b?=", "ab"},
        {"text between words stays", "=?ISO-8859-1?Q?a?= plain =?ISO-8859-1?Q?b?=", "a plain b"},
        {"Q: underscore and escapes", "=?ISO-8859-1?Q?a_b=41?=", "a bA"},
        {"small letters", "=?iso-8859-1?q?caf=e9?=", "caf\xE9"},
        {"B", "Re: =?ISO-8859-1?B?SvZyZw==?=!", "Re: J\xF6rg!"},
        {"WINDOWS and KOI8", "=?windows-1252?Q?x?= =?KOI8-R?B?8NLJ18XU?=", "x\xF0\xD2\xC9\xD7\xC5\xD4"},
        {"UTF-8 stays encoded", "=?UTF-8?B?w6k=?=", "=?UTF-8?B?w6k=?="},
        {"UTF-8 beside a decoded word", "=?UTF-8?Q?x?= =?ISO-8859-1?Q?y?=", "=?UTF-8?Q?x?= y"},
        {"no end", "=?ISO-8859-1?Q?no end", "=?ISO-8859-1?Q?no end"},
        {"blank inside the charset", "=?ISO-8859-1 ?Q?x?=", "=?ISO-8859-1 ?Q?x?="},
        {"tab inside the data", "=?ISO-8859-1?Q?a\tb?=", "=?ISO-8859-1?Q?a\tb?="},
        {"blank inside Q data", "=?ISO-8859-1?Q?a b?=", "a b"},
        {"a bad escape stays as it stands", "=?ISO-8859-1?Q?a=ZZb=4?= next", "a=ZZb=4 next"},
        {"NUL bytes go", "=?ISO-8859-1?Q?a=00b?=", "ab"},
        {"words of the later kinds before an ISO word",
         "=?WINDOWS-1252?Q?w?= =?KOI8-U?Q?k?= =?ISO-8859-2?Q?i?=", "wki"},
        {"decoded text is not decoded again",
         "=?ISO-8859-1?Q?=3D=3FISO-8859-1=3FQ=3Fx=3F=3D?=", "=?ISO-8859-1?Q?x?="},
        {"ISO-2022-JP becomes Shift_JIS", "=?ISO-2022-JP?B?GyRCJEYkOSRIGyhC?=", "\x82\xC4\x82\xB7\x82\xC6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DecodeHeader(c.text), c.decoded) << c.name;
}

TEST(EncodeHeader, Table) {
    struct Case {
        const char* name;
        std::string text;
        char letter;
        TTransfer transfer;
        std::string charset, encoded;
    };
    // Words with 8-bit characters that follow one another are encoded as one stretch, with the
    // blank between them inside it as "_"; plain words around it stay readable. A pasted word in
    // the target charset has its "=" and "?" escaped, because a reader would otherwise decode it
    // and lose what was typed.
    const Case cases[] = {
        {"ASCII stays", "Hello, world", 'Q', TTransfer::bit8, "ISO-8859-1", "Hello, world"},
        {"one word", "Caf\xE9 au lait", 'Q', TTransfer::bit8, "ISO-8859-1",
         "=?ISO-8859-1?Q?Caf=E9?= au lait"},
        {"neighbouring words form one stretch", "un caf\xE9 cr\xE8me", 'Q', TTransfer::bit8, "ISO-8859-1",
         "un =?ISO-8859-1?Q?caf=E9_cr=E8me?="},
        {"Q escapes ? = _ and tabs", "\xE9?=_\t\xE9", 'q', TTransfer::bit8, "ISO-8859-1",
         "=?ISO-8859-1?q?=E9=3F=3D=5F=09=E9?="},
        {"a tab before a plain word ends the stretch", "\xE9\tx", 'Q', TTransfer::bit8, "ISO-8859-1",
         "=?ISO-8859-1?Q?=E9?=\tx"},
        {"B", "caf\xE9", 'B', TTransfer::bit8, "UTF-8", "=?UTF-8?B?Y2Fm6Q==?="},
        {"letter 8 leaves the bytes", "caf\xE9", '8', TTransfer::bit8, "ISO-8859-1", "caf\xE9"},
        {"a pasted encoded word gets its = encoded", "see =?ISO-8859-1?Q?x?= here", 'Q', TTransfer::bit8,
         "ISO-8859-1", "see =?ISO-8859-1?Q?=3D=3FISO-8859-1=3FQ=3Fx=3F=3D?= here"},
        {"a pasted word in another charset passes", "see =?UTF-8?Q?x?= here", 'Q', TTransfer::bit8,
         "ISO-8859-1", "see =?UTF-8?Q?x?= here"},
        {"ISO-2022-JP", "\x82\xC4\x82\xB7\x82\xC6", 'B', TTransfer::iso2022jp, "ISO-2022-JP",
         "=?ISO-2022-JP?B?GyRCJEYkOSRIGyhC?="},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EncodeHeader(c.text, "", c.letter, c.transfer, c.charset), c.encoded) << c.name;
}

// Every encoded word of a header value, "=?" to "?=".
std::vector<std::string> EncodedWords(const std::string& value) {
    std::vector<std::string> words;
    // Meant for the output of EncodeHeader: each "=?" is taken as the start of a complete word.
    for (std::size_t at = value.find("=?"); at != std::string::npos; at = value.find("=?", at + 2)) {
        // Finds the "?" before the data, past charset and letter. In "=?UTF-8?Q?x?=" the marks are
        // at 7 and 9, so the end is sought from 10. Searching earlier would go wrong on data that
        // begins with an escape, since "?Q?=E9" already contains "?=".
        const std::size_t q = value.find('?', value.find('?', at + 2) + 2);
        const std::size_t end = value.find("?=", q + 1);
        words.push_back(value.substr(at, end + 2 - at));
        // The loop step adds 2, which continues the search just behind this word's "?=".
        at = end;
    }
    return words;
}

TEST(EncodeHeader, LongTextsSplitIntoWordsOfAtMost75Characters) {
    std::string subject = "Re:";
    // The literal is split because a hex escape swallows every hex digit after it, and "e" is one.
    // A round adds 13 bytes, so the subject has 3 + 12 * 13 = 159, too many for one word of 75
    // characters.
    for (int i = 0; i < 12; ++i)
        subject += " Gr\xFC\xDF"
                   "e \xE0 K\xF6ln";
    for (const char letter : {'Q', 'B'}) {
        const std::string encoded = EncodeHeader(subject, "", letter, TTransfer::bit8, "ISO-8859-1");
        const std::vector<std::string> words = EncodedWords(encoded);
        ASSERT_GT(words.size(), 1u) << encoded;
        for (const std::string& w : words)
            EXPECT_LE(w.size(), 75u) << w;
        // Split words continue on lines that begin with a space.
        EXPECT_NE(encoded.find("?=\r\n =?"), std::string::npos) << encoded;
        // The line breaks put between the split words have to disappear again, while the blanks of
        // the subject itself must survive.
        EXPECT_EQ(DecodeHeader(encoded), subject);
    }
}

TEST(EncodeHeader, DecodeHeaderReadsItBack) {
    // The fixed seed gives the same 300 texts on each run, so a failure can be repeated.
    std::mt19937 rng(5);
    // Chosen to collide with the encoding's own syntax: a ready-made word, its separate marks, and
    // blanks that can pile up.
    const char* pieces[] = {
        "plain", " ", "\t", "caf\xE9", "=?ISO-8859-1?Q?x?=", "?", "_", "=", "\xFF\xFE", "a-b"};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Draws 0 to 29 pieces, so the empty text can occur too.
        for (int n = static_cast<int>(rng() % 30); n > 0; --n)
            text += pieces[rng() % std::size(pieces)];
        for (const char letter : {'Q', 'B'}) {
            const std::string encoded = EncodeHeader(text, "", letter, TTransfer::bit8, "ISO-8859-1");
            EXPECT_EQ(DecodeHeader(encoded), text) << letter << ": " << encoded;
            for (const std::string& w : EncodedWords(encoded))
                EXPECT_LE(w.size(), 75u);
        }
    }
}

TEST(EncodeAddressItem, NamesAreQuotedOrEncoded) {
    struct Case {
        std::string name, address;
        char letter;
        // Matters where the name is empty: true puts the address in its place, false writes the
        // bare address.
        bool useAddress;
        std::string encoded;
    };
    // Quoted names get a backslash before quotes and backslashes. An encoded name stands without
    // quotes, so its comma is written "=2C"; a bare one would read as the separator between two
    // addresses. With letter 8 the name goes out raw and unquoted.
    const Case cases[] = {
        {"", "a@x.org", 'Q', false, "a@x.org"},
        {"", "a@x.org", 'Q', true, "\"a@x.org\" <a@x.org>"},
        {"Ann Lee", "a@x.org", 'Q', false, "\"Ann Lee\" <a@x.org>"},
        {"Lee, \"Ann\" \\", "a@x.org", 'Q', false, "\"Lee, \\\"Ann\\\" \\\\\" <a@x.org>"},
        {"J\xF6rg", "j@x.de", 'Q', false, "=?ISO-8859-1?Q?J=F6rg?= <j@x.de>"},
        {"M\xFCller, J\xF6rg", "j@x.de", 'Q', false, "=?ISO-8859-1?Q?M=FCller=2C_J=F6rg?= <j@x.de>"},
        {"J\xF6rg", "j@x.de", '8', false, "J\xF6rg <j@x.de>"},
    };
    for (const Case& c : cases) {
        // The constructor takes the address first, the reverse of the order in Case.
        TIdEMailAddressItem item(c.address, c.name);
        EXPECT_EQ(EncodeAddressItem(item, c.letter, TTransfer::bit8, "ISO-8859-1", c.useAddress), c.encoded)
            << c.encoded;
    }
    TIdEMailAddressList list;
    EXPECT_EQ(EncodeAddress(list, 'Q', TTransfer::bit8, "ISO-8859-1", true), "");
    list.SetEMailAddresses("Ann <a@x.org>, b@x.org");
    EXPECT_EQ(EncodeAddress(list, 'Q', TTransfer::bit8, "ISO-8859-1", true),
              "\"Ann\" <a@x.org>, \"b@x.org\" <b@x.org>");
    // After encoding with useAddress set, the entry that was given without a name carries its
    // address as its name.
    EXPECT_EQ(list[1].Name, "b@x.org");
}

} // namespace
} // namespace zora
