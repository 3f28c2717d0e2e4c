#pragma once
// The buffered line reader and writer under every mail connection and under
// the message loader and saver. A concrete handler supplies the transport:
// ReadFromSource() fills the input buffer, WriteDirect() sends.
//
// Time-outs: every read has one (ReadTimeout, else 60 s) and a read that
// runs out of it raises EIdReadTimeout; it never passes for an empty line.
// Only CheckForDataOnSource() and Readable() wait without failing.

#include "core/string_list.h"
#include "maillib/captured_lines.h"
#include "maillib/id_exception.h"
#include "maillib/work_events.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace zora {

inline constexpr int IdMaxLineLengthDefault = 16384;
inline constexpr int IdSendRecvBufferSize = 32768;
inline constexpr int IdTimeoutDefault = -1;
// What one capture may hold before it is refused, so that a hostile server
// cannot fill the memory with an endless list or message.
inline constexpr std::int64_t IdMaxCapturedBytesDefault = 128LL * 1024 * 1024;

enum TIdMaxLineAction { maException, maSplit };

ZORA_ID_EXCEPTION(EIdReadLnMaxLineLengthExceeded, EIdException);
ZORA_ID_EXCEPTION(EIdConnClosedGracefully, EIdException);
ZORA_ID_EXCEPTION(EIdMaxCaptureLineExceeded, EIdException);
ZORA_ID_EXCEPTION(EIdMaxCapturedBytesExceeded, EIdException);
ZORA_ID_EXCEPTION(EIdNoDataToRead, EIdException);
ZORA_ID_EXCEPTION(EIdFileNotFound, EIdException);
ZORA_ID_EXCEPTION(EIdIOHandlerRequiresLargeStream, EIdException);
ZORA_ID_EXCEPTION(EIdReadTimeout, EIdException);
ZORA_ID_EXCEPTION(EIdNotConnected, EIdException);

// Received bytes not yet consumed. Consuming reports read work.
class TIdBuffer {
public:
    std::size_t Size() const { return end_ - start_; }
    std::string_view View() const { return {data_.get() + start_, Size()}; }
    void Append(std::string_view bytes);
    // Removes and returns the first count bytes (at most Size()).
    std::string Extract(std::size_t count);
    // Removes the first count bytes (at most Size()) unread.
    void Consume(std::size_t count);
    // Room for size more bytes at the end, for a read straight into the
    // buffer; Commit(n) then keeps the first n of them.
    char* Reserve(std::size_t size);
    void Commit(std::size_t count) { end_ += count; }
    void Clear() { start_ = end_ = 0; }

    TIdComponent* WorkTarget = nullptr;

private:
    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
    std::size_t start_ = 0;
    std::size_t end_ = 0;
};

class TIdIOHandler : public TIdComponent {
public:
    TIdIOHandler();
    ~TIdIOHandler() override;

    std::string Host;
    int Port = 0;
    int MaxLineLength = IdMaxLineLengthDefault;
    TIdMaxLineAction MaxLineAction = maSplit;
    int RecvBufferSize = IdSendRecvBufferSize;
    int SendBufferSize = IdSendRecvBufferSize;
    // Byte counts on the wire: false 32-bit, true 64-bit.
    bool LargeStream = false;
    int MaxCapturedLines = -1;                                 // -1: no limit
    std::int64_t MaxCapturedBytes = IdMaxCapturedBytesDefault; // <= 0: no limit
    // Milliseconds; IdTimeoutDefault or 0 mean the transport's default.
    int ReadTimeout = IdTimeoutDefault;

    bool Opened() const { return opened_; }
    bool ClosedGracefully() const { return closedGracefully_; }
    // Set by each ReadLn.
    bool ReadLnWasSplit() const { return readLnSplit_; }
    bool ReadLnTimedOut() const { return readLnTimedOut_; }
    TIdBuffer& InputBuffer() { return inputBuffer_; }

    // Life cycle.
    virtual void Open();
    virtual void Close();
    void CloseGracefully() { closedGracefully_ = true; }
    virtual bool Connected();
    // Raises EIdConnClosedGracefully once the peer has closed and (unless
    // ignoreBuffer) nothing is left to read.
    virtual void CheckForDisconnect(bool raiseIfDisconnected = true, bool ignoreBuffer = false);
    // Waits up to timeoutMs for input and takes in what came; true when
    // unread input is buffered. Never fails on a time-out.
    virtual bool CheckForDataOnSource(int timeoutMs = 0);
    // Whether the source has input within timeoutMs, without reading it.
    virtual bool Readable(int timeoutMs = IdTimeoutDefault) = 0;

    // Reading.
    // One line without its terminator; with terminator LF a CR before it is
    // dropped. A line longer than maxLength (-1: MaxLineLength) is split or
    // refused by MaxLineAction.
    std::string ReadLn(std::string_view terminator = "\n", int timeoutMs = IdTimeoutDefault,
                       int maxLength = -1);
    // A line equal to delim sets msgEnd; any other loses one leading ".".
    std::string ReadLnRFC(bool& msgEnd, std::string_view terminator = "\n", std::string_view delim = ".");
    // ReadLn that always splits; wasSplit tells whether the line was cut.
    std::string ReadLnSplit(bool& wasSplit, std::string_view terminator = "\n",
                            int timeoutMs = IdTimeoutDefault, int maxLength = -1);
    // Lines, each trimmed, until one is not empty or failCount were empty.
    std::string ReadLnWait(int failCount = INT_MAX);
    // One whole line whatever MaxLineLength says, pieces joined; false (and
    // the line unfinished) when it would pass limit bytes.
    bool ReadLnWhole(std::string& line, std::int64_t limit);
    // Lines up to one equal to delim; with dot transparency a leading ".."
    // loses one ".". A list receives one entry a line, a stream each line
    // with CR LF.
    void Capture(StringList& dest, int& lineCount, std::string_view delim = ".",
                 bool usesDotTransparency = true);
    void Capture(std::ostream& dest, int& lineCount, std::string_view delim = ".",
                 bool usesDotTransparency = true);
    void Capture(StringList& dest, std::string_view delim = ".", bool usesDotTransparency = true);
    void Capture(std::ostream& dest, std::string_view delim = ".", bool usesDotTransparency = true);
    // Lines kept compactly: the way to hold a server's listing.
    void Capture(CapturedLines& dest, std::string_view delim = ".", bool usesDotTransparency = true);
    // Appended to dest, each line with CR LF.
    void Capture(std::string& dest, std::string_view delim = ".", bool usesDotTransparency = true);
    // count > 0: exactly count bytes; count < 0: one read and whatever is
    // buffered. Appended to buffer, or replacing it.
    void ReadBytes(std::string& buffer, int count, bool append = true);
    // count -1 (and not until disconnect): the count comes first on the wire.
    void ReadStream(std::ostream& stream, std::int64_t count = -1, bool readUntilDisconnect = false);
    std::int32_t ReadInt32(bool convert = true);
    std::int64_t ReadInt64(bool convert = true);
    // Everything that arrives while reads keep bringing something.
    std::string AllData();

    // Writing.
    void Write(std::string_view bytes);
    void WriteLn(std::string_view line = {});
    // The lines go out in one piece.
    void Write(const StringList& lines, bool writeLinesCount = false);
    // size < 0: from the current position to the end; 0: the whole stream.
    void Write(std::istream& stream, std::int64_t size = 0, bool writeByteCount = false);
    void WriteInt32(std::int32_t value, bool convert = true);
    void WriteInt64(std::int64_t value, bool convert = true);
    std::int64_t WriteFile(const std::string& fileName);

    // Write buffer: writes collect until flushed or closed. Opening it while
    // open nests: what is buffered stays, and only the outermost close sends.
    void WriteBufferOpen(int threshold = -1);
    void WriteBufferFlush(int count = -1);
    void WriteBufferClose();
    void WriteBufferClear();
    void WriteBufferCancel();
    bool WriteBufferingActive() const { return writeBufferOpen_; }

protected:
    // Takes what the transport has into InputBuffer(): bytes read, 0 at the
    // end of the data, -1 when nothing came within timeoutMs.
    virtual long ReadFromSource(int timeoutMs) = 0;
    // The base part checks for a disconnect; transports send after it.
    virtual void WriteDirect(std::string_view bytes);
    // The time-out a read with the given argument waits, in milliseconds.
    int EffectiveReadTimeout(int timeoutMs) const;

    TIdBuffer inputBuffer_;

private:
    // Reads until at least count bytes are buffered.
    void FillInputBuffer(std::size_t count);
    // Hands each captured line (without its line end) to take.
    void CaptureLines(const std::function<void(std::string_view)>& take, int& lineCount,
                      std::string_view delim, bool usesDotTransparency);

    bool opened_ = false;
    bool closedGracefully_ = false;
    bool readLnSplit_ = false;
    bool readLnTimedOut_ = false;
    bool writeBufferOpen_ = false;
    int writeBufferDepth_ = 0; // opens inside the outermost one
    int writeBufferThreshold_ = -1;
    std::string writeBuffer_;
};

} // namespace zora
