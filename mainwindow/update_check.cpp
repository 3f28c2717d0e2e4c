/*
 * Fetches a page of limited size into memory and has its text classified as a version reply. An
 * unset address, a failed request and a page without a version number all end as NotAVersion with
 * a text for the user.
 */
#include "mainwindow/update_check.h"

#include "platform/http_get.h"

#include <cstdint>
#include <string_view>

namespace zora {

namespace {
// Enough for a version number; a larger page is none.
constexpr std::int64_t kMaxVersionPage = 64 * 1024;
} // namespace

VersionPageResult FetchVersionPage(const std::string& url) {
    if (url.empty()) return {VersionReply::NotAVersion, "No address to check for updates is set."};
    HttpOptions options;
    options.maxBytes = kMaxVersionPage;
    std::string page;
    const HttpReply reply = HttpFetch(url, options, [&page](std::string_view piece) {
        page.append(piece);
        return true;
    });
    // Tested before the page is classified, so pieces that came before a failure are not taken for
    // a version.
    if (!reply.ok) return {VersionReply::NotAVersion, reply.error};
    const VersionReply kind = ClassifyVersionReply(page);
    if (kind == VersionReply::NotAVersion) return {kind, "The update page holds no version number."};
    return {kind, {}};
}

} // namespace zora
