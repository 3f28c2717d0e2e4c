/*
 * Steers the WebDAV peer and looks at its work through files alone, without sending it a request.
 * NewWebDavUser comes first: it makes the home folder under WEBDAV_ROOT that the other functions
 * build their paths on. Tests put messages under "folders" and faults into faults.json, and read
 * back what happened from requests.log and "posted".
 */
#include "tests/support/webdav_peer.h"

#include "tests/support/peers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace zora::test {
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as empty, so an account without a requests.log has no
// requests, and a missing message looks like an empty one.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Written beside and renamed into place: the peer never reads half a file.
void WriteFile(const fs::path& path, const std::string& bytes) {
    // "a.eml" is written as ".a.eml.tmp" in the same folder, which keeps the rename within one
    // file system. The leading dot hides it from WebDavMessageNames.
    const fs::path tmp = path.parent_path() / ("." + path.filename().string() + ".tmp");
    {
        // The block closes the stream, so all bytes are written out before the rename.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    fs::rename(tmp, path);
}

// Turns "a%09b" into a, tab, b. A percent sign with fewer than two characters behind it is kept;
// otherwise hex digits must follow, as stoi throws when it finds no number.
std::string Unescaped(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '%' && i + 2 < field.size()) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The counter tells calls in one process apart, the process id tells parallel test programs apart,
// and the random number helps when a process id comes round again.
std::string Token() {
    static std::atomic<unsigned> counter{0};
    std::random_device device;
    return std::to_string(::getpid()) + "x" + std::to_string(++counter) + "x" +
           std::to_string(device() % 100000);
}

} // namespace

WebDavUser NewWebDavUser(const std::string& hint, const WebDavUserOptions& options) {
    WebDavUser user;
    // The name becomes part of a path and of URLs, so only letters and digits of the hint stay:
    // "my user!" gives "myuser-" and a token.
    std::string clean;
    for (const char c : hint)
        if (std::isalnum(static_cast<unsigned char>(c))) clean += c;
    user.name = (clean.empty() ? "user" : clean) + "-" + Token();
    user.password = "pw-" + Token();
    user.home = (fs::path(PeerValue("WEBDAV_ROOT")) / user.name).string();
    fs::create_directories(fs::path(user.home) / "folders");
    for (const char* folder : {"inbox", "sentitems", "deleteditems"})
        MakeWebDavFolder(user, folder);
    // The JSON is joined without escaping, so auth and davPrefix must not hold quotes or
    // backslashes. The password is made only of characters that need none.
    std::string account = "{\"password\": \"" + user.password + "\", \"auth\": \"" + options.auth + "\"";
    if (!options.davPrefix.empty()) account += ", \"davPrefix\": \"" + options.davPrefix + "\"";
    // Written after the folders, so they are all there once the account file appears.
    WriteFile(fs::path(user.home) / "account.json", account + "}\n");
    user.url = "http://" + PeerValue("HOST") + ":" + PeerValue("WEBDAV_PORT") + "/" + user.name + "/";
    user.tlsUrl =
        "https://" + PeerValue("TLS_HOST") + ":" + PeerValue("WEBDAVS_PORT") + "/" + user.name + "/";
    return user;
}

void MakeWebDavFolder(const WebDavUser& user, const std::string& folder) {
    fs::create_directories(fs::path(user.home) / "folders" / folder);
}

void PutWebDavMessage(const WebDavUser& user, const std::string& folder, const std::string& name,
                      const std::string& bytes) {
    MakeWebDavFolder(user, folder);
    WriteFile(fs::path(user.home) / "folders" / folder / name, bytes);
}

std::vector<std::string> WebDavMessageNames(const WebDavUser& user, const std::string& folder) {
    std::vector<std::string> names;
    const fs::path dir = fs::path(user.home) / "folders" / folder;
    // A folder that does not exist gives an empty list, not an exception.
    if (!fs::exists(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir))
        if (!entry.path().filename().string().starts_with("."))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string WebDavMessage(const WebDavUser& user, const std::string& folder, const std::string& name) {
    return ReadFile(fs::path(user.home) / "folders" / folder / name);
}

// Replaces the whole earlier list of faults.
void SetWebDavFaults(const WebDavUser& user, const std::string& json) {
    WriteFile(fs::path(user.home) / "faults.json", json);
}

std::vector<WebDavRequest> WebDavRequests(const WebDavUser& user) {
    std::vector<WebDavRequest> requests;
    std::istringstream lines(ReadFile(fs::path(user.home) / "requests.log"));
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> f;
        std::istringstream fields(line);
        std::string field;
        // Fields are split before they are unescaped; the other way round, an escaped tab within a
        // field would split it.
        while (std::getline(fields, field, '\t'))
            f.push_back(Unescaped(field));
        // getline yields no last field when the line ends in a tab, so missing fields are filled
        // up as empty ones and f[9] always exists.
        f.resize(10);
        requests.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9]});
    }
    return requests;
}

std::vector<WebDavRequest> AnsweredWebDavRequests(const WebDavUser& user) {
    std::vector<WebDavRequest> all = WebDavRequests(user);
    // Drops requests with "none" as well as "bad", such as a first try without credentials.
    std::erase_if(all, [](const WebDavRequest& r) { return r.credentials != "ok"; });
    return all;
}

std::vector<std::string> WebDavPosts(const WebDavUser& user) {
    std::vector<std::string> posts;
    const fs::path dir = fs::path(user.home) / "posted";
    // Without a "posted" folder there are no posts to report.
    if (!fs::exists(dir)) return posts;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".eml") files.push_back(entry.path());
    // Oldest first holds as far as the peer's file names sort in the order of arrival.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files)
        posts.push_back(ReadFile(file));
    return posts;
}

} // namespace zora::test
