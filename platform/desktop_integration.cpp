/*
 * Writes desktop entries for the program and makes them the user's defaults through xdg-mime.
 * GetSpecialFolderPath turns environment settings into an existing folder, DesktopEntryText builds
 * the text around a program path escaped by DesktopExecArgument, and WriteEntry puts it on disk.
 * RegisterEntry takes these steps before it calls xdg-mime, because the default names an entry
 * that has to be in the menu folder already. No state is kept in memory: whether autostart is on
 * is read from the presence of its entry file.
 */
#include "platform/desktop_integration.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zora {

namespace {

namespace fs = std::filesystem;

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

// An XDG base folder: the variable when it holds an absolute path, else HOME + fallback.
std::string BaseFolder(const char* variable, const char* fallback) {
    // A relative value is passed over as if unset: with HOME "/home/u", XDG_CONFIG_HOME set to
    // "conf" still gives "/home/u/.config".
    const std::string value = Env(variable);
    if (!value.empty() && value.front() == '/') return value;
    const std::string home = Env("HOME");
    return home.empty() ? std::string() : home + "/" + fallback;
}

// XDG_DESKTOP_DIR as "user-dirs.dirs" writes it: "$HOME/Desktop" or an absolute path.
std::string DesktopFolder() {
    std::string folder = Env("XDG_DESKTOP_DIR");
    const std::string home = Env("HOME");
    if (folder.empty()) {
        std::ifstream dirs(BaseFolder("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
        for (std::string line; std::getline(dirs, line);) {
            constexpr std::string_view key = "XDG_DESKTOP_DIR=\"";
            // The key is 17 characters with its opening quote, so a 31 character line holding
            // "$HOME/Desktop" yields the 13 between the quotes. Commented lines do not start with
            // the key, and of several matches the last one counts.
            if (line.starts_with(key) && line.ends_with('"'))
                folder = line.substr(key.size(), line.size() - key.size() - 1);
        }
    }
    if (folder.starts_with("$HOME")) folder = home + folder.substr(5);
    if (folder.empty() || folder.front() != '/') folder = home.empty() ? std::string() : home + "/Desktop";
    return folder;
}

// Runs the program with the arguments, no shell, output dropped; its exit
// code, or -1 when it could not be started.
int RunProgram(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    // The caller is blocked until the child ends; a wait broken by a signal is tried again. A
    // child killed by a signal has no exit code and counts as -1.
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Writes the file beside and renames it over the old one.
bool WriteEntry(const std::string& path, const std::string& text, mode_t mode) {
    // DesktopEntryText gives an empty text when it cannot build an entry; stopping here leaves the
    // existing file as it was.
    if (text.empty()) return false;
    const std::string tmp = path + ".new";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::error_code ec;
            fs::remove(tmp, ec);
            return false;
        }
    }
    // The mode is set before the rename, so the entry appears under its final name complete and
    // with its permissions. Both names share a folder, which keeps the rename within one file
    // system.
    if (::chmod(tmp.c_str(), mode) != 0 || ::rename(tmp.c_str(), path.c_str()) != 0) {
        std::error_code ec;
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// The icon beside the executable, when the installation has one.
std::string IconOf(const std::string& program) {
    const fs::path icon = fs::path(program).parent_path() / "ZoraMail.png";
    std::error_code ec;
    return fs::is_regular_file(icon, ec) ? icon.string() : std::string();
}

// Writes the entry into the application menu folder and makes it the default for the type.
bool RegisterEntry(const std::string& entryName, const std::string& program, bool mailto,
                   const std::string& mimeType) {
    const std::string folder = GetSpecialFolderPath(SpecialFolder::Applications);
    if (folder.empty() ||
        !WriteEntry(folder + entryName, DesktopEntryText(program, "Zora-Mail", mailto), 0644))
        return false;
    if (RunProgram({"xdg-mime", "default", entryName, mimeType}) != 0) return false;
    RunProgram({"update-desktop-database", folder}); // the menu's cache, where the desktop keeps one
    return true;
}

} // namespace

std::string GetSpecialFolderPath(SpecialFolder folder) {
    std::string path;
    switch (folder) {
    case SpecialFolder::Applications:
        path = BaseFolder("XDG_DATA_HOME", ".local/share") + "/applications";
        break;
    case SpecialFolder::Desktop:
        path = DesktopFolder();
        break;
    case SpecialFolder::Autostart:
        path = BaseFolder("XDG_CONFIG_HOME", ".config") + "/autostart";
        break;
    }
    if (path.empty() || path.front() != '/') return {};
    std::error_code ec;
    // An error here is not looked at, since the folder test below decides: a folder that exists
    // already passes, a path that names a file does not.
    fs::create_directories(path, ec);
    if (!fs::is_directory(path, ec)) return {};
    if (!path.ends_with('/')) path += '/';
    return path;
}

std::string DesktopExecArgument(std::string_view argument) {
    // Reserved characters make quotes necessary; a plain path goes bare, as
    // the simplest readers of Exec lines (xdg-open without a desktop) need.
    constexpr std::string_view reserved = " \"'\\><~|&;$*?#()`";
    const bool quote = argument.empty() || argument.find_first_of(reserved) != std::string_view::npos;
    std::string out = quote ? "\"" : "";
    for (const char c : argument) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) return {};
        // Inside quotes " ` $ \ take a backslash; the string rules then double every backslash.
        if (c == '"' || c == '`' || c == '$') {
            // Two backslashes plus the character itself: a$b is written as a\\$b, which the string
            // rules read as a\$b and the quoting rules as a$b.
            out += "\\\\";
        } else if (c == '\\') {
            // Three here and the character added after the chain make four, which the two readings
            // halve to two and then to one.
            out += "\\\\\\";
        } else if (c == '%') {
            out += '%';
        }
        out += c;
    }
    return quote ? out + "\"" : out;
}

std::string DesktopEntryText(const std::string& program, const std::string& description, bool mailto) {
    const std::string exec = DesktopExecArgument(program);
    // A line break in the description would begin a new line of the entry and could pass for
    // another key.
    if (exec.empty() || description.find_first_of("\r\n") != std::string::npos) return {};
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Zora-Mail\n";
    if (description != "Zora-Mail") text += "Comment=" + description + "\n";
    text += "Exec=" + exec + (mailto ? " /m %u\n" : " %F\n");
    // The icon is optional: a path with a backslash, which the string rules would take as an
    // escape, is left out and the entry is still written.
    if (const std::string icon = IconOf(program); !icon.empty() && icon.find('\\') == std::string::npos)
        text += "Icon=" + icon + "\n";
    text += "Terminal=false\n"
            "Categories=Network;Email;\n";
    // NoDisplay keeps the mailto entry out of the menu, where the main entry already stands.
    text += mailto ? "MimeType=x-scheme-handler/mailto;\nNoDisplay=true\n"
                   : "MimeType=message/rfc822;text/vcard;\n";
    return text;
}

bool CreateShellLink(const std::string& program, const std::string& linkFile,
                     const std::string& description) {
    return WriteEntry(linkFile, DesktopEntryText(program, description, false), 0755);
}

bool SetAutostart(bool on, const std::string& program) {
    const std::string folder = GetSpecialFolderPath(SpecialFolder::Autostart);
    if (folder.empty()) return false;
    if (on)
        return WriteEntry(folder + kDesktopEntryName, DesktopEntryText(program, "Zora-Mail", false), 0644);
    std::error_code ec;
    // Removing a missing file sets no error code, so turning autostart off twice succeeds both
    // times.
    fs::remove(folder + kDesktopEntryName, ec);
    return !ec;
}

bool AutostartEnabled() {
    const std::string folder = GetSpecialFolderPath(SpecialFolder::Autostart);
    std::error_code ec;
    return !folder.empty() && fs::is_regular_file(folder + kDesktopEntryName, ec);
}

std::string MimeTypeOfExtension(std::string_view extension) {
    if (extension.starts_with('.')) extension.remove_prefix(1);
    std::string lower(extension);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (lower == "eml") return "message/rfc822";
    if (lower == "vcf") return "text/vcard";
    return {};
}

bool RegisterFileType(std::string_view extension, const std::string& program) {
    const std::string type = MimeTypeOfExtension(extension);
    // Both extensions share one entry file that announces both types, but only the type of the
    // given extension becomes a default here.
    return !type.empty() && RegisterEntry(kDesktopEntryName, program, false, type);
}

bool RegisterMailtoHandler(const std::string& program) {
    // The separate file name keeps this entry and the one for file types from overwriting each
    // other.
    return RegisterEntry(kMailtoEntryName, program, true, "x-scheme-handler/mailto");
}

} // namespace zora
