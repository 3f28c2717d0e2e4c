/*
 * Packs a list of attachment files into one zip through libzip and unpacks a received zip into a
 * folder. ZipAttachments filters the list and hands what remains to WriteZip, which adds file by
 * file and commits with zip_close. UnzipFile lets ListEntries check all entries first and only
 * then creates the folder and has Extract write them one at a time. Both hand their result back in
 * the caller's list. The libzip handles sit in unique_ptrs, so an exception on the way still
 * releases them.
 */
#include "core/attachment_zip.h"

#include "core/ascii.h"
#include "core/core_globals.h"
#include "core/errors.h"
#include "core/file_names.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace zora {

namespace {

namespace fs = std::filesystem;

std::string ArchiveErrorText(zip_t* archive) {
    return zip_error_strerror(zip_get_error(archive));
}

// A failed zip_open leaves no archive to ask, only a code. The text is copied before
// zip_error_fini releases it.
std::string OpenErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Discarding drops pending changes without writing them, so an exception before zip_close leaves
// the file on disk as it was.
struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

bool IsRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void AddFile(zip_t* archive, const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    // Offset 0 and length -1 mean the whole file. libzip reads the data only in zip_close, so the
    // file must stay in place until WriteZip has finished.
    zip_source_t* source = zip_source_file(archive, path.c_str(), 0, -1);
    if (source == nullptr) throw ZipError("Cannot read '" + path + "': " + ArchiveErrorText(archive));
    const zip_int64_t index =
        zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_GUESS);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds; after a failure it must be
        // freed here.
        zip_source_free(source);
        throw ZipError("Cannot add '" + path + "': " + ArchiveErrorText(archive));
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9) != 0) {
        throw ZipError("Cannot compress '" + path + "': " + ArchiveErrorText(archive));
    }
}

void WriteZip(const std::string& archivePath, const StringList& files) {
    int code = 0;
    Archive archive(zip_open(archivePath.c_str(), ZIP_CREATE, &code));
    if (!archive) throw ZipError("Cannot open '" + archivePath + "': " + OpenErrorText(code));
    for (const std::string& path : files)
        AddFile(archive.get(), path);
    // A failed zip_close leaves the archive open, so its error can still be read and ArchiveCloser
    // then discards it.
    if (zip_close(archive.get()) != 0) {
        throw ZipError("Cannot write '" + archivePath + "': " + ArchiveErrorText(archive.get()));
    }
    static_cast<void>(archive.release()); // zip_close freed it
}

// An entry that becomes a file of the target folder.
struct Unpacked {
    zip_uint64_t index;
    std::string name; // safe for the target folder
    zip_uint64_t size;
};

bool IsFileEntry(zip_t* archive, zip_uint64_t index, std::string_view storedName) {
    if (!storedName.empty() && (storedName.back() == '/' || storedName.back() == '\\')) return false;
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX) {
        // For Unix entries the high 16 bits hold the file mode: 0xA1FF0000 gives octal 120777, a
        // symbolic link, which is skipped. A mode of 0 says nothing about the type, so such an
        // entry counts as a file.
        const auto mode = static_cast<mode_t>(attributes >> 16);
        if (mode != 0 && !S_ISREG(mode)) return false; // links, devices, folders
    }
    return true;
}

std::vector<Unpacked> ListEntries(zip_t* archive, const std::string& zipPath) {
    std::vector<Unpacked> entries;
    std::uint64_t total = 0;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(archive, index, ZIP_FL_ENC_GUESS, &st) != 0 || st.name == nullptr) {
            throw ZipError("Damaged archive '" + zipPath + "': " + ArchiveErrorText(archive));
        }
        if (!IsFileEntry(archive, index, st.name)) continue;
        std::string name = SafeFileName(st.name);
        if (name.empty()) continue;
        // An entry with no recorded size counts as 0, so Extract refuses it at its first byte.
        const zip_uint64_t size = (st.valid & ZIP_STAT_SIZE) != 0 ? st.size : 0;
        total += size;
        // The entry's own size is tested too, because a huge one could wrap the 64-bit total back
        // to a small number that passes.
        if (size > kMaxUnzippedBytes || total > kMaxUnzippedBytes) {
            throw ZipError("Archive '" + zipPath + "' unpacks to more than " +
                           std::to_string(kMaxUnzippedBytes) + " bytes");
        }
        entries.push_back({index, std::move(name), size});
    }
    return entries;
}

// Unpacks into a new file beside the target and renames it over the target,
// so that a link already standing under the entry's name is replaced, never
// followed. Reading stops at the entry's declared size: an entry that holds
// more than it claims is refused.
void Extract(zip_t* archive, const Unpacked& entry, const std::string& folder, const std::string& zipPath) {
    const std::string target = folder + entry.name;
    Entry in(zip_fopen_index(archive, entry.index, 0));
    if (!in)
        throw ZipError("Cannot unpack '" + entry.name + "' from '" + zipPath +
                       "': " + ArchiveErrorText(archive));
    // mkstemp replaces the X characters in this buffer with a unique ending. The file sits in the
    // target folder because rename works only within one file system.
    std::string partPath = folder + ".unzip-XXXXXX";
    const int fd = ::mkstemp(partPath.data());
    if (fd < 0) throw FileError(FileErrorText("Cannot create file", partPath, errno));
    std::unique_ptr<std::FILE, FileCloser> out(::fdopen(fd, "wb"));
    if (!out) {
        ::close(fd);
        ::unlink(partPath.c_str());
        throw FileError(FileErrorText("Cannot create file", partPath, errno));
    }
    // Closes and removes the part file before throwing. Callers build the error first, so errno is
    // read before this cleanup can change it.
    auto fail = [&](auto error) {
        out.reset();
        ::unlink(partPath.c_str());
        throw error;
    };
    std::array<char, 65536> buffer{};
    zip_uint64_t written = 0;
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0)
            fail(ZipError("Damaged entry '" + entry.name + "' in '" + zipPath +
                          "': " + zip_error_strerror(zip_file_get_error(in.get()))));
        if (n == 0) break;
        written += static_cast<zip_uint64_t>(n);
        // Tested before the write: with 10 bytes declared, a first read of 12 throws and none of
        // them is written.
        if (written > entry.size) {
            fail(ZipError("Entry '" + entry.name + "' in '" + zipPath + "' holds more than it declares"));
        }
        if (std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out.get()) !=
            static_cast<std::size_t>(n)) {
            fail(FileError(FileErrorText("Cannot write", target, errno)));
        }
    }
    // Buffered data may fail to be written only at this point. The stream is released first
    // because fclose ends it even on failure, and it must not be closed twice.
    if (std::fclose(out.release()) != 0) fail(FileError(FileErrorText("Cannot write", target, errno)));
    if (std::rename(partPath.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(partPath.c_str());
        throw FileError(FileErrorText("Cannot write", target, err));
    }
}

} // namespace

std::string GetAttachmentZipName() {
    const std::string temp = WithTrailingSlash(UserFolder) + "temp/";
    std::error_code ec;
    fs::create_directories(temp, ec);
    return FreeFilePath(temp, "ZoraMail_Attachments.zip");
}

void ZipAttachments(const std::string& archivePath, StringList& attachments, const StringList& doNotZip) {
    StringList excluded;
    // The index moves on only when an entry stays, since Delete shifts the next one into its
    // place.
    for (std::size_t i = 0; i < attachments.Count();) {
        const std::string& path = attachments[i];
        const bool exists = IsRegularFile(path);
        if (doNotZip.IndexOf(AsciiLowerCase(FileExtension(path))) >= 0) {
            if (exists) excluded.Add(path);
            attachments.Delete(i);
        } else if (exists) {
            ++i;
        } else {
            attachments.Delete(i);
        }
    }
    // With a.txt and b.jpg present and .jpg on the do-not-zip list, the result is the archive
    // followed by b.jpg.
    if (!attachments.Empty()) {
        WriteZip(archivePath, attachments);
        attachments.Clear();
        attachments.Add(archivePath);
    }
    for (const std::string& path : excluded)
        attachments.Add(path);
}

void UnzipFile(StringList& list) {
    // Both inputs are taken out first, because the same list carries the result and is cleared
    // before the archive is opened.
    const std::string zipPath = list.Count() > 0 ? list[0] : std::string();
    const std::string folder = WithTrailingSlash(list.Count() > 1 ? list[1] : std::string());
    list.Clear();
    if (!IsRegularFile(zipPath)) return;

    int code = 0;
    Archive archive(zip_open(zipPath.c_str(), ZIP_RDONLY, &code));
    if (!archive) throw ZipError("Cannot open '" + zipPath + "': " + OpenErrorText(code));
    const std::vector<Unpacked> entries = ListEntries(archive.get(), zipPath);

    std::error_code ec;
    fs::create_directory(folder, ec);
    if (ec) throw FileError(FileErrorText("Cannot create folder", folder, ec.value()));
    std::vector<std::string> unpacked; // entries of the same name land in one file
    for (const Unpacked& entry : entries) {
        Extract(archive.get(), entry, folder, zipPath);
        std::string path = folder + entry.name;
        if (std::find(unpacked.begin(), unpacked.end(), path) == unpacked.end()) {
            unpacked.push_back(std::move(path));
        }
    }
    // Filled only after the last entry is out, so an exception part way leaves the list empty.
    list = StringList(std::move(unpacked));
}

} // namespace zora
