#pragma once
// The httpmail (WebDAV) peer that tests/peers starts (webdav_peer.js): an
// account is a folder of files it reads anew with every request, so each
// test makes accounts of its own and sees every request they got.

#include <string>
#include <vector>

namespace zora::test {

struct WebDavUserOptions {
    std::string auth = "basic"; // or "digest"
    std::string davPrefix;      // the prefix the replies write for "DAV:"; empty: "D"
};

struct WebDavUser {
    std::string name;
    std::string password;
    std::string home;
    std::string url;    // http://127.0.0.1:WEBDAV_PORT/NAME/
    std::string tlsUrl; // https://localhost:WEBDAVS_PORT/NAME/
};

// A new account with the special folders "inbox", "sentitems" and "deleteditems".
WebDavUser NewWebDavUser(const std::string& hint, const WebDavUserOptions& options = {});

// The message file name in the folder (made when missing), bytes as given.
void PutWebDavMessage(const WebDavUser& user, const std::string& folder, const std::string& name,
                      const std::string& bytes);
void MakeWebDavFolder(const WebDavUser& user, const std::string& folder);
// The folder's message file names, in the order the peer lists them.
std::vector<std::string> WebDavMessageNames(const WebDavUser& user, const std::string& folder);
std::string WebDavMessage(const WebDavUser& user, const std::string& folder, const std::string& name);
// The faults the peer plays (the JSON list its header describes).
void SetWebDavFaults(const WebDavUser& user, const std::string& json);

struct WebDavRequest {
    std::string method;
    std::string path;
    std::string listener;    // WEBDAV_PORT, WEBDAVS_PORT or WEBDAV_OTHER_PORT
    std::string credentials; // "none", "ok" or "bad"
    std::string depth;
    std::string destination;
    std::string saveInSent;
    std::string contentType;
    std::string userAgent;
    std::string body; // PROPFIND and BMOVE; else the body's length
};
// Every request the account got, oldest first; with credentials only those that carried right ones.
std::vector<WebDavRequest> WebDavRequests(const WebDavUser& user);
std::vector<WebDavRequest> AnsweredWebDavRequests(const WebDavUser& user);
// Every POST the account got, whole, oldest first.
std::vector<std::string> WebDavPosts(const WebDavUser& user);

} // namespace zora::test
