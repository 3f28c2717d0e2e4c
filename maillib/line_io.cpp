/*
 * Moves bytes between a transport and the mail protocols through an input buffer and an optional
 * write buffer. The read methods look in the input buffer first and call ReadFromSource when it
 * holds too little; a result of 0 sets closedGracefully_, which later calls turn into an exception
 * once the buffered data no longer serves them. Writes pass through Write, which either sends at
 * once with WriteDirect or collects until a flush, a threshold or the outermost close. Open resets
 * both sides, so it has to come before the first use of a connection.
 */
#include "maillib/line_io.h"

#include "maillib/mail_text.h"
#include "platform/deadline.h"
#include "platform/transport.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>

namespace zora {

void TIdBuffer::Append(std::string_view bytes) {
    if (bytes.empty()) return;
    std::memcpy(Reserve(bytes.size()), bytes.data(), bytes.size());
    Commit(bytes.size());
}

// May move or replace the storage, so a pointer or View() taken earlier is no longer valid
// afterwards. The end does not advance here; that is left to Commit.
char* TIdBuffer::Reserve(std::size_t size) {
    if (capacity_ - end_ < size) {
        const std::size_t held = Size();
        // With capacity 100, start 60, end 90 and size 20, just 10 bytes are free at the end, but
        // 30 + 20 is within 75, so the held bytes slide to the front. Above three quarters the
        // storage at least doubles, which keeps repeated small reads from moving the same bytes
        // again and again.
        if (held + size <= capacity_ / 2 + capacity_ / 4) {
            // Plenty of room once what was consumed goes.
            std::memmove(data_.get(), data_.get() + start_, held);
        } else {
            const std::size_t capacity = std::max(capacity_ * 2, held + size);
            auto grown = std::make_unique_for_overwrite<char[]>(capacity);
            if (held > 0) std::memcpy(grown.get(), data_.get() + start_, held);
            data_ = std::move(grown);
            capacity_ = capacity;
        }
        start_ = 0;
        end_ = held;
    }
    return data_.get() + end_;
}

std::string TIdBuffer::Extract(std::size_t count) {
    count = std::min(count, Size());
    std::string out(data_.get() + start_, count);
    Consume(count);
    return out;
}

void TIdBuffer::Consume(std::size_t count) {
    count = std::min(count, Size());
    start_ += count;
    // An emptied buffer starts over at the front, which gives the next Reserve the whole capacity
    // without moving anything.
    if (start_ == end_) start_ = end_ = 0;
    if (WorkTarget != nullptr && count > 0) WorkTarget->DoWork(wmRead, static_cast<std::int64_t>(count));
}

TIdIOHandler::TIdIOHandler() {
    // Bytes count as read work when they are consumed, not when they arrive, and the buffer
    // reports them through this handler.
    inputBuffer_.WorkTarget = this;
}

TIdIOHandler::~TIdIOHandler() = default;

void TIdIOHandler::Open() {
    closedGracefully_ = false;
    writeBuffer_.clear();
    writeBufferOpen_ = false;
    writeBufferDepth_ = 0;
    inputBuffer_.Clear();
    opened_ = true;
}

// The input buffer and closedGracefully_ stay as they are, so lines already received can still be
// read and a later check still reports a graceful close. Unsent buffered writes are dropped.
void TIdIOHandler::Close() {
    opened_ = false;
    writeBuffer_.clear();
    writeBufferOpen_ = false;
    writeBufferDepth_ = 0;
}

// Polls without waiting, so a close by the peer is noticed here. Unread input still counts as
// connected after that close, which lets callers finish what has arrived.
bool TIdIOHandler::Connected() {
    CheckForDataOnSource(0);
    return opened_ && (!closedGracefully_ || inputBuffer_.Size() > 0);
}

// Without a graceful close, the one complaint is a handler that is not open. After one, unread
// input postpones the error unless ignoreBuffer is set, and the handler is closed before the
// exception is raised.
void TIdIOHandler::CheckForDisconnect(bool raiseIfDisconnected, bool ignoreBuffer) {
    if (!closedGracefully_) {
        if (!opened_ && raiseIfDisconnected) throw EIdNotConnected("Not Connected");
        return;
    }
    if (!ignoreBuffer && inputBuffer_.Size() > 0) return;
    if (opened_) Close();
    if (raiseIfDisconnected) throw EIdConnClosedGracefully("Connection Closed Gracefully.");
}

bool TIdIOHandler::CheckForDataOnSource(int timeoutMs) {
    if (opened_ && !closedGracefully_ && Readable(timeoutMs)) {
        // 0 means the end of the data; -1 just means that nothing came and leaves the state alone.
        if (ReadFromSource(0) == 0) closedGracefully_ = true;
    }
    return inputBuffer_.Size() > 0;
}

int TIdIOHandler::EffectiveReadTimeout(int timeoutMs) const {
    if (timeoutMs == IdTimeoutDefault) timeoutMs = ReadTimeout;
    // 0 and negative values fall back to the default, so no read waits without a limit.
    return timeoutMs > 0 ? timeoutMs : IdReadTimeoutDefault;
}

std::string TIdIOHandler::ReadLn(std::string_view terminator, int timeoutMs, int maxLength) {
    if (maxLength < 0) maxLength = MaxLineLength;
    if (terminator.empty()) terminator = "\n";
    readLnSplit_ = false;
    readLnTimedOut_ = false;
    // The deadline covers the whole line, not each read, so a peer that sends one byte at a time
    // cannot stretch the wait.
    std::optional<Deadline> deadline; // once the line needs a read: most lines are buffered
    const bool dropCR = terminator == "\n";
    const auto limit = static_cast<std::size_t>(maxLength);
    std::size_t searchFrom = 0;
    for (;;) {
        const std::string_view buffered = inputBuffer_.View();
        const std::size_t at = buffered.find(terminator, searchFrom);
        if (at != std::string_view::npos) {
            // The line's length does not count the CR of a CR LF, so a line of
            // exactly the limit is not cut into itself and an empty line.
            std::size_t length = at;
            if (dropCR && length > 0 && buffered[length - 1] == '\r') --length;
            if (maxLength > 0 && length > limit) {
                if (MaxLineAction == maException)
                    throw EIdReadLnMaxLineLengthExceeded("Max line length exceeded.");
                readLnSplit_ = true;
                return inputBuffer_.Extract(limit);
            }
            // The line leaves the buffer together with its terminator and is then cut to length:
            // for "ab" CR LF, at is 3, four bytes are extracted and two are kept.
            std::string line = inputBuffer_.Extract(at + terminator.size());
            line.resize(length);
            return line;
        }
        std::size_t waiting = buffered.size();
        if (dropCR && waiting > 0 && buffered.back() == '\r') --waiting; // its LF may be next
        // Without this test a line that never ends would grow the buffer without bound. A limit of
        // 0 turns it off.
        if (maxLength > 0 && waiting > limit) {
            if (MaxLineAction == maException)
                throw EIdReadLnMaxLineLengthExceeded("Max line length exceeded.");
            readLnSplit_ = true;
            return inputBuffer_.Extract(limit);
        }
        // The terminator may straddle two reads, so the search resumes where its first byte could
        // already lie. With 10 bytes buffered and a terminator of 3, that is position 8.
        searchFrom = buffered.size() >= terminator.size() ? buffered.size() - terminator.size() + 1 : 0;

        // Tested after the search, so complete lines that arrived before the close are still
        // handed out. An unfinished line raises and stays in the buffer.
        if (closedGracefully_) {
            if (inputBuffer_.Size() > 0)
                throw EIdConnClosedGracefully("Connection closed in the middle of a line.");
            CheckForDisconnect(true, false);
            throw EIdConnClosedGracefully("Connection Closed Gracefully.");
        }
        if (!deadline) deadline.emplace(EffectiveReadTimeout(timeoutMs));
        const long got = deadline->Passed() ? -1 : ReadFromSource(deadline->RemainingMs());
        if (got < 0) {
            readLnTimedOut_ = true;
            throw EIdReadTimeout("Read timed out.");
        }
        if (got == 0) closedGracefully_ = true;
    }
}

std::string TIdIOHandler::ReadLnRFC(bool& msgEnd, std::string_view terminator, std::string_view delim) {
    std::string line = ReadLn(terminator);
    // The delimiter is compared before the dot goes, so a line ".." is data and comes back as "."
    // instead of ending the message.
    msgEnd = line == delim;
    if (!msgEnd && !line.empty() && line[0] == '.') line.erase(0, 1);
    return line;
}

std::string TIdIOHandler::ReadLnSplit(bool& wasSplit, std::string_view terminator, int timeoutMs,
                                      int maxLength) {
    // MaxLineAction is shared by all readers of this handler, so it is put back on the normal path
    // and on an exception alike. wasSplit is not written when ReadLn throws.
    const TIdMaxLineAction saved = MaxLineAction;
    MaxLineAction = maSplit;
    try {
        std::string line = ReadLn(terminator, timeoutMs, maxLength);
        MaxLineAction = saved;
        wasSplit = readLnSplit_;
        return line;
    } catch (...) {
        MaxLineAction = saved;
        throw;
    }
}

std::string TIdIOHandler::ReadLnWait(int failCount) {
    for (int fails = 0; fails < failCount; ++fails) {
        std::string line = std::string(Trim(ReadLn()));
        if (!line.empty()) return line;
    }
    return {};
}

bool TIdIOHandler::ReadLnWhole(std::string& line, std::int64_t limit) {
    line.clear();
    bool split = true;
    while (split) {
        const std::int64_t left = limit - static_cast<std::int64_t>(line.size());
        if (left < 0) return false;
        int pieceLimit = MaxLineLength;
        // One byte more than is left is allowed, so an overlong line shows itself and the piece
        // limit never becomes 0, which would mean no limit. With limit 10 the first piece may hold
        // 11 bytes: a line of 10 passes, one of 11 gives false.
        if (pieceLimit <= 0 || left < pieceLimit)
            pieceLimit = static_cast<int>(std::min<std::int64_t>(left + 1, INT_MAX));
        line += ReadLnSplit(split, "\n", IdTimeoutDefault, pieceLimit);
    }
    return static_cast<std::int64_t>(line.size()) <= limit;
}

void TIdIOHandler::CaptureLines(const std::function<void(std::string_view)>& take, int& lineCount,
                                std::string_view delim, bool usesDotTransparency) {
    const WorkScope work(*this, wmRead);
    // Half the maximum leaves headroom, so adding a line's length and 2 to held cannot overflow.
    const std::int64_t limit = MaxCapturedBytes > 0 ? MaxCapturedBytes : INT64_MAX / 2;
    std::int64_t held = 0;
    lineCount = 0;
    readLnTimedOut_ = false;
    // The lines are taken straight from the input buffer, and what they
    // used is consumed a buffer's worth at a time.
    std::size_t done = 0;
    // Takes the finished lines out of the buffer on return and on an exception, also one from
    // take. It is declared after work and so destroyed first, which lets the consumed bytes be
    // reported while that scope is still open.
    struct ConsumeDone {
        TIdBuffer& buffer;
        std::size_t& done;
        ~ConsumeDone() { buffer.Consume(done); }
    } consume{inputBuffer_, done};
    std::size_t searchFrom = 0;
    std::optional<Deadline> deadline; // of the line being read, once it needs a read
    for (;;) {
        const std::string_view buffered = inputBuffer_.View();
        const std::size_t lf = buffered.find('\n', searchFrom);
        if (lf == std::string_view::npos) {
            // Everything after done is the start of one line.
            std::size_t waiting = buffered.size() - done;
            if (waiting > 0 && buffered.back() == '\r') --waiting;
            // The 2 stands for the line end that is still to come. Checking the unfinished line
            // here stops an endless one before it fills the memory.
            if (held + static_cast<std::int64_t>(waiting) + 2 > limit)
                throw EIdMaxCapturedBytesExceeded("Maximum size of captured data exceeded");
            // The rest holds no LF, so the search goes on behind it. With 100 bytes buffered and
            // done at 80, consuming shifts the positions and searchFrom becomes 20.
            searchFrom = buffered.size();
            inputBuffer_.Consume(done);
            searchFrom -= done;
            done = 0;
            if (closedGracefully_) {
                if (inputBuffer_.Size() > 0)
                    throw EIdConnClosedGracefully("Connection closed in the middle of a line.");
                CheckForDisconnect(true, false);
                throw EIdConnClosedGracefully("Connection Closed Gracefully.");
            }
            if (!deadline) deadline.emplace(EffectiveReadTimeout(IdTimeoutDefault));
            const long got = deadline->Passed() ? -1 : ReadFromSource(deadline->RemainingMs());
            if (got < 0) {
                readLnTimedOut_ = true;
                throw EIdReadTimeout("Read timed out.");
            }
            if (got == 0) closedGracefully_ = true;
            continue;
        }
        std::string_view line = buffered.substr(done, lf - done);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        held += static_cast<std::int64_t>(line.size()) + 2;
        if (held > limit) throw EIdMaxCapturedBytesExceeded("Maximum size of captured data exceeded");
        // Set before the checks below, so the delimiter, and also a line that exceeds the line
        // limit, is consumed with the others.
        done = lf + 1;
        searchFrom = done;
        // Each line gets a fresh deadline, so a long listing may take longer than one time-out as
        // long as its lines keep coming.
        deadline.reset();
        if (line == delim) return;
        // Just a doubled dot loses one here: "..x" becomes ".x", while ".x" stays as it is, unlike
        // in ReadLnRFC.
        if (usesDotTransparency && line.size() >= 2 && line[0] == '.' && line[1] == '.')
            line.remove_prefix(1);
        ++lineCount;
        if (MaxCapturedLines > 0 && lineCount > MaxCapturedLines)
            throw EIdMaxCaptureLineExceeded("Maximum number of line allowed exceeded");
        // line points into the input buffer, so take must copy what it keeps and must not read
        // from this handler.
        take(line);
    }
}

void TIdIOHandler::Capture(StringList& dest, int& lineCount, std::string_view delim,
                           bool usesDotTransparency) {
    CaptureLines([&dest](std::string_view line) { dest.Add(std::string(line)); }, lineCount, delim,
                 usesDotTransparency);
}

void TIdIOHandler::Capture(std::ostream& dest, int& lineCount, std::string_view delim,
                           bool usesDotTransparency) {
    CaptureLines(
        [&dest](std::string_view line) {
            dest.write(line.data(), static_cast<std::streamsize>(line.size()));
            dest.write("\r\n", 2);
        },
        lineCount, delim, usesDotTransparency);
}

void TIdIOHandler::Capture(StringList& dest, std::string_view delim, bool usesDotTransparency) {
    int lineCount = 0;
    Capture(dest, lineCount, delim, usesDotTransparency);
}

void TIdIOHandler::Capture(std::ostream& dest, std::string_view delim, bool usesDotTransparency) {
    int lineCount = 0;
    Capture(dest, lineCount, delim, usesDotTransparency);
}

void TIdIOHandler::Capture(CapturedLines& dest, std::string_view delim, bool usesDotTransparency) {
    int lineCount = 0;
    CaptureLines([&dest](std::string_view line) { dest.Add(line); }, lineCount, delim, usesDotTransparency);
}

void TIdIOHandler::Capture(std::string& dest, std::string_view delim, bool usesDotTransparency) {
    int lineCount = 0;
    CaptureLines(
        [&dest](std::string_view line) {
            dest += line;
            dest += "\r\n";
        },
        lineCount, delim, usesDotTransparency);
}

void TIdIOHandler::FillInputBuffer(std::size_t count) {
    // One deadline covers all count bytes. If it passes or the peer closes, what has arrived so
    // far stays in the buffer.
    const Deadline deadline(EffectiveReadTimeout(IdTimeoutDefault));
    while (inputBuffer_.Size() < count) {
        // Unread input is ignored here because it is known to be less than count and cannot
        // satisfy the request after a close.
        CheckForDisconnect(true, true);
        const long got = deadline.Passed() ? -1 : ReadFromSource(deadline.RemainingMs());
        if (got < 0) throw EIdReadTimeout("Read timed out.");
        if (got == 0) {
            closedGracefully_ = true;
            throw EIdConnClosedGracefully("Connection Closed Gracefully.");
        }
    }
}

void TIdIOHandler::ReadBytes(std::string& buffer, int count, bool append) {
    if (!append) buffer.clear();
    if (count > 0) {
        FillInputBuffer(static_cast<std::size_t>(count));
        buffer += inputBuffer_.Extract(static_cast<std::size_t>(count));
    } else if (count < 0) {
        // Makes one read even when bytes are already buffered. If nothing comes in time no
        // exception is raised, and buffer gets what was there, possibly nothing.
        if (!closedGracefully_ && ReadFromSource(EffectiveReadTimeout(IdTimeoutDefault)) == 0)
            closedGracefully_ = true;
        buffer += inputBuffer_.Extract(inputBuffer_.Size());
    }
}

namespace {

// The first `size` bytes of bytes as an unsigned number, in network order
// (most significant first) when convert is set, else least significant first.
std::uint64_t FromBytes(const std::string& bytes, int size, bool convert) {
    // The bytes 00 00 01 02 give 258 with convert and 33619968 (02010000 in hex) without. The
    // string must hold at least size bytes.
    std::uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[convert ? i : size - 1 - i]);
    return value;
}

std::string ToBytes(std::uint64_t value, int size, bool convert) {
    std::string bytes(static_cast<std::size_t>(size), '\0');
    // The i-th lowest byte goes to the far end with convert, so 258 in four bytes becomes 00 00 01
    // 02, the form FromBytes reads back with the same flag.
    for (int i = 0; i < size; ++i)
        bytes[convert ? size - 1 - i : i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    return bytes;
}

} // namespace

std::int32_t TIdIOHandler::ReadInt32(bool convert) {
    std::string bytes;
    ReadBytes(bytes, 4, false);
    return static_cast<std::int32_t>(FromBytes(bytes, 4, convert));
}

std::int64_t TIdIOHandler::ReadInt64(bool convert) {
    std::string bytes;
    ReadBytes(bytes, 8, false);
    return static_cast<std::int64_t>(FromBytes(bytes, 8, convert));
}

void TIdIOHandler::ReadStream(std::ostream& stream, std::int64_t count, bool readUntilDisconnect) {
    if (count == -1 && !readUntilDisconnect) count = LargeStream ? ReadInt64() : ReadInt32();
    // When reading until disconnect the total is unknown and 0 is given in its place.
    const WorkScope work(*this, wmRead, readUntilDisconnect ? 0 : count);
    auto moveOut = [&](std::size_t n) {
        const std::string chunk = inputBuffer_.Extract(n);
        stream.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    };
    if (readUntilDisconnect) {
        const int timeout = EffectiveReadTimeout(IdTimeoutDefault);
        for (;;) {
            // Moving out comes before the test for the close, so bytes buffered when the peer
            // closes still reach the stream. Here the time-out applies to each read, not to the
            // whole transfer.
            moveOut(inputBuffer_.Size());
            if (closedGracefully_) return;
            const long got = ReadFromSource(timeout);
            if (got < 0) throw EIdReadTimeout("Read timed out.");
            if (got == 0) closedGracefully_ = true;
        }
    }
    std::int64_t left = count;
    while (left > 0) {
        // Waits for a single byte and then passes on whatever came with it, up to left, so a large
        // stream is not gathered in memory first. Bytes beyond count stay buffered for the next
        // reader.
        if (inputBuffer_.Size() == 0) FillInputBuffer(1);
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(left, inputBuffer_.Size()));
        moveOut(n);
        left -= static_cast<std::int64_t>(n);
    }
}

std::string TIdIOHandler::AllData() {
    while (Connected()) {
        // Connected stays true while unread input is held, so it is this read that ends the loop,
        // after 250 ms without data or at the end of the data.
        if (ReadFromSource(250) <= 0) break;
    }
    return inputBuffer_.Extract(inputBuffer_.Size());
}

void TIdIOHandler::WriteDirect(std::string_view) {
    // Unread input does not matter for sending: once the peer has closed, a write fails even if
    // there is still something to read.
    CheckForDisconnect(true, true);
}

void TIdIOHandler::Write(std::string_view bytes) {
    if (!writeBufferOpen_) {
        WriteDirect(bytes);
        return;
    }
    writeBuffer_.append(bytes);
    // Reaching the threshold sends everything collected, not just the part above it; buffering
    // stays open. A threshold of 0 or less never flushes by itself.
    if (writeBufferThreshold_ > 0 && writeBuffer_.size() >= static_cast<std::size_t>(writeBufferThreshold_))
        WriteBufferFlush();
}

void TIdIOHandler::WriteLn(std::string_view line) {
    std::string out(line);
    out += "\r\n";
    Write(out);
}

void TIdIOHandler::Write(const StringList& lines, bool writeLinesCount) {
    // If the caller already has a write buffer open, the lines join it, and sending or cancelling
    // is left to that caller.
    const bool started = !writeBufferOpen_;
    if (started) WriteBufferOpen();
    try {
        if (writeLinesCount) WriteInt32(static_cast<std::int32_t>(lines.Count()));
        for (const std::string& line : lines)
            WriteLn(line);
    } catch (...) {
        if (started) WriteBufferCancel();
        throw;
    }
    if (started) WriteBufferClose();
}

void TIdIOHandler::WriteInt32(std::int32_t value, bool convert) {
    Write(ToBytes(static_cast<std::uint32_t>(value), 4, convert));
}

void TIdIOHandler::WriteInt64(std::int64_t value, bool convert) {
    Write(ToBytes(static_cast<std::uint64_t>(value), 8, convert));
}

void TIdIOHandler::Write(std::istream& stream, std::int64_t size, bool writeByteCount) {
    // For a stream of 1000 bytes standing at 200, size 0 rewinds and sends 1000, while size -1
    // sends the 800 that remain. Measuring seeks to the end and back, so the stream must be
    // seekable unless a positive size is given.
    if (size == 0) stream.seekg(0, std::ios::beg);
    if (size <= 0) {
        const std::streampos here = stream.tellg();
        stream.seekg(0, std::ios::end);
        const std::streampos end = stream.tellg();
        stream.seekg(here);
        size = static_cast<std::int64_t>(end - here);
    }
    // Checked before the count is written, so a size that does not fit in 32 bits fails with
    // nothing sent.
    if (!LargeStream && size > INT32_MAX) throw EIdIOHandlerRequiresLargeStream("");
    if (writeByteCount) {
        if (LargeStream) {
            WriteInt64(size);
        } else {
            WriteInt32(static_cast<std::int32_t>(size));
        }
    }
    const WorkScope work(*this, wmWrite, size);
    std::string chunk(static_cast<std::size_t>(SendBufferSize > 0 ? SendBufferSize : IdSendRecvBufferSize),
                      '\0');
    while (size > 0) {
        const auto want = static_cast<std::streamsize>(
            std::min<std::int64_t>(size, static_cast<std::int64_t>(chunk.size())));
        stream.read(chunk.data(), want);
        const std::streamsize got = stream.gcount();
        // A stream that ends before size raises here, when the count and the earlier chunks have
        // already gone to Write.
        if (got <= 0) throw EIdNoDataToRead("No data to read.");
        Write(std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        DoWork(wmWrite, got);
        size -= got;
    }
}

std::int64_t TIdIOHandler::WriteFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file) throw EIdFileNotFound("File \"" + fileName + "\" not found");
    // The size is measured by seeking to the end, and the position must return to the start
    // because Write reads from where the stream stands. An empty file sends nothing and gives 0.
    file.seekg(0, std::ios::end);
    const std::int64_t size = static_cast<std::int64_t>(file.tellg());
    file.seekg(0, std::ios::beg);
    if (size > 0) Write(file, size);
    return size;
}

void TIdIOHandler::WriteBufferOpen(int threshold) {
    // A nested open keeps the outer threshold; its own argument is ignored.
    if (writeBufferOpen_) {
        ++writeBufferDepth_;
        return;
    }
    writeBuffer_.clear();
    writeBufferOpen_ = true;
    writeBufferThreshold_ = threshold;
}

void TIdIOHandler::WriteBufferFlush(int count) {
    if (writeBuffer_.empty()) return;
    std::size_t n = writeBuffer_.size();
    if (count >= 0 && static_cast<std::size_t>(count) < n) n = static_cast<std::size_t>(count);
    // The bytes leave the buffer before they are sent, so a failed send cannot lead to the same
    // bytes going out twice.
    const std::string out = writeBuffer_.substr(0, n);
    writeBuffer_.erase(0, n);
    WriteDirect(out);
}

void TIdIOHandler::WriteBufferClose() {
    if (writeBufferDepth_ > 0) {
        --writeBufferDepth_;
        return;
    }
    try {
        WriteBufferFlush();
    } catch (...) {
        // After a failed send, buffering is switched off too; otherwise later writes would go on
        // collecting in a buffer that nobody closes.
        WriteBufferCancel();
        throw;
    }
    writeBufferOpen_ = false;
}

void TIdIOHandler::WriteBufferClear() {
    writeBuffer_.clear();
}

// Ends all nesting levels at once. A close that an outer caller still makes afterwards finds an
// empty buffer and sends nothing.
void TIdIOHandler::WriteBufferCancel() {
    WriteBufferClear();
    writeBufferOpen_ = false;
    writeBufferDepth_ = 0;
}

} // namespace zora
