#pragma once
// Reading a feed document from the web: downloaded over HTTP(S) into a new
// file "temp/news<n>.xml" of the profile, with time-outs, a size cap and a
// bound on redirects, then parsed. Runs on a worker thread; a download that
// fails leaves no file behind.

#include "feeds/feed_document.h"
#include "platform/socks.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace zora {

struct FeedLimits {
    std::chrono::milliseconds connect{30000};
    std::chrono::milliseconds stall{60000}; // no byte for this long
    std::chrono::milliseconds total{180000};
    long maxRedirects = 5;
};

// What the downloads use; tests shorten it. Set on the main thread while no
// download runs.
extern FeedLimits FeedDownloadLimits;

struct FeedRead {
    bool Downloaded = false;
    std::string Error; // for the user: why it was not read
    std::string File;  // the download, while it is kept
    FeedDocument Document;
    bool Read() const { return Downloaded && Document.Parsed; }
};

// `progress` gets the bytes received and expected (0: unknown) and may stop
// the download by returning false.
FeedRead ReadFeed(const std::string& url, const std::string& userFolder, const TIdSocksInfo& proxy,
                  const std::function<bool(std::int64_t, std::int64_t)>& progress);

// The file "temp/news<n>.xml" of the folder for the smallest n that names no
// file yet, made empty (so that no other download takes it). Throws FileError.
std::string NewFeedFile(const std::string& userFolder);

} // namespace zora
