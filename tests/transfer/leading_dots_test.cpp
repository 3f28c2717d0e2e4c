// A retrieved message, stuffed again, reaches the message reader line for
// line as the server sent it, however many dots its lines begin with.
#include "core/file_helpers.h"
#include "maillib/line_io_stream.h"
#include "maillib/message.h"
#include "maillib/message_decoders.h"
#include "tests/support/paths.h"
#include "tests/transfer/retrieved_mail.h"
#include "transfer/leading_dots.h"

#include <filesystem>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(StuffLeadingDots, StuffsEveryLineThatBeginsWithADot) {
    const struct {
        std::string raw, stuffed;
        bool changed;
    } cases[] = {
        {"", "", false},
        {"a\r\nb\r\n", "a\r\nb\r\n", false},
        {"a.b\r\n x\r\n", "a.b\r\n x\r\n", false},
        {".\r\n", "..\r\n", true},
        {"a\r\n.\r\nb\r\n", "a\r\n..\r\nb\r\n", true},
        // A line the sender began with two dots keeps both.
        {"..\r\n", "...\r\n", true},
        {"..x\r\n...\r\n", "...x\r\n....\r\n", true},
        {".x\r\n", "..x\r\n", true},
        // A bare LF starts a line for the reader too.
        {"a\n.b\r\n", "a\n..b\r\n", true},
        // The last line is stuffed also when no line end follows it.
        {"a\r\n.", "a\r\n..", true},
    };
    for (const auto& c : cases) {
        std::string raw = c.raw;
        EXPECT_EQ(StuffLeadingDots(raw), c.changed) << c.raw;
        EXPECT_EQ(raw, c.stuffed) << c.raw;
    }
}

// The first count lines the reader returns for a stuffed text; an end line
// among them sets endSeen.
std::vector<std::string> ReadBack(const std::string& stuffed, std::size_t count, bool& endSeen) {
    std::istringstream in(stuffed);
    TIdIOHandlerStream source(&in, nullptr);
    std::vector<std::string> lines;
    endSeen = false;
    while (lines.size() < count && !endSeen)
        lines.push_back(ReadMessageLine(source, endSeen));
    return lines;
}

TEST(StuffLeadingDots, CorpusMessagesReachTheReaderUnchanged) {
    std::size_t files = 0, dotted = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::CorporaDir() + "/mime")) {
        if (!entry.is_regular_file()) continue;
        const std::string text = ReadFileToString(entry.path().string());
        const std::vector<std::string> lines = test::RetrievedLines(text);
        std::string raw = test::Retrieved(text);
        if (StuffLeadingDots(raw)) ++dotted;
        bool endSeen = false;
        EXPECT_EQ(ReadBack(raw, lines.size(), endSeen), lines) << entry.path();
        EXPECT_FALSE(endSeen) << entry.path();
        ++files;
    }
    ASSERT_GT(files, 70u) << "corpus missing under " << test::CorporaDir();
    EXPECT_GT(dotted, 0u) << "no corpus file has a line beginning with a dot";
}

TEST(StuffLeadingDots, BodyLinesOfDotsSurviveTheParser) {
    std::string raw = "From: a@example.org\r\nSubject: dots\r\n\r\n.\r\n..\r\n.x\r\nend\r\n";
    StuffLeadingDots(raw);
    std::istringstream in(raw);
    TIdMessage message;
    message.LoadFromStream(in);
    const std::vector<std::string> body(message.Body.begin(), message.Body.end());
    EXPECT_EQ(body, (std::vector<std::string>{".", "..", ".x", "end"}));
}

} // namespace
} // namespace zora
