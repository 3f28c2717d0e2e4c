#include "store/stored_attachments.h"

#include "core/ascii.h"
#include "core/attachment_zip.h"
#include "core/core_globals.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/file_names.h"
#include "core/language_texts.h"
#include "core/text_helpers.h"
#include "maillib/file_sink.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/encoded_names.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

namespace zora {

namespace {

namespace fs = std::filesystem;

constexpr int kCouldNotSave = 8; // message "Could not save "

struct ExtensionRule {
    std::string_view typePart; // a substring of the media type
    std::string_view stem;     // the name of a part without one
    std::string_view extension;
};
constexpr std::array<ExtensionRule, 5> kExtensionRules = {{
    {"message", "message", ".eml"},
    {"image/jpeg", "image", ".jpeg"},
    {"image/jpg", "image", ".jpg"},
    {"image/gif", "image", ".gif"},
    {"image/bmp", "image", ".bmp"},
}};

// The name a file is saved under in a folder: the last part of a path, NUL
// bytes and names of dots alone gone.
std::string TargetName(std::string_view name, std::string_view contentType) {
    std::string t = SafeFileName(name);
    if (t.empty()) t = contentType == "message/rfc822" ? "message.eml" : "unknown.dat";
    return t;
}

// A name from mail: "/" in it becomes "_" as it always has, so only a "\"
// path is cut off.
std::string PartTargetName(std::string_view name, std::string_view contentType) {
    std::string t(name);
    std::replace(t.begin(), t.end(), '/', '_');
    return TargetName(t, contentType);
}

// Writes the part's content into a file just created for it; a part whose
// content is gone (a blocked attachment) counts as a failure.
bool WriteContent(TIdAttachment& part, const std::string& path) {
    try {
        const bool readable = static_cast<bool>(part.OpenLoadStream());
        part.CloseLoadStream();
        if (!readable) throw FileError("The attachment's content is gone");
        FileSink sink;
        sink.OpenExisting(path);
        part.SaveToStream(sink);
        sink.Close();
        return true;
    } catch (const std::exception&) {
        std::error_code ec;
        fs::remove(path, ec);
        return false;
    }
}

// Writes the part under a free name made of `name`; empty when no file could
// be made or written.
std::string WriteUnique(TIdAttachment& part, const std::string& folder, std::string_view name,
                        bool plainFirst) {
    std::string path;
    try {
        path = CreateFreeFile(folder, name, plainFirst);
    } catch (const FileError&) {
        return {};
    }
    return WriteContent(part, path) ? path : std::string();
}

std::string CouldNotSaveText(const std::string& path) {
    return MessageTexts[kCouldNotSave] + path;
}

// A folder of its own below temp for one archive, so that its entries replace
// nothing else there; removed with what it holds when done.
class UnpackFolder {
public:
    explicit UnpackFolder(const std::string& temp) : path_(temp + "unzip-XXXXXX") {
        if (::mkdtemp(path_.data()) == nullptr)
            throw FileError(FileErrorText("Cannot create folder", path_, errno));
    }
    UnpackFolder(const UnpackFolder&) = delete;
    UnpackFolder& operator=(const UnpackFolder&) = delete;
    ~UnpackFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void SaveAndUnzip(TIdAttachment& part, const std::string& folder, std::string_view name,
                  AttachmentSaveReport& report) {
    const std::string temp = WithTrailingSlash(UserFolder) + "temp/";
    fs::create_directories(temp);
    const std::string zipPath = CreateFreeFile(temp, PartTargetName(name, {}));
    if (!WriteContent(part, zipPath)) throw FileError(CouldNotSaveText(zipPath));
    const UnpackFolder unpack(temp);
    StringList files({zipPath, unpack.path()});
    UnzipFile(files);
    CopyFilesToFolder(files, folder, report);
}

// Reads the stored mail and hands each attachment part with its index among
// the message's parts to visit.
void ForEachStoredAttachment(const TMailFile& record,
                             const std::function<void(TIdAttachment& part, int index)>& visit) {
    const std::string temp = WithTrailingSlash(UserFolder) + "temp";
    std::error_code ec;
    fs::create_directories(temp, ec); // where the reader keeps the parts' contents
    TIdMessage message;
    message.SetAttachmentTempDirectory(temp);
    message.NoEncode = false;
    message.NoDecode = false;
    std::istringstream text(ReadFromMailStore(record));
    message.LoadFromStream(text);
    for (std::size_t i = 0; i < message.MessageParts.Count(); ++i) {
        TIdMessagePart& part = message.MessageParts[i];
        if (part.PartType() == TIdMessagePartType::mptAttachment) {
            visit(static_cast<TIdAttachment&>(part), static_cast<int>(i));
        }
    }
}

} // namespace

std::string MimeTypeToExtension(std::string_view fileName, std::string_view contentType, int index) {
    std::string name(fileName);
    BlankControlChars(name);
    const std::string number = std::to_string(index);
    if (!name.empty()) {
        if (!FileExtension(name).empty()) return name;
        for (const ExtensionRule& rule : kExtensionRules) {
            if (contentType.find(rule.typePart) != std::string_view::npos) {
                return name + number + std::string(rule.extension);
            }
        }
        return name;
    }
    std::string result;
    for (const ExtensionRule& rule : kExtensionRules) { // the last match wins
        if (contentType.find(rule.typePart) != std::string_view::npos) {
            result = std::string(rule.stem) + number + std::string(rule.extension);
        }
    }
    return result.empty() ? "unknown" + number + ".dat" : result;
}

std::string SaveAttachmentPartAs(TIdAttachment& part, const std::string& folder, std::string_view fileName,
                                 bool allowUnzip, AttachmentSaveReport& report) {
    if (allowUnzip && AsciiLowerCase(FileExtension(fileName)) == ".zip") {
        SaveAndUnzip(part, folder, fileName, report);
        return {};
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    const std::string target = PartTargetName(fileName, part.ContentType());
    std::string path = WriteUnique(part, folder, target, true);
    if (!path.empty()) return path;
    // The name itself is refused (too long for the file system, say): keep
    // only its extension.
    const std::string extension = fileName == "." ? std::string("unknown.dat") : FileExtension(target);
    path = WriteUnique(part, folder, extension, false);
    if (!path.empty()) return path;
    report.CouldNotSave(CouldNotSaveText(WithTrailingSlash(folder) + "0" + extension));
    return {};
}

std::string SaveAttachmentPart(TIdAttachment& part, const std::string& folder, bool allowUnzip,
                               AttachmentSaveReport& report) {
    return SaveAttachmentPartAs(part, folder, part.FileName, allowUnzip, report);
}

void CopyFilesToFolder(StringList& files, const std::string& folder, AttachmentSaveReport& report) {
    for (std::size_t i = 0; i < files.Count(); ++i) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        const std::string source = files[i];
        std::string path;
        try {
            path = CreateFreeFile(folder, TargetName(source, {}));
        } catch (const FileError&) {
            report.CouldNotSave(CouldNotSaveText(WithTrailingSlash(folder) + TargetName(source, {})));
            continue;
        }
        if (CopyFileBlockwise(source, path)) {
            files[i] = path;
        } else {
            fs::remove(path, ec);
            report.CouldNotSave(CouldNotSaveText(path));
        }
    }
}

std::string ExtractStoredAttachment(const TMailFile& record, const std::string& folder,
                                    const std::string& name, AttachmentSaveReport& report) {
    std::string path;
    ForEachStoredAttachment(record, [&](TIdAttachment& part, int index) {
        const std::string type = AsciiLowerCase(part.ContentType());
        const std::string listed =
            type == "message/rfc822" ? "message" + std::to_string(index) + ".eml"
                                     : DecodeEncodedFileName(MimeTypeToExtension(part.FileName, type, index));
        if (listed != name) return;
        std::string saved = SaveAttachmentPartAs(part, folder, name, false, report);
        if (!saved.empty()) path = std::move(saved);
    });
    return path;
}

void SaveStoredAttachments(const TMailFile& record, const std::string& folder, StringList& paths,
                           AttachmentSaveReport& report) {
    ForEachStoredAttachment(record, [&](TIdAttachment& part, int) {
        std::string path = SaveAttachmentPart(part, folder, false, report);
        if (!path.empty()) paths.Add(std::move(path));
    });
}

} // namespace zora
