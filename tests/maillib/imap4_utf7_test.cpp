// Mailbox names in modified UTF-7, to and from the UTF-8 of folder paths.

#include "maillib/imap4_utf7.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(ModifiedUTF7, RoundTripsRealNames) {
    struct Case {
        std::string name; // UTF-8
        std::string encoded;
    };
    // ü is U+00FC, 16 bits that two zero bits fill up to 18, hence the three base64 digits 0, 15
    // and 48, or APw. A comma replaces the slash of plain base64, as in &U,BTFw-. The tab is
    // encoded as well, since only printable ASCII stands for itself.
    const Case cases[] = {
        {"INBOX", "INBOX"},
        {"Entwürfe", "Entw&APw-rfe"},
        {"Входящие", "&BBIERQQ+BDQETwRJBDgENQ-"},
        {"~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
        {"Tom & Jerry", "Tom &- Jerry"},
        {"&", "&-"},
        {"a&b&", "a&-b&-"},
        // Beyond the 16-bit plane: a surrogate pair.
        {"Mail 😀", "Mail &2D3eAA-"},
        {"tab\there", "tab&AAk-here"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TIdMUTF7::Encode(c.name), c.encoded);
        EXPECT_EQ(TIdMUTF7::Decode(c.encoded), c.name);
        EXPECT_EQ(DecodeMailboxName(EncodeMailboxName(c.name)), c.name);
    }
    // Names that differ only beyond Latin-1 stay apart.
    EXPECT_NE(TIdMUTF7::Encode("Входящие"), TIdMUTF7::Encode("Исходящие"));
}

TEST(ModifiedUTF7, RefusesWhatIsNoModifiedUTF7AndTheWrappersKeepIt) {
    struct Case {
        std::string text;
        std::string error;
    };
    // APx holds the 16 bits of ü but leaves 01 in the two fill bits, which must be zero. APw1 has
    // one character too many, leaving 8 bits over. 2D0 is D83D, the first half of a surrogate pair
    // without its second.
    const Case cases[] = {
        {"&AGE-", "US-ASCII char #97 in UTF7 sequence."},
        {"&ACY-", "US-ASCII char #38 in UTF7 sequence."},
        {"Entw&APw", "Missing unescape in UTF7 sequence."},
        {"Entw\xC3\xBC"
         "rfe",
         "Illegal char #195 in UTF7 sequence."},
        {"\xC4", "Illegal char #196 in UTF7 sequence."},
        {"&AP*-", "Illegal char #42 in UTF7 sequence."},
        {"&APx-", "Illegal bit boundaries in UTF7 sequence."},
        {"&APw1-", "Illegal bit shifting in MUTF7 string"},
        {"&2D0-", "Illegal surrogate in UTF7 sequence."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            TIdMUTF7::Decode(c.text);
            ADD_FAILURE() << "no exception";
        } catch (const EmUTF7Decode& e) {
            EXPECT_EQ(e.what(), c.error);
        }
        // Where Decode throws, the wrapper hands the name back unchanged, so a malformed name
        // still has a usable form.
        EXPECT_EQ(DecodeMailboxName(c.text), c.text);
    }
    const std::string notUtf8 = "Entw\xFC"
                                "rfe";
    // A lone FC byte is ü in Latin-1 but not valid UTF-8.
    EXPECT_THROW(TIdMUTF7::Encode(notUtf8), EmUTF7Error);
    EXPECT_EQ(EncodeMailboxName(notUtf8), notUtf8);
}

} // namespace
} // namespace zora
