/*
 * Checks how the I/O handlers cut incoming bytes into lines, capture dot-terminated blocks, buffer
 * output and copy streams. Socket tests go through Wire, which opens a handler on a scripted
 * Dialogue; stream tests put a TIdIOHandlerStream on standard streams. Unread bytes stay in the
 * handler's input buffer between calls, so the order of reads within a test matters, and some
 * tests read one line more to show that nothing too much was consumed. For output, an entry in
 * Dialogue's Sends is one send, which tells buffered writes from separate ones.
 */
#include "maillib/line_io.h"
#include "maillib/line_io_stream.h"
#include "maillib/socket_handler.h"
#include "tests/support/scripted_transport.h"
#include "tests/support/temp_dir.h"

#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::Dialogue;

// A socket handler reading what a scripted server sends, handed over whole
// or at most chunk bytes per read.
struct Wire {
    // Declared ahead of io, which gets its transport from this object's factory: members are
    // destroyed in reverse order, so dialogue outlives io.
    Dialogue dialogue;
    TIdIOHandlerStack io;
    explicit Wire(std::vector<std::string> script, std::size_t chunk = SIZE_MAX)
        : dialogue(std::move(script)) {
        dialogue.MaxChunk = chunk;
        // The factory has to be in place before Open, so that the handler talks to the script and
        // not to a real host.
        io.SetTransportFactory(dialogue.Factory());
        io.Host = "mail.test";
        io.Port = 110;
        io.Open();
    }
    // Takes exact bytes instead of script lines, for input with bare line feeds, unfinished lines
    // or other terminators. Without a CLOSE step, reading past the bytes ends in a timeout.
    static std::unique_ptr<Wire> Raw(const std::string& bytes, std::size_t chunk) {
        auto wire = std::make_unique<Wire>(std::vector<std::string>{}, chunk);
        wire->dialogue.AddServerBytes(bytes);
        return wire;
    }
};

// One byte per read puts CR and LF into different reads, so a terminator has to be found across
// them.
constexpr std::size_t Chunks[] = {SIZE_MAX, 1};

struct Line {
    std::string text;
    // True when the text is a piece cut off at the limit and more of the same line follows.
    bool split;
};

struct ReadLnCase {
    const char* name;
    std::string input;
    // -1 takes the handler's own limit, 16384 in these cases.
    int maxLength;
    std::vector<Line> lines;
};

// The 20000 characters come as 16384 and 3616, with only the first piece marked as split. A line
// of exactly 16384 must not be marked, even when its CR LF has not arrived yet, and must not leave
// an empty line before "next". A CR is dropped only directly before the LF.
TEST(ReadLn, LinesAreCutAsTheTerminatorAndLimitSay) {
    const std::string long20000(20000, 'a');
    const std::string exact(16384, 'b');
    const ReadLnCase cases[] = {
        {"CR LF and bare LF both end a line",
         "one\r\ntwo\nthree\r\n",
         -1,
         {{"one", false}, {"two", false}, {"three", false}}},
        {"a bare CR does not end a line", "a\rb\r\n", -1, {{"a\rb", false}}},
        {"an empty line", "\r\nx\r\n", -1, {{"", false}, {"x", false}}},
        {"a long line arrives in two pieces",
         long20000 + "\r\n",
         -1,
         {{std::string(16384, 'a'), true}, {std::string(3616, 'a'), false}}},
        {"a line of exactly the limit stays whole",
         exact + "\r\n" + "next\r\n",
         -1,
         {{exact, false}, {"next", false}}},
        {"a small limit", "abcdefgh\r\n", 3, {{"abc", true}, {"def", true}, {"gh", false}}},
    };
    for (const ReadLnCase& c : cases) {
        for (const std::size_t chunk : Chunks) {
            SCOPED_TRACE(std::string(c.name) + (chunk == 1 ? ", byte by byte" : ", whole"));
            auto wire = Wire::Raw(c.input, chunk);
            for (const Line& expected : c.lines) {
                EXPECT_EQ(wire->io.ReadLn("\n", IdTimeoutDefault, c.maxLength), expected.text);
                // Tells about the latest ReadLn, so it is asked before the next one.
                EXPECT_EQ(wire->io.ReadLnWasSplit(), expected.split);
            }
            EXPECT_EQ(wire->io.InputBuffer().Size(), 0u);
        }
    }
}

TEST(ReadLn, OtherTerminators) {
    for (const std::size_t chunk : Chunks) {
        auto wire = Wire::Raw("a|b\r\n.\r\nc|", chunk);
        EXPECT_EQ(wire->io.ReadLn("|"), "a");
        // The terminator is five bytes long here and is matched as a whole, so the CR LF that
        // begins it is not taken for a line end.
        EXPECT_EQ(wire->io.ReadLn("\r\n.\r\n"), "b");
        EXPECT_EQ(wire->io.ReadLn("|"), "c");
    }
}

TEST(ReadLn, MaxLineExceptionRefusesALongLine) {
    auto wire = Wire::Raw(std::string(20000, 'x') + "\r\n", SIZE_MAX);
    wire->io.MaxLineAction = maException;
    try {
        wire->io.ReadLn();
        FAIL() << "no exception";
    } catch (const EIdReadLnMaxLineLengthExceeded& e) {
        EXPECT_STREQ(e.what(), "Max line length exceeded.");
    }
    bool wasSplit = false;
    // The refused line is still in the buffer, so it can be read after the exception. ReadLnSplit
    // cuts at the limit in spite of maException and leaves that setting as it was.
    EXPECT_EQ(wire->io.ReadLnSplit(wasSplit), std::string(16384, 'x'));
    EXPECT_TRUE(wasSplit);
    EXPECT_EQ(wire->io.MaxLineAction, maException);
}

TEST(ReadLn, ATimeOutIsAnErrorNotAnEmptyLine) {
    Wire wire({"S: partial line follows"});
    wire.dialogue.AddServerBytes("no end");
    EXPECT_EQ(wire.io.ReadLn(), "partial line follows");
    // The script has no more to send but the connection is open, so this is a timeout and not a
    // closed connection.
    EXPECT_THROW(wire.io.ReadLn(), EIdReadTimeout);
    EXPECT_TRUE(wire.io.ReadLnTimedOut());
    // The unfinished line is still there for a later read.
    EXPECT_EQ(wire.io.InputBuffer().View(), "no end");
}

// Both endings raise the same exception type and differ in the message alone: one for a close
// between lines, one for a close with part of a line received. That is why the texts are compared.
TEST(ReadLn, TheEndOfTheConnection) {
    {
        Wire wire({"S: last", "CLOSE"});
        EXPECT_EQ(wire.io.ReadLn(), "last");
        try {
            wire.io.ReadLn();
            FAIL() << "no exception";
        } catch (const EIdConnClosedGracefully& e) {
            EXPECT_STREQ(e.what(), "Connection Closed Gracefully.");
        }
        EXPECT_FALSE(wire.io.Opened());
    }
    for (const std::size_t chunk : Chunks) {
        auto wire = Wire::Raw("line\r\ncut off in the mid", chunk);
        wire->dialogue.AddStep("CLOSE");
        EXPECT_EQ(wire->io.ReadLn(), "line");
        try {
            wire->io.ReadLn();
            FAIL() << "no exception";
        } catch (const EIdConnClosedGracefully& e) {
            EXPECT_STREQ(e.what(), "Connection closed in the middle of a line.");
        }
    }
}

// One leading dot is removed, whatever follows it. A line of just a dot comes back as it is, with
// the end flag set.
TEST(ReadLnRFC, UnstuffsDotsAndSeesTheEnd) {
    struct Case {
        std::string line, expected;
        bool end;
    };
    const Case cases[] = {
        {"..", ".", false}, {".x", "x", false}, {"..x", ".x", false}, {"x.", "x.", false}, {".", ".", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto wire = Wire::Raw(c.line + "\r\n", SIZE_MAX);
        // Starts as the opposite of what is expected, so a call that left the flag alone would
        // fail.
        bool end = !c.end;
        EXPECT_EQ(wire->io.ReadLnRFC(end), c.expected);
        EXPECT_EQ(end, c.end);
    }
}

TEST(ReadLnWait, SkipsBlankLinesAndTrims) {
    auto wire = Wire::Raw("\r\n  \r\n\t+OK ready \r\n\r\n\r\n", SIZE_MAX);
    EXPECT_EQ(wire->io.ReadLnWait(), "+OK ready");
    // Two blank lines are left. The argument limits how many are skipped, so the call returns an
    // empty string after them instead of waiting for more.
    EXPECT_EQ(wire->io.ReadLnWait(2), "");
}

// Only a doubled dot is shortened: ".kept" stays whole, where ReadLnRFC would drop its dot, and
// "..." becomes "..". The delimiter is neither stored nor counted, and the line behind it stays
// unread. The stream form ends each line with CR LF, whatever the list form leaves out.
TEST(Capture, UnstuffsDoubleDotsAndStopsAtTheDelimiter) {
    const std::string wire = "line\r\n..dotted\r\n.kept\r\n\r\n...\r\n.\r\nafter\r\n";
    for (const std::size_t chunk : Chunks) {
        auto list = Wire::Raw(wire, chunk);
        StringList lines;
        int count = 0;
        list->io.Capture(lines, count);
        EXPECT_EQ(lines.Lines(), (std::vector<std::string>{"line", ".dotted", ".kept", "", ".."}));
        EXPECT_EQ(count, 5);
        EXPECT_EQ(list->io.ReadLn(), "after");

        auto stream = Wire::Raw(wire, chunk);
        std::ostringstream out;
        stream->io.Capture(out);
        EXPECT_EQ(out.str(), "line\r\n.dotted\r\n.kept\r\n\r\n..\r\n");
    }
    auto plain = Wire::Raw("..x\r\n.\r\n", SIZE_MAX);
    StringList lines;
    // The false turns the shortening of dots off, while the single dot still ends the capture.
    plain->io.Capture(lines, ".", false);
    EXPECT_EQ(lines.Lines(), std::vector<std::string>{"..x"});
}

TEST(Capture, CompactLinesKeepEveryLineAsSent) {
    // Empty and one-character lines by the thousand, lines longer than a
    // block, and a line of each length around the block's room.
    std::vector<std::string> sent;
    for (int i = 0; i < 20000; ++i)
        sent.push_back(i % 3 == 0 ? "" : std::to_string(i % 10));
    // 3 MiB, far beyond the 16384 at which ReadLn splits, so its pieces have to be joined again.
    sent.push_back(std::string(3 << 20, 'b'));
    sent.push_back("after the long one");
    for (std::size_t n = 4090; n < 4100; ++n)
        sent.push_back(std::string(n, 'c'));
    sent.push_back(".dot");
    std::string wire;
    // Stuffs the dot as a sending server does; unstuffed, ".dot" must come back with a single one.
    for (const std::string& line : sent)
        wire += (line.starts_with('.') ? "." : "") + line + "\r\n";
    wire += ".\r\nnext\r\n";
    for (const std::size_t chunk : {SIZE_MAX, std::size_t{4096}}) {
        SCOPED_TRACE(chunk);
        auto source = Wire::Raw(wire, chunk);
        CapturedLines lines;
        source->io.Capture(lines);
        EXPECT_EQ(lines.Count(), sent.size());
        EXPECT_TRUE(std::vector<std::string>(lines.begin(), lines.end()) == sent);
        EXPECT_EQ(source->io.ReadLn(), "next");
    }
    CapturedLines none;
    EXPECT_TRUE(none.Empty());
    EXPECT_TRUE(none.begin() == none.end());
}

TEST(Capture, CompactLinesTakeLittleMoreThanTheirBytes) {
    // Lines of one character, and lines that keep just missing a block's
    // room: neither may cost much more than the bytes sent.
    for (const std::size_t length : {std::size_t{1}, std::size_t{3000}, std::size_t{700000}}) {
        SCOPED_TRACE(length);
        CapturedLines lines;
        std::size_t bytes = 0;
        // i % 2 makes the length alternate between two values. At length 1 a line averages 3.5
        // bytes with its CR LF, which makes about 7 million lines.
        for (std::size_t i = 0; bytes < (std::size_t{24} << 20); ++i) {
            const std::string line(length + i % 2, 'x');
            lines.Add(line);
            bytes += line.size() + 2; // as on the wire, CR LF
        }
        // An eighth plus 1 MiB allows about 28 MiB for 24 MiB of lines. For the shortest lines
        // that is less than half a byte each beyond text and CR LF, so a separate string or
        // pointer per line would not fit.
        EXPECT_LT(lines.HeldBytes(), bytes + bytes / 8 + (std::size_t{1} << 20));
    }
    CapturedLines lines;
    // An entry is one line, so text with a line feed inside is refused.
    EXPECT_THROW(lines.Add("two\nlines"), std::invalid_argument);
}

TEST(Capture, KeepsALongLineWhole) {
    // A line past MaxLineLength is read in pieces; a capture must not break
    // the stored message there.
    const std::string body(40000, 'q');
    // 40000 characters exceed the limit twice over: 16384, 16384 and 7232. A line end written
    // after each piece would show up in the output.
    auto stream = Wire::Raw(body + "\r\nend\r\n.\r\n", 1000);
    std::ostringstream out;
    stream->io.Capture(out);
    EXPECT_EQ(out.str(), body + "\r\nend\r\n");
}

TEST(Capture, LimitsWhatAHostileServerCanMakeItHold) {
    {
        auto wire = Wire::Raw("1\r\n2\r\n3\r\n.\r\n", SIZE_MAX);
        wire->io.MaxCapturedLines = 2;
        StringList lines;
        try {
            wire->io.Capture(lines);
            FAIL() << "no exception";
        } catch (const EIdMaxCaptureLineExceeded& e) {
            EXPECT_STREQ(e.what(), "Maximum number of line allowed exceeded");
        }
    }
    {
        // An endless line and an endless list both stop at the byte limit.
        auto line = Wire::Raw(std::string(5000, 'x'), 512);
        // The 5000 bytes contain no line end, so the limit has to be checked while a line is still
        // being collected, not once it is complete.
        line->io.MaxCapturedBytes = 4096;
        StringList lines;
        EXPECT_THROW(line->io.Capture(lines), EIdMaxCapturedBytesExceeded);
        EXPECT_LE(line->io.InputBuffer().Size(), 5000u);

        std::string many;
        for (int i = 0; i < 1000; ++i)
            many += "0123456789\r\n";
        auto list = Wire::Raw(many, SIZE_MAX);
        list->io.MaxCapturedBytes = 4096;
        EXPECT_THROW(list->io.Capture(lines), EIdMaxCapturedBytesExceeded);
        // Each line is charged 12 bytes, its CR LF included, so at most 341 fit into 4096.
        EXPECT_LE(lines.Count(), 4096u / 12);
    }
}

TEST(Write, LinesGoOutInOneBlock) {
    Wire wire({"C: one", "C: two", "C: three"});
    StringList lines(std::vector<std::string>{"one", "two", "three"});
    wire.io.Write(lines);
    EXPECT_EQ(wire.dialogue.Sends, std::vector<std::string>{"one\r\ntwo\r\nthree\r\n"});
    EXPECT_TRUE(wire.dialogue.Finished());
}

TEST(Write, TheWriteBufferCollectsUntilFlushed) {
    Wire wire({"C: RSET", "C: MAIL FROM:<a@b>", "C: DATA"});
    wire.io.WriteBufferOpen();
    wire.io.WriteLn("RSET");
    // Neither lines written inside an open buffer nor a buffer opened and
    // closed inside it flush it early, and what it holds stays.
    wire.io.WriteBufferOpen();
    wire.io.WriteLn("MAIL FROM:<a@b>");
    wire.io.WriteBufferClose();
    wire.io.Write(StringList(std::vector<std::string>{"DATA"}));
    EXPECT_TRUE(wire.dialogue.Sends.empty());
    // Closes the outermost buffer, and only now do the three commands leave, as one send.
    wire.io.WriteBufferClose();
    EXPECT_EQ(wire.dialogue.Sends, std::vector<std::string>{"RSET\r\nMAIL FROM:<a@b>\r\nDATA\r\n"});

    wire.io.WriteBufferOpen();
    wire.io.Write("dropped");
    // Discards what was collected and ends buffering, so the count of sends stays at 1.
    wire.io.WriteBufferCancel();
    EXPECT_FALSE(wire.io.WriteBufferingActive());
    EXPECT_EQ(wire.dialogue.Sends.size(), 1u);

    Wire threshold({"C: 0123456789", "C: ab"});
    // With a threshold of 8, the first 4 bytes wait; the next 8 make 12, and all of them go out
    // together. The buffer stays open after that, and closing it sends the rest.
    threshold.io.WriteBufferOpen(8);
    threshold.io.Write("0123");
    EXPECT_TRUE(threshold.dialogue.Sends.empty());
    threshold.io.Write("456789\r\n");
    EXPECT_EQ(threshold.dialogue.Sends.size(), 1u);
    threshold.io.WriteLn("ab");
    threshold.io.WriteBufferClose();
    EXPECT_TRUE(threshold.dialogue.Finished());
}

TEST(Streams, WriteAndReadByteCountsAndRanges) {
    std::stringstream source("0123456789");
    std::ostringstream sent;
    TIdIOHandlerStream out(nullptr, &sent);
    out.Open();
    out.Write(source); // whole stream, from its start
    source.seekg(7);
    out.Write(source, -1); // from the position to the end
    source.seekg(2);
    // The count goes ahead of the data in network byte order, four bytes or, with LargeStream,
    // eight.
    out.Write(source, 3, true); // 3 bytes with a 32-bit count first
    out.LargeStream = true;
    source.seekg(0);
    out.Write(source, 2, true); // with a 64-bit count
    EXPECT_EQ(sent.str(), std::string("0123456789789") + std::string("\0\0\0\3", 4) + "234" +
                              std::string("\0\0\0\0\0\0\0\2", 8) + "01");

    // Skips the 10 and 3 bytes written without a count, since ReadStream starts by reading one.
    std::istringstream received(sent.str().substr(13));
    TIdIOHandlerStream in(&received, nullptr);
    in.Open();
    std::ostringstream first;
    in.ReadStream(first);
    EXPECT_EQ(first.str(), "234");
    // The reader has to switch at the same place as the writer, or it would take the count at the
    // wrong width.
    in.LargeStream = true;
    std::ostringstream second;
    in.ReadStream(second);
    EXPECT_EQ(second.str(), "01");

    std::istringstream empty;
    empty.setstate(std::ios::badbit);
    EXPECT_THROW(out.Write(empty, 4), EIdNoDataToRead);
}

TEST(Streams, ReadBytesWaitsForTheWholeCount) {
    for (const std::size_t chunk : Chunks) {
        auto wire = Wire::Raw("abcdefgh", chunk);
        std::string bytes;
        wire->io.ReadBytes(bytes, 5);
        EXPECT_EQ(bytes, "abcde");
        // Three bytes are left, too few for five. They stay in the buffer, and the next call gets
        // them.
        EXPECT_THROW(wire->io.ReadBytes(bytes, 5), EIdReadTimeout);
        // With false the bytes replace the old contents; otherwise "abcde" would still stand in
        // front.
        wire->io.ReadBytes(bytes, 3, false);
        EXPECT_EQ(bytes, "fgh");
    }
}

TEST(StreamHandler, AnExhaustedStreamIsTheEndOfData) {
    std::istringstream source("one\r\ntwo");
    TIdIOHandlerStream io(&source, nullptr);
    io.Open();
    EXPECT_EQ(io.StreamType(), stRead);
    EXPECT_TRUE(io.Connected());
    EXPECT_EQ(io.ReadLn(), "one");
    std::string rest;
    // -1 reads up to the end of the data, so "two" needs no terminator.
    io.ReadBytes(rest, -1);
    EXPECT_EQ(rest, "two");
    io.ReadBytes(rest, -1); // nothing more, and no error
    EXPECT_EQ(rest, "two");
    EXPECT_FALSE(io.CheckForDataOnSource());
    // Asking for a line does need data, so here the exhausted stream raises the same exception as
    // a closed connection.
    EXPECT_THROW(io.ReadLn(), EIdConnClosedGracefully);
}

TEST(StreamHandler, WritesGoToTheSendStream) {
    std::ostringstream sent;
    TIdIOHandlerStream io(nullptr, &sent);
    io.Open();
    EXPECT_EQ(io.StreamType(), stWrite);
    io.WriteLn("Subject: x");
    // The empty string is written as a line of its own, giving the blank line between header and
    // body.
    io.Write(StringList(std::vector<std::string>{"", "body"}));
    EXPECT_EQ(sent.str(), "Subject: x\r\n\r\nbody\r\n");
}

TEST(WriteFile, SendsTheFileOrNamesTheMissingOne) {
    test::TempDir dir;
    dir.write("part.txt", "file body\r\n");
    std::ostringstream sent;
    TIdIOHandlerStream io(nullptr, &sent);
    io.Open();
    // The result is the number of bytes sent: 9 characters and the CR LF.
    EXPECT_EQ(io.WriteFile(dir.file("part.txt")), 11);
    EXPECT_EQ(sent.str(), "file body\r\n");
    try {
        io.WriteFile(dir.file("missing.txt"));
        FAIL() << "no exception";
    } catch (const EIdFileNotFound& e) {
        EXPECT_EQ(std::string(e.what()), "File \"" + dir.file("missing.txt") + "\" not found");
    }
}

} // namespace
} // namespace zora
