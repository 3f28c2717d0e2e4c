/*
 * Connects tests to the mail servers described by a file of key=value lines, which is read once
 * and then looked up through PeerValue(). Mail users are made, filled and read back directly on
 * disk, as Maildir folders below MAIL_ROOT, and mail accepted over SMTP is read from pairs of
 * .envelope and .eml files. CutProxy differs in that it starts a child process, learns its port
 * from the child's output and ends it in the destructor. Failures mostly surface as exceptions, so
 * a test stops at the step that broke.
 */
#include "tests/support/peers.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zora::test {
namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffered bytes, so the check that follows also catches a write that
    // fails only at the end, as on a full disk.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The build's own peers, unless the environment names peers started by hand.
std::string PeersEnvPath() {
    const char* path = std::getenv("ZORA_PEERS_ENV");
    return path && *path ? path : ZORA_PEERS_ENV;
}

// The file is read on the first call only; later changes to it or to the environment variable have
// no effect. A missing file leaves the map empty, and PeerValue() then reports the key. Lines
// split at the first '=', so "A=b=c" gives key "A" and value "b=c", and the last of several equal
// keys wins.
const std::map<std::string, std::string>& PeersEnv() {
    static std::once_flag once;
    static std::map<std::string, std::string> values;
    std::call_once(once, [] {
        std::ifstream in(PeersEnvPath());
        std::string line;
        while (std::getline(in, line)) {
            size_t eq = line.find('=');
            if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
        }
    });
    return values;
}

std::string RandomHex(size_t digits) {
    static std::mutex m;
    static std::random_device device;
    std::lock_guard lock(m);
    std::string out;
    while (out.size() < digits)
        out += "0123456789abcdef"[device() % 16];
    return out;
}

void StopChild(pid_t& pid) {
    // kill() with -1 would signal every process this one may signal, and with 0 its own process
    // group. Setting pid to -1 below also makes a second call harmless.
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    pid = -1;
}

} // namespace

std::string PeerValue(const std::string& key) {
    const auto& env = PeersEnv();
    auto it = env.find(key);
    if (it == env.end())
        throw std::runtime_error("no " + key + " in " + PeersEnvPath() + " (are the test peers running?)");
    return it->second;
}

int PeerPort(const std::string& key) {
    return std::stoi(PeerValue(key));
}

// The passwd file is put in place last, when the Maildir already exists and has its owner, so the
// login never appears before its mailbox.
MailUser NewMailUser(const std::string& hint, const MailUserOptions& options) {
    std::string clean;
    // Only letters and digits survive, which keeps ':' out of the passwd line and '/' out of the
    // path: "Big Inbox!" becomes "biginbox".
    for (char c : hint)
        if (std::isalnum(static_cast<unsigned char>(c))) clean += static_cast<char>(std::tolower(c));
    MailUser user;
    fs::path home;
    // create_directory() returns false for a folder that already exists, so testing a name and
    // claiming it are one step, and tests running in parallel cannot both get it.
    do { // a name no test of this run has had
        user.name = (clean.empty() ? "user" : clean) + "-" + RandomHex(10);
        home = fs::path(PeerValue("MAIL_ROOT")) / user.name;
    } while (!fs::create_directory(home));
    user.password = options.password.empty() ? RandomHex(16) : options.password;
    user.maildir = (home / "Maildir").string();
    for (const char* sub : {"cur", "new", "tmp"})
        fs::create_directories(home / "Maildir" / sub);
    if (::geteuid() == 0) { // dovecot reads mail as the uid in the passwd-file, never as root
        const uid_t uid = static_cast<uid_t>(std::stoul(PeerValue("MAIL_UID")));
        const gid_t gid = static_cast<gid_t>(std::stoul(PeerValue("MAIL_GID")));
        for (const auto& dir :
             {home, home / "Maildir", home / "Maildir/cur", home / "Maildir/new", home / "Maildir/tmp"})
            if (::chown(dir.c_str(), uid, gid) != 0) throw std::runtime_error("cannot chown " + dir.string());
    }
    // The user's passwd-file, renamed into place: dovecot never reads half of it.
    WriteFile(home / ".passwd.tmp", user.name + ":{PLAIN}" + user.password + ":" + PeerValue("MAIL_UID") +
                                        ":" + PeerValue("MAIL_GID") + "::" + home.string() +
                                        "::" + options.userdbFields + "\n");
    fs::rename(home / ".passwd.tmp", home / "passwd");
    return user;
}

std::string DeliverMessage(const std::string& maildir, const std::string& bytes) {
    // Seconds first, zero-padded: names sort in delivery order.
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%012lld", static_cast<long long>(::time(nullptr)));
    // The counter orders messages within one second and the process id keeps parallel test
    // programs apart. At second 1700000000, the first message of process 4242 is named
    // "001700000000.M00000001P4242.zora-test".
    static std::atomic<unsigned> counter{0};
    char seq[16];
    std::snprintf(seq, sizeof seq, "%08u", ++counter);
    const std::string name =
        std::string(stamp) + ".M" + seq + "P" + std::to_string(::getpid()) + ".zora-test";
    const fs::path tmp = fs::path(maildir) / "tmp" / name;
    WriteFile(tmp, bytes);
    // Both folders lie in the same maildir, so the rename is a single step and a reader of new/
    // sees the message whole or not at all.
    fs::rename(tmp, fs::path(maildir) / "new" / name);
    return name;
}

void ResetMaildir(const std::string& maildir) {
    for (const char* sub : {"cur", "new", "tmp"})
        for (const auto& entry : fs::directory_iterator(fs::path(maildir) / sub))
            if (entry.is_regular_file()) fs::remove(entry.path());
}

std::vector<std::string> MaildirMessages(const std::string& maildir) {
    std::vector<fs::path> files;
    for (const char* sub : {"cur", "new"})
        for (const auto& entry : fs::directory_iterator(fs::path(maildir) / sub))
            if (entry.is_regular_file()) files.push_back(entry.path());
    // cur/ names carry ":2,flags" behind the name they had in new/.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        // Only the file names are compared, because full paths would put everything in cur/ ahead
        // of new/.
        return a.filename().string() < b.filename().string();
    });
    std::vector<std::string> messages;
    for (const auto& file : files)
        messages.push_back(ReadFile(file));
    return messages;
}

std::vector<ReceivedMail> ReceivedMailsTo(const std::string& recipient) {
    std::vector<fs::path> envelopes;
    for (const auto& entry : fs::directory_iterator(PeerValue("SMTP_OUT_DIR")))
        if (entry.path().extension() == ".envelope") envelopes.push_back(entry.path());
    // The order of the result is the name order of the envelope files, so "oldest first" depends
    // on names that sort by arrival.
    std::sort(envelopes.begin(), envelopes.end());
    std::vector<ReceivedMail> found;
    for (const auto& path : envelopes) {
        ReceivedMail mail;
        std::istringstream lines(ReadFile(path));
        std::string line;
        while (std::getline(lines, line)) {
            // "Rcpt-To: a@b" has its colon at 7 and its value from 9 on. A line without ": "
            // becomes a key with an empty value. Rcpt-To may repeat and collects, while a repeated
            // other key overwrites.
            size_t colon = line.find(": ");
            std::string key = line.substr(0, colon);
            std::string value = colon == std::string::npos ? "" : line.substr(colon + 2);
            if (key == "Mail-From")
                mail.mailFrom = value;
            else if (key == "Mail-From-Args")
                mail.mailFromArgs = value;
            else if (key == "Rcpt-To")
                mail.rcptTo.push_back(value);
            else if (key == "Auth-User")
                mail.authUser = value;
            else if (key == "Tls")
                mail.tls = value == "yes";
            else if (key == "Helo")
                mail.helo = value;
        }
        // The recipient must match exactly, including case. The .eml file is read only for
        // envelopes that pass.
        if (std::find(mail.rcptTo.begin(), mail.rcptTo.end(), recipient) == mail.rcptTo.end()) continue;
        mail.data = ReadFile(fs::path(path).replace_extension(".eml"));
        found.push_back(std::move(mail));
    }
    return found;
}

CutProxy::CutProxy(int targetPort, const CutOptions& options) {
    std::vector<std::string> args = {PeerValue("CUTPROXY_BIN"), "--target",
                                     PeerValue("HOST") + ":" + std::to_string(targetPort)};
    auto add = [&](const char* option, long long value) {
        // A negative value leaves the option out, while 0 is passed on as a real limit.
        if (value < 0) return;
        args.push_back(option);
        args.push_back(std::to_string(value));
    };
    add("--cut-client", options.cutClient);
    add("--cut-server", options.cutServer);
    add("--cut-sessions", options.cutSessions);
    if (options.reply) { // every byte escaped, so any byte gets through argv
        std::string escaped;
        // Room for four characters and the closing zero: a carriage return becomes \x0d.
        char hex[5];
        for (unsigned char c : *options.reply) {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            escaped += hex;
        }
        args.push_back("--reply");
        args.push_back(escaped);
    }
    if (options.reset) args.push_back("--reset");

    int out[2];
    // O_CLOEXEC keeps both pipe ends out of child processes; the copy made on descriptor 1 lacks
    // the flag and stays open in the proxy. Closing out[1] here after the spawn matters too, since
    // read() could not report the end of output while this process held a write end.
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // These pointers lead into the strings of args, which must stay unchanged until the spawn is
    // done.
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int rc = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
        ::close(out[0]);
        // After a failed spawn the value of pid_ is unspecified.
        pid_ = -1;
        throw std::runtime_error("cannot start " + args[0]);
    }
    // Its first line is the port; wait for it 10 s at most.
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Ends on a newline, on the deadline, or when the proxy closes its output, so an early exit
    // does not cost the full wait.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[64];
        ssize_t n = ::read(out[0], buf, sizeof buf);
        if (n <= 0) break;
        line.append(buf, static_cast<size_t>(n));
    }
    ::close(out[0]);
    if (line.find('\n') == std::string::npos) {
        // A constructor that throws gets no destructor call, so the child has to be ended here.
        StopChild(pid_);
        throw std::runtime_error("the cutting proxy did not start");
    }
    // stoi() stops at the newline: "40123\n" gives 40123.
    port_ = std::stoi(line);
}

CutProxy::~CutProxy() {
    StopChild(pid_);
}

} // namespace zora::test
