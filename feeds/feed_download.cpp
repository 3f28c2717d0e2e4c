/*
 * Fetches a feed over HTTP into a fresh file of its own and parses what was stored. ReadFeed
 * reserves the file through NewFeedFile, streams the reply into it, and hands the finished file's
 * contents, with the charset HTTP named, to ParseFeed. Once the download is complete the file
 * stays, even when parsing fails, and its path is in File.
 */
#include "feeds/feed_download.h"

#include "core/ascii.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "platform/http_get.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zora {

FeedLimits FeedDownloadLimits;

namespace {

// The charset parameter of a Content-Type value, quoted or not.
std::string HttpCharsetOf(std::string_view contentType) {
    const std::string lower = AsciiLowerCase(contentType);
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos) return {};
    // The position found in the lower-case copy is used on the original. In text/xml;
    // Charset="UTF-8" the match is at 10, so the value starts at 18 and then loses its quotes.
    std::string_view value = std::string_view(contentType).substr(at + 8);
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (value.front() == ' ' || value.front() == '"' || value.front() == '\''))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\''))
        value.remove_suffix(1);
    return std::string(value);
}

} // namespace

std::string NewFeedFile(const std::string& userFolder) {
    const std::string folder = userFolder + "temp/";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (int n = 0;; ++n) {
        const std::string path = folder + "news" + std::to_string(n) + ".xml";
        // O_EXCL makes looking and creating one step, so two downloads cannot get the same name;
        // with news0.xml and news1.xml there, the result is news2.xml.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a name already in use leads to the next number. Other failures, such as a folder
        // that could not be made, would repeat for ever.
        if (errno != EEXIST) throw FileError(FileErrorText("Cannot create", path, errno));
    }
}

FeedRead ReadFeed(const std::string& url, const std::string& userFolder, const TIdSocksInfo& proxy,
                  const std::function<bool(std::int64_t, std::int64_t)>& progress) {
    FeedRead read;
    try {
        read.File = NewFeedFile(userFolder);
    } catch (const FileError& e) {
        read.Error = e.what();
        return read;
    }
    HttpOptions options;
    const FeedLimits limits = FeedDownloadLimits;
    options.timeouts = {limits.connect, limits.total};
    options.stall = limits.stall;
    options.maxBytes = static_cast<std::int64_t>(kMaxFeedBytes);
    options.maxRedirects = limits.maxRedirects;
    options.proxy = proxy;
    options.progress = progress;
    std::ofstream out(read.File, std::ios::binary | std::ios::trunc);
    const HttpReply reply = HttpFetch(url, options, [&out](std::string_view piece) {
        out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        return static_cast<bool>(out);
    });
    // Closed before the stream is tested, since this writes out what is still buffered and can
    // itself fail.
    out.close();
    if (reply.ok && !out) read.Error = "The download could not be stored.";
    if (!reply.ok) read.Error = reply.error;
    if (!read.Error.empty()) {
        std::error_code ignored;
        std::filesystem::remove(read.File, ignored);
        read.File.clear();
        return read;
    }
    read.Downloaded = true;
    try {
        read.Document = ParseFeed(ReadFileToString(read.File), HttpCharsetOf(reply.contentType));
        read.Error = read.Document.Error;
    } catch (const FileError& e) {
        read.Error = e.what();
    }
    return read;
}

} // namespace zora
