/*
 * Checks the BinHex decoder, encoder and CRC against hand-built streams, stored files and an
 * external tool. Helpers build the binary stream of a file with its CRCs, turn it into BinHex
 * characters, and work out at which character a given byte is complete. Tests damage the stream
 * before it becomes text and so know both the expected output and the error offset. A wrong CRC, a
 * stray character or a short text is reported through the error position, while a missing colon
 * raises EIdMissingColon from DecodeEnd.
 */
#include "maillib/coders/alphabet.h"
#include "maillib/coders/binhex.h"
#include "maillib/mail_errors.h"
#include "tests/maillib/coders/coder_test_util.h"
#include "tests/support/paths.h"
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::DecodeCase;
using test::kValid;

// Reads in binary so that line ends and NUL bytes arrive unchanged. A file that cannot be opened
// gives an empty string, which then shows as a failed case.
std::string Fixture(const std::string& name) {
    std::ifstream in(test::SourceDir() + "/tests/data/maillib/binhex/" + name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Puts the high byte first whatever the byte order of the machine: 5 becomes 00 00 00 05.
std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}
std::string Be16(std::uint16_t v) {
    return {static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The binary stream of a file: header, data fork, resource fork, each with its CRC.
struct Forks {
    std::string data, resource;
    // Held apart from the strings so that a test can declare a length its data does not have, such
    // as 0xFFFFFFFF for "tiny!".
    std::uint32_t dataLength, resourceLength;
};
std::string Stream(const Forks& f) {
    // The header is the name length 3 and the name, a zero byte, eight characters of type and
    // creator, two flag bytes and the two fork lengths. The zero bytes are built by count because
    // a NUL would end a plain literal.
    std::string header = std::string(1, '\3') + "a.b" + std::string(1, '\0') + "TEXTMACA" +
                         std::string(2, '\0') + Be32(f.dataLength) + Be32(f.resourceLength);
    return header + Be16(BinHexCrc(header)) + f.data + Be16(BinHexCrc(f.data)) + f.resource +
           Be16(BinHexCrc(f.resource));
}
std::string FileStream(std::string data, std::string resource = {}) {
    // The sizes are taken before the strings are moved from, since a moved-from string has no
    // dependable size.
    const auto d = static_cast<std::uint32_t>(data.size()), r = static_cast<std::uint32_t>(resource.size());
    return Stream({std::move(data), std::move(resource), d, r});
}
// Comes to 25, the offset of the first data byte. It has to follow any change to the name or
// fields that Stream writes, because the tests use it to hit single bytes.
constexpr std::size_t kHeaderSize = 1 + 3 + 1 + 8 + 2 + 8 + 2;

// The text between the colons, without line breaks; 0x90 bytes already stand
// as the run encoding wants them.
std::string Text(const std::string& stream) {
    std::string padded = stream;
    // Adds 0 to 2 zero bytes to fill the last group; the outer % 3 turns 3 into 0 for a size that
    // already fits. FileStream("hello") has 25 + 5 + 2 + 0 + 2 = 34 bytes, gets 2 more and becomes
    // 48 characters.
    padded.append((3 - padded.size() % 3) % 3, '\0');
    std::string text;
    for (std::size_t i = 0; i < padded.size(); i += 3) {
        char group[4];
        EncodeGroup(kBinHexAlphabet, reinterpret_cast<const unsigned char*>(padded.data() + i), group);
        text.append(group, 4);
    }
    return text;
}
// Where, in ":" + Text(stream), the character that completes byte b stands.
std::size_t CharOfByte(std::size_t b) {
    // Three bytes take four characters, and byte 0, 1 or 2 of a group is complete at its character
    // 1, 2 or 3. The leading 1 skips the colon. Byte 31 gives 1 + 40 + 1 + 1 = 43.
    return 1 + 4 * (b / 3) + b % 3 + 1;
}

TEST(BinHexDecoder, Table) {
    std::string badCrc = FileStream("hello");
    // Flips a bit in the first CRC byte after the five data bytes. The error is expected at the
    // second one, byte 31, where the CRC is complete.
    badCrc[kHeaderSize + 5] ^= 1;
    std::string badHeaderCrc = FileStream("hello");
    badHeaderCrc[kHeaderSize - 1] ^= 1;
    // Damage costs the caller no data: after a bad CRC, a stray character or a leading run marker
    // the fork still comes out. In the run case b 90 04 stands for four b in all, the first
    // included, and the CRC is that of the expanded data. A text that ends too early reports the
    // input length, here 36 characters plus two colons, 38.
    const DecodeCase cases[] = {
        {"a real file, made by another BinHex tool", Fixture("hello.hqx"), Fixture("hello.txt")},
        {"a real file with runs", Fixture("runs.hqx"),
         std::string(700, '\0') + std::string(300, '\x90') +
             [] {
                 std::string s;
                 for (int k = 0; k < 3; ++k)
                     for (int i = 0; i < 256; ++i)
                         s += static_cast<char>(i);
                 return s;
             }()},
        {"a real file of random bytes", Fixture("rnd.hqx"), Fixture("rnd.bin")},
        {"line breaks and blanks in the text",
         "junk\r\n:" + Text(FileStream("hello")).insert(10, "\r\n \t") + ":", "hello"},
        {"text after the closing colon is ignored", ":" + Text(FileStream("hello")) + ":" + "!!!!", "hello"},
        {"a run repeats the byte before it",
         ":" + Text(FileStream("abbbbc").replace(kHeaderSize + 1, 4, "b\x90\x04")) + ":", "abbbbc"},
        {"the resource fork when there is no data fork", ":" + Text(FileStream("", "resource")) + ":",
         "resource"},
        {"a data CRC that does not match", ":" + Text(badCrc) + ":", "hello", CharOfByte(kHeaderSize + 6)},
        {"a header CRC that does not match", ":" + Text(badHeaderCrc) + ":", "hello",
         CharOfByte(kHeaderSize - 1)},
        {"a character outside the alphabet", ":" + Text(FileStream("hello")).insert(8, "~") + ":", "hello",
         9},
        // Cut at a multiple of 3 bytes, so that no padding joins the data.
        {"a text shorter than its data length",
         ":" + Text(FileStream("hello").substr(0, kHeaderSize + 2)) + ":", "he",
         Text(FileStream("hello").substr(0, kHeaderSize + 2)).size() + 2},
        {"a huge data length costs no more than the text holds",
         ":" + Text(Stream({"tiny!", "", 0xFFFFFFFFu, 0}).substr(0, kHeaderSize + 5)) + ":", "tiny!",
         Text(Stream({"tiny!", "", 0xFFFFFFFFu, 0}).substr(0, kHeaderSize + 5)).size() + 2},
        {"a run before any byte", ":" + Text("\x90\x05" + FileStream("ok")) + ":", "ok", CharOfByte(1)},
    };
    TIdDecoderBinHex4 decoder;
    for (const DecodeCase& c : cases)
        EXPECT_DECODES(decoder, c);
}

TEST(BinHexDecoder, MissingColonsRaiseWholeAndByteByByte) {
    struct Case {
        std::string input;
        const char* message;
    };
    const Case cases[] = {
        {"(This file must be converted with BinHex 4.0)\r\nno colon at all",
         "Block passed to TIdDecoderBinHex4.Decode is missing a starting colon :"},
        {"", "Block passed to TIdDecoderBinHex4.Decode is missing a starting colon :"},
        {":" + Text(FileStream("hello")),
         "Block passed to TIdDecoderBinHex4.Decode is missing a terminating colon :"},
    };
    TIdDecoderBinHex4 decoder;
    for (const Case& c : cases) {
        for (const std::size_t piece : {std::size_t{0}, std::size_t{1}}) {
            std::string out;
            StringSink sink(out);
            decoder.DecodeBegin(sink);
            // Piece 0 makes one pass over the whole input. Empty input makes none, so there
            // DecodeEnd alone must notice the missing colon.
            for (std::size_t i = 0; i < c.input.size(); i += piece == 0 ? c.input.size() : piece)
                decoder.Decode(std::string_view(c.input).substr(i, piece == 0 ? std::string::npos : piece));
            // Only DecodeEnd stands inside the try: an exception from Decode would escape and fail
            // the test.
            try {
                decoder.DecodeEnd();
                ADD_FAILURE() << "no error for " << c.input;
            } catch (const EIdMissingColon& e) {
                EXPECT_STREQ(e.what(), c.message);
            }
        }
    }
    // What came before the missing end is kept.
    EXPECT_THROW(decoder.DecodeString(":" + Text(FileStream("hello"))), EIdMissingColon);
}

TEST(BinHexCrc, IsTheStandardCrcOfBinHex) {
    // Python's binascii.crc_hqx gives these; the CRC of "Hello, BinHex" is 0x2DA8.
    EXPECT_EQ(BinHexCrc("Hello, BinHex"), 0x2DA8);
    // A CRC of 0 for no bytes shows that the register starts at 0.
    EXPECT_EQ(BinHexCrc(""), 0);
    EXPECT_EQ(BinHexCrc("123456789"), 0x31C3);
}

TEST(BinHexEncoder, WritesTheBannerAnd64CharacterLines) {
    std::string out;
    StringSink sink(out);
    TIdEncoderBinHex4::EncodeFile("report.txt", std::string(300, '\x90') + "end", sink);
    // rfind with position 0 looks only at the start of the text, so this tests for a prefix.
    ASSERT_EQ(out.rfind("(This file must be converted with BinHex 4.0)\r\n:", 0), 0u);
    // Starts after the banner line, so the opening colon counts among the 64 characters of the
    // first line.
    std::size_t start = out.find("\r\n") + 2;
    while (start < out.size()) {
        const std::size_t end = out.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const std::size_t length = end - start;
        // True while more text follows this line; only the last line may be shorter.
        if (end + 2 < out.size()) {
            EXPECT_EQ(length, 64u);
        } else {
            EXPECT_LE(length, 64u);
        }
        start = end + 2;
    }
    TIdDecoderBinHex4 decoder;
    EXPECT_EQ(test::DecodeByteByByte(decoder, out),
              (test::DecodeResult{std::string(300, '\x90') + "end", kValid}));
}

TEST(BinHexEncoder, AnotherBinHexToolReadsOurFiles) {
    // macutils' hexbin checks every CRC: the standard CRC passes, the one
    // without the two zero bytes fed in would not.
    test::TempDir dir;
    // 0x90 marks a run, so a long row of data bytes with that value checks that the encoder keeps
    // data and marker apart.
    std::string data = Fixture("rnd.bin") + std::string(200, '\x90');
    std::string out;
    StringSink sink(out);
    TIdEncoderBinHex4::EncodeFile("sample.bin", data, sink);
    dir.write("sample.hqx", out);
    // The tool is run inside the temporary directory because its output file is read from there.
    // The name sample.bin.data starts with the name given to EncodeFile, not with that of the .hqx
    // file.
    const std::string command = "cd '" + dir.path() + "' && hexbin -d sample.hqx 2>&1";
    // Needs hexbin on the path; without it the shell returns an error and the test fails rather
    // than being skipped.
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(dir.read("sample.bin.data"), data);
}

} // namespace
} // namespace zora
