/*
 * Keeps the list of users, their profile folders and the decision whether one of them may log in
 * without the window. Names from the list file, from the auto-login file and for new folders all
 * pass the same usability test before they are used. AutoLoginChoice works on data already read
 * and asks for the password state through a callback, while ProfileHasPassword answers that
 * question from a profile folder.
 */
#include "core/user_profiles.h"

#include "core/file_helpers.h"
#include "core/text_file.h"
#include "core/unicode.h"

#include <filesystem>

namespace zora {

namespace {

namespace fs = std::filesystem;

// A zero-based index, so the file needs at least 26 lines for this one to exist.
constexpr std::size_t kPasswordLine = 25;

bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// U+0080 to U+009F, the C1 controls, in UTF-8.
bool IsC1Control(std::string_view name, std::size_t i) {
    // The lead byte alone does not decide: C2 85 is a control, C2 A0 (the no-break space) is not.
    return static_cast<unsigned char>(name[i]) == 0xC2 && i + 1 < name.size() &&
           static_cast<unsigned char>(name[i + 1]) >= 0x80 && static_cast<unsigned char>(name[i + 1]) <= 0x9F;
}

} // namespace

bool IsUsableUserName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '/' || c == '\\' || IsControl(c) || IsC1Control(name, i)) return false;
    }
    return true;
}

bool CreateUserFolder(const std::string& programFolder, const std::string& name) {
    if (!IsUsableUserName(name)) return false;
    const fs::path folder = fs::path(programFolder) / name;
    std::error_code ec;
    // The result is not used, since it is also false for a folder that was already there. The test
    // below decides, and it is false when a plain file has the name.
    fs::create_directory(folder, ec);
    return fs::is_directory(folder, ec);
}

std::string ProfileFolder(const std::string& programFolder, const std::string& name) {
    return (fs::path(programFolder) / name).string() + "/";
}

StringList NewUserList() {
    StringList users;
    users.SetSorted(true);
    users.SetDuplicates(Duplicates::Ignore);
    return users;
}

StringList LoadUserList(const std::string& programFolder) {
    StringList users = NewUserList();
    const std::string path = (fs::path(programFolder) / kUserListFileName).string();
    std::error_code ec;
    if (!fs::exists(path, ec)) return users;
    // The loop keeps the temporary that owns the lines alive until it ends, so the names can be
    // moved out of it.
    for (std::string& name : LoadTextFile(path).lines)
        if (IsUsableUserName(name)) users.Add(std::move(name));
    return users;
}

void SaveUserList(const std::string& programFolder, const StringList& users) {
    SaveUtf16LeTextFile((fs::path(programFolder) / kUserListFileName).string(), users.Lines());
}

AutoLoginFile ReadAutoLoginFile(const std::string& programFolder) {
    AutoLoginFile file;
    const std::string path = (fs::path(programFolder) / kAutoLoginFileName).string();
    std::error_code ec;
    file.exists = fs::exists(path, ec);
    if (!file.exists) return file;
    // On failure `exists` stays true with an empty name. AutoLoginChoice then finds an unusable
    // candidate and returns nothing, even if the list holds just one user.
    try {
        const std::vector<std::string> lines = SplitLines(ReadFileToString(path));
        if (!lines.empty()) file.name = AnsiToUtf8(lines.front());
    } catch (const std::exception&) {
        // An unreadable file names nobody: the login window is shown.
    }
    return file;
}

std::optional<std::size_t> AutoLoginChoice(bool firstStart, const StringList& users,
                                           const AutoLoginFile& file,
                                           const std::function<bool(const std::string&)>& hasPassword) {
    if (!firstStart || !(users.Count() == 1 || file.exists)) return std::nullopt;
    // An existing file takes precedence over the only user. Without a file the test above
    // guarantees one entry, so index 0 is valid.
    const std::string candidate = file.exists ? file.name : users[0];
    if (!IsUsableUserName(candidate)) return std::nullopt;
    const long at = users.IndexOf(candidate);
    // The password is looked up under the list's spelling of the name, which may differ in case
    // from the file's.
    if (at < 0 || hasPassword(users[static_cast<std::size_t>(at)])) return std::nullopt;
    return static_cast<std::size_t>(at);
}

std::optional<std::string> ReadPasswordLine(const std::string& profileFolder) {
    const std::string path = profileFolder + "Setup.ini";
    std::error_code ec;
    if (!fs::exists(path, ec)) return std::nullopt;
    StringList setup;
    setup.LoadFromFile(path);
    if (setup.Count() <= kPasswordLine) return std::nullopt;
    return setup[kPasswordLine];
}

bool ProfileHasPassword(const std::string& profileFolder) {
    try {
        const auto line = ReadPasswordLine(profileFolder);
        return line && !line->empty();
    } catch (const std::exception&) {
        return true;
    }
}

} // namespace zora
