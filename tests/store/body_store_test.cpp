#include "core/core_globals.h"
#include "store/body_file.h"
#include "store/body_store.h"
#include "store/display_copy.h"
#include "store/message_index.h"
#include "store/store_errors.h"
#include "store/store_globals.h"
#include "tests/store/store_fixture.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace zora {
namespace {

constexpr std::int64_t B = 500;

std::string Text(std::size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        s[i] = static_cast<char>((i * 131 + seed * 7 + i / 500) & 0xFF);
    return s;
}

class BodyStoreTest : public test::StoreTest {
protected:
    void SetUp() override {
        test::StoreTest::SetUp();
        OpenMailFileStream();
    }
    std::string File() const { return profile_.read("Mail.dat"); }
};

struct BlockCase {
    std::size_t length;
    std::int64_t fullBlocks;
    std::int32_t lastLen;
};

TEST_F(BodyStoreTest, CopiesAreFramedAndSplitIntoBlocksUnderEveryKey) {
    const std::vector<BlockCase> cases{{0, 0, 0},   {1, 0, 1},    {499, 0, 499},  {500, 1, 0},
                                       {501, 1, 1}, {1000, 2, 0}, {1234, 2, 234}, {70000, 140, 0}};
    const std::vector<std::string> keys{"", "abc", "p\xC3\xA4ss", std::string(600, 'k') + "!"};
    for (const std::string& key : keys) {
        UseKey(key);
        for (const BlockCase& c : cases) {
            SCOPED_TRACE("key length " + std::to_string(key.size()) + ", text length " +
                         std::to_string(c.length));
            const std::string text = Text(c.length, static_cast<unsigned>(c.length));
            const std::int64_t before = MailFileStream.Size();
            TMailFile m;
            AppendToMailStore(m, text);
            EXPECT_EQ(m.StartPos, before);
            EXPECT_EQ(m.FullBlocks, c.fullBlocks);
            EXPECT_EQ(m.LastBlockLen, c.lastLen);
            EXPECT_EQ(m.EndPos, before + 2 * B + static_cast<std::int64_t>(c.length));
            EXPECT_EQ(MailFileStream.Size(), m.EndPos);
            EXPECT_EQ(m.ViewStartPos, m.StartPos);
            EXPECT_EQ(m.ViewFullBlocks, m.FullBlocks);
            EXPECT_EQ(m.ViewLastBlockLen, m.LastBlockLen);

            const std::string file = File();
            EXPECT_EQ(file.substr(static_cast<std::size_t>(before), B), std::string(B, '\0'));
            EXPECT_EQ(file.substr(static_cast<std::size_t>(m.EndPos - B), B), std::string(B, '\x01'));
            const std::string stored = file.substr(static_cast<std::size_t>(before + B), c.length);
            if (key.empty()) {
                EXPECT_EQ(stored, text);
            }
            for (std::size_t i = 0; i < c.length && !key.empty(); ++i) {
                const auto k = static_cast<unsigned char>(key[(i % 500) % key.size()]);
                ASSERT_EQ(static_cast<unsigned char>(stored[i]), static_cast<unsigned char>(text[i] - k))
                    << i;
            }
            EXPECT_EQ(ReadFromMailStore(m), text);
            EXPECT_EQ(ReadDisplayCopy(m), text);
        }
    }
}

TEST_F(BodyStoreTest, TheKeyRestartsAtEveryBlock) {
    UseKey("\x01\x02\x03");
    const std::string text(1000, 'x');
    TMailFile m;
    AppendToMailStore(m, text);
    const std::string stored = File().substr(B, 1000);
    for (std::size_t offset : {0u, 3u, 6u, 500u, 503u})
        EXPECT_EQ(stored[offset], 'x' - 1) << offset;
    EXPECT_EQ(stored[499], 'x' - 2); // 499 mod 3 = 1
    EXPECT_EQ(stored[501], 'x' - 2);
}

TEST_F(BodyStoreTest, PositionsBeyond4GiBWorkThroughTheIndexToo) {
    // A sparse file: the size is real, the disk space is not used.
    ASSERT_EQ(::truncate(profile_.file("Mail.dat").c_str(), 5LL << 30), 0);
    UseKey("key");
    LoadMailHeadList();
    TMailFile m;
    m.Id = "big";
    const std::string text = Text(1234);
    AppendToMailStore(m, text);
    EXPECT_EQ(m.StartPos, 5LL << 30);
    AddMailRecord(m, true);

    LoadMailHeadList();
    TMailFile read;
    ReadMailHeadRecord(read, 0);
    EXPECT_EQ(read.StartPos, 5LL << 30);
    EXPECT_EQ(read.EndPos, (5LL << 30) + 2234);
    EXPECT_EQ(ReadFromMailStore(read), text);
}

TEST_F(BodyStoreTest, RecordsThatDoNotPointAtACopyGetAClearErrorAndHarmNothing) {
    TMailFile first, second;
    AppendToMailStore(first, Text(800));
    AppendToMailStore(second, Text(300, 2));
    struct Case {
        const char* name;
        std::function<void(TMailFile&)> damage;
    };
    const std::vector<Case> cases{
        {"PastTheEnd", [](TMailFile& m) { m.StartPos = m.EndPos; }},
        {"TextRunsIntoTheNextCopy", [](TMailFile& m) { m.FullBlocks = 3; }},
        {"HugeBlockCount", [](TMailFile& m) { m.FullBlocks = std::int64_t{1} << 62; }},
        {"NegativeStart", [](TMailFile& m) { m.StartPos = -500; }},
        {"NegativeBlocks", [](TMailFile& m) { m.FullBlocks = -1; }},
        {"LastBlockOfAFullBlock", [](TMailFile& m) { m.LastBlockLen = 500; }},
        {"StartOffByOne", [](TMailFile& m) { m.StartPos += 1; }},
        {"LengthOffByOne", [](TMailFile& m) { m.LastBlockLen -= 1; }},
        {"PointsIntoAnotherCopy", [](TMailFile& m) { m.StartPos = 100; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMailFile bad = first;
        c.damage(bad);
        bad.ViewStartPos = bad.StartPos;
        bad.ViewFullBlocks = bad.FullBlocks;
        bad.ViewLastBlockLen = bad.LastBlockLen;
        EXPECT_THROW(ReadFromMailStore(bad), StoreError);
        EXPECT_THROW(ReadDisplayCopy(bad), StoreError);
    }
    EXPECT_EQ(ReadFromMailStore(first), Text(800));

    // A truncated file: the last mail is gone, the earlier one still reads.
    ASSERT_EQ(::truncate(profile_.file("Mail.dat").c_str(), second.EndPos - 1), 0);
    EXPECT_THROW(ReadFromMailStore(second), StoreError);
    EXPECT_EQ(ReadFromMailStore(first), Text(800));

    MailFileStream.Close();
    EXPECT_THROW(ReadFromMailStore(first), StoreError);
    TMailFile unchanged;
    EXPECT_THROW(AppendToMailStore(unchanged, "x"), StoreError);
    EXPECT_EQ(unchanged.EndPos, 0);
}

// Many copies read together give what each read alone gives: the same text,
// and nothing for a record that names no whole copy.
TEST_F(BodyStoreTest, CopiesReadTogetherMatchCopiesReadAlone) {
    for (const std::string key : {"", "together"}) {
        SCOPED_TRACE("key \"" + key + "\"");
        UseKey(key);
        std::vector<TMailFile> records;
        // Small neighbours, one beyond a read's size, and a gap too wide to read over.
        for (const std::size_t length : {0u, 1u, 499u, 500u, 1234u, 5u << 20, 3000u, 200u << 10, 77u}) {
            TMailFile m;
            AppendToMailStore(m, Text(length, static_cast<unsigned>(records.size())));
            records.push_back(m);
        }
        const TMailFile skipped = records[7];
        records.erase(records.begin() + 7);
        const std::vector<std::function<void(TMailFile&)>> damages{
            [](TMailFile& m) { m.ViewStartPos = m.EndPos + 1000; }, // past the end
            [](TMailFile& m) { m.ViewStartPos += 1; },              // no leader there
            [](TMailFile& m) { m.ViewLastBlockLen -= 1; },          // no trailer there
            [](TMailFile& m) { m.ViewFullBlocks = std::int64_t{1} << 62; },
            [](TMailFile& m) { m.ViewStartPos = -500; },
        };
        for (const auto& damage : damages) {
            TMailFile bad = records[4];
            damage(bad);
            records.push_back(bad);
        }
        std::reverse(records.begin(), records.end());
        std::vector<const TMailFile*> pointers;
        for (const TMailFile& m : records)
            pointers.push_back(&m);
        std::vector<std::optional<std::string>> texts(records.size());
        ReadDisplayCopies(pointers, [&](std::size_t i, std::string_view text) {
            ASSERT_FALSE(texts[i].has_value()) << "handed over twice: " << i;
            texts[i] = std::string(text);
        });
        for (std::size_t i = 0; i < records.size(); ++i) {
            SCOPED_TRACE("record " + std::to_string(i));
            std::optional<std::string> alone;
            try {
                alone = ReadDisplayCopy(records[i]);
            } catch (const StoreError&) {
            }
            ASSERT_EQ(texts[i].has_value(), alone.has_value());
            if (alone) EXPECT_TRUE(*texts[i] == *alone);
        }
        EXPECT_EQ(ReadDisplayCopy(skipped), Text(200u << 10, 7));
    }
}

// Save threads append while the main thread reads: every read sees a whole
// copy and every append lands in a place of its own.
TEST_F(BodyStoreTest, ConcurrentAppendsAndReadsStayWhole) {
    UseKey("concurrent");
    constexpr int Threads = 7, PerThread = 40;
    std::vector<std::vector<TMailFile>> records(Threads);
    std::atomic<bool> done{false};
    std::atomic<int> reads{0};
    TMailFile probe;
    AppendToMailStore(probe, Text(2345, 99));
    std::thread reader([&] {
        while (!done) {
            if (ReadFromMailStore(probe) != Text(2345, 99)) ADD_FAILURE() << "torn read";
            ++reads;
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < PerThread; ++i) {
                TMailFile m;
                AppendToMailStore(m, Text(static_cast<std::size_t>(100 + 37 * i + t), t * 1000 + i));
                records[t].push_back(m);
            }
        });
    for (auto& w : writers)
        w.join();
    done = true;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    for (int t = 0; t < Threads; ++t)
        for (int i = 0; i < PerThread; ++i)
            EXPECT_EQ(ReadFromMailStore(records[t][i]),
                      Text(static_cast<std::size_t>(100 + 37 * i + t), t * 1000 + i));
}

// Copies are written outside the lock, into room claimed under it: a claim
// not yet written keeps its room, and one that outlived its file writes
// nothing into the file opened after it.
TEST_F(BodyStoreTest, ClaimedRoomIsKeptAndAClaimOnAClosedFileWritesNothing) {
    const std::int64_t end = MailFileStream.Size();
    const BodyFile::Claim first = MailFileStream.ClaimAppend(1000);
    const BodyFile::Claim second = MailFileStream.ClaimAppend(10);
    EXPECT_EQ(first.Start, end);
    EXPECT_EQ(second.Start, end + 1000);
    MailFileStream.WriteClaimed(second, second.Start, "second");
    TMailFile after;
    AppendToMailStore(after, "after");
    EXPECT_EQ(after.StartPos, end + 1010);

    const std::string other = profile_.file("Other.dat");
    MailFileStream.Open(other);
    EXPECT_THROW(MailFileStream.WriteClaimed(first, first.Start, "late"), StoreError);
    EXPECT_EQ(MailFileStream.Size(), 0);
    MailFileStream.Close();
    EXPECT_THROW(MailFileStream.WriteClaimed(second, second.Start, "late"), StoreError);
}

// A message for StoreMessage: its attachment parts, and the display copy it
// writes of the parts that stay.
class FixtureMessage : public DisplayCopySource {
public:
    explicit FixtureMessage(std::vector<AttachmentPartInfo> parts, bool failWriting = false)
        : parts_(std::move(parts)), failWriting_(failWriting) {}
    std::vector<AttachmentPartInfo> AttachmentParts() const override { return parts_; }
    std::string WriteDisplayCopy() override {
        if (failWriting_) throw std::runtime_error("writer failed");
        std::string text = "display copy with";
        for (const auto& p : parts_)
            if (KeepsInDisplayCopy(p)) text += " " + p.FileName;
        return text + std::string(700, '.');
    }

private:
    std::vector<AttachmentPartInfo> parts_;
    bool failWriting_;
};

TEST_F(BodyStoreTest, StoreMessageAddsADisplayCopyOnlyWhenAnAttachmentCannotBeShown) {
    struct Case {
        const char* name;
        std::vector<AttachmentPartInfo> parts;
        std::string display; // empty: a single copy
    };
    const std::vector<Case> cases{
        {"NoAttachments", {}, ""},
        {"Pdf", {{"report.pdf", "", "attachment"}}, "display copy with"},
        {"GifWithContentId", {{"logo.gif", "<logo@x>", ""}}, ""},
        {"InlineGifInCapitalsWithoutContentId",
         {{"Picture.GIF", "", "Inline; filename=Picture.GIF"}},
         "display copy with Picture.GIF"},
        {"GifWithoutContentIdNotInline", {{"a.gif", "", "attachment"}}, "display copy with"},
        {"PdfWithContentId", {{"a.pdf", "<a@x>", "inline"}}, "display copy with"},
        {"MixedKeepsTheViewable",
         {{"a.png", "<a@x>", ""},
          {"b.zip", "", "attachment"},
          {"c.jpeg", "", " inline "},
          {"noext", "<n@x>", ""}},
         "display copy with a.png c.jpeg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureMessage message(c.parts);
        const std::string full = "full text of " + std::string(c.name) + std::string(600, '-');
        const std::int64_t before = MailFileStream.Size();
        TMailFile m;
        StoreMessage(m, message, full);
        EXPECT_EQ(m.StartPos, before);
        EXPECT_EQ(m.EndPos, before + 1000 + static_cast<std::int64_t>(full.size()));
        EXPECT_EQ(ReadFromMailStore(m), full);
        if (c.display.empty()) {
            EXPECT_EQ(m.ViewStartPos, m.StartPos);
            EXPECT_EQ(MailFileStream.Size(), m.EndPos);
        } else {
            EXPECT_EQ(m.ViewStartPos, m.EndPos); // right after the full copy
            EXPECT_EQ(ReadDisplayCopy(m), c.display + std::string(700, '.'));
        }
    }
}

TEST(DisplayCopy, ViewableExtensionsAreExactAndLowerCase) {
    for (const char* ext : {".htm", ".html", ".png", ".jpg", ".jpeg", ".gif", ".bmp", ".mp3", ".avi", ".wav"})
        EXPECT_TRUE(IsViewableExtension(ext)) << ext;
    for (const char* ext : {".GIF", "gif", ".pdf", "", ".gif ", ".tiff"})
        EXPECT_FALSE(IsViewableExtension(ext)) << ext;
}

// A display copy that cannot be written, here because the disk is full,
// leaves the mail with its full copy, which the view positions then describe.
TEST_F(BodyStoreTest, AFailedDisplayCopyLeavesTheFullCopyReachable) {
    UseKey("k");
    FixtureMessage throwing({{"a.pdf", "", ""}}, true);
    TMailFile m;
    StoreMessage(m, throwing, "full one");
    EXPECT_EQ(ReadDisplayCopy(m), "full one");

    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const std::string full(3000, 'f');
    const rlimit tight{static_cast<rlim_t>(MailFileStream.Size() + 4000 + 700), old.rlim_max};
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    FixtureMessage large({{"a.pdf", "", ""}});
    TMailFile n;
    StoreMessage(n, large, full);
    TMailFile refused;
    EXPECT_ANY_THROW(AppendToMailStore(refused, full)); // nothing fits any more
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &old), 0);

    EXPECT_EQ(refused.EndPos, 0);
    EXPECT_EQ(n.ViewStartPos, n.StartPos);
    EXPECT_EQ(n.ViewFullBlocks, n.FullBlocks);
    EXPECT_EQ(n.ViewLastBlockLen, n.LastBlockLen);
    EXPECT_EQ(ReadDisplayCopy(n), full);
    EXPECT_EQ(ReadFromMailStore(m), "full one");
    // The half-written copies are not described by any record; later appends go after them.
    TMailFile after;
    AppendToMailStore(after, "after");
    EXPECT_EQ(ReadFromMailStore(after), "after");
    EXPECT_EQ(ReadFromMailStore(n), full);
}

} // namespace
} // namespace zora
