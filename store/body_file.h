#pragma once
// "Mail.dat" held open for the session: reads and writes at 64-bit
// positions, so a body file above 2 GiB works like any other.

#include <cstddef>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace zora {

class BodyFile {
public:
    BodyFile() = default;
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;
    ~BodyFile();

    // Opens for reading and writing, creating an empty file when there is
    // none; closes the file held before. Throws FileError.
    void Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& Path() const { return path_; }

    // Throws FileError, or StoreError when the file is not open.
    std::int64_t Size() const;
    void WriteAt(std::int64_t pos, std::string_view bytes);
    // Exactly n bytes; throws StoreError when the file ends before them.
    void ReadAt(std::int64_t pos, char* out, std::size_t n) const;
    // Flushes what was written to the disk.
    void Sync();

    // The bytes below `end` belong to copies that the index names, also where
    // the file has lost them: appends go at or past it. Reset by Open.
    void Reserve(std::int64_t end);
    // Where the next copy goes: the end of the file or of the reserved bytes.
    std::int64_t AppendPosition() const;

    // Room for a copy of `bytes` at AppendPosition, reserved for a write
    // outside the lock that serialises the claims.
    struct Claim {
        std::int64_t Start = 0;
        std::uint64_t Opening = 0; // which opening of the file the room is in
    };
    Claim ClaimAppend(std::int64_t bytes);
    // Writes into claimed room; a claim on a file closed or opened again
    // since raises StoreError and writes nothing. Open and Close wait for a
    // write under way.
    void WriteClaimed(const Claim& claim, std::int64_t pos, std::string_view bytes);

private:
    int Fd() const;
    void Write(int fd, std::int64_t pos, std::string_view bytes) const;

    int fd_ = -1;
    std::string path_;
    std::int64_t reserved_ = 0;
    std::uint64_t openings_ = 0;
    // Held shared by claimed writes, alone by Open and Close.
    std::shared_mutex opening_;
};

} // namespace zora
