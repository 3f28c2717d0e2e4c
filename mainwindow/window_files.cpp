/*
 * Keeps window properties, proxy settings and expanded folders in line-based text files under
 * UserFolder. Each kind has functions that turn its values into lines and back, and thin save and
 * load functions that add the file access. A value is known by its line number alone, so writer
 * and reader must agree on the order, and no value may contain a line break.
 */
#include "mainwindow/window_files.h"

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/keyed_scrambler.h"
#include "core/string_list.h"
#include "maillib/mail_text.h"
#include "mainwindow/message_rows.h"
#include "store/folder_tree.h"

#include <charconv>
#include <filesystem>
#include <unordered_set>

namespace zora {

ProxySettings CurrentProxy;
WindowProperties CurrentWindowProperties;

namespace {

// The whole text has to be a number in int range: "12" and "-5" are read, while "", "12a", " 12"
// and an overflowing number return false and leave value as it was.
bool ReadInt(const std::string& text, int& value) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, v);
    if (error != std::errc() || at != end || text.empty()) return false;
    value = v;
    return true;
}

void SaveLines(const std::string& name, const std::vector<std::string>& lines) {
    SafeSave(UserFolder + name, StringList(lines).Text());
}

// The lines of the file, or nothing when it does not exist.
bool LoadLines(const std::string& name, std::vector<std::string>& lines) {
    // The name is appended directly, so UserFolder has to end with its own separator.
    const std::string path = UserFolder + name;
    if (!std::filesystem::exists(path)) return false;
    lines = SplitLines(ReadFileToString(path));
    return true;
}

// A scrambled user name or password holds a line break when the text has
// characters outside printable ASCII; such a value is written as the hex
// digits of its scrambled bytes behind a mark, so the lines after it stay in
// place. The mark is the scrambled form of a NUL: no user name or password
// begins with one, so no value scrambled plainly, by this version or an
// earlier one, begins with the mark.
char HexMark() {
    // Taken from the scrambler rather than written out, so it follows the key. The view needs its
    // explicit length, as "\0" read as a C string would be empty.
    return AddKeyBytes(std::string_view("\0", 1)).front();
}

std::string ScrambledLine(const std::string& text) {
    const std::string scrambled = AddKeyBytes(text);
    // Two cases need the hex form: a line break would shift all later lines, and a plain value
    // beginning with the mark would be read back as hex.
    if (scrambled.find_first_of("\r\n") == std::string::npos && !scrambled.starts_with(HexMark()))
        return scrambled;
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string line(1, HexMark());
    // Each byte gives two digits, the high half first: 42 is 2 * 16 + 10 and becomes "2A".
    // Unsigned, so bytes from 128 up do not index with a negative number.
    for (const unsigned char c : scrambled) {
        line.push_back(Digits[c >> 4]);
        line.push_back(Digits[c & 15]);
    }
    return line;
}

// An unreadable hex form gives an empty value.
std::string UnscrambledLine(const std::string& line) {
    if (!line.starts_with(HexMark())) return SubtractKeyBytes(line);
    std::string scrambled;
    // Starts behind the mark and takes whole pairs; a single digit left at the end is not read
    // here but caught by the length test below.
    for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
        const int high = HexDigitValue(line[i]), low = HexDigitValue(line[i + 1]);
        if (high < 0 || low < 0) return {};
        scrambled.push_back(static_cast<char>(high * 16 + low));
    }
    // The mark and n pairs make an odd length, 1 + 2n. An even one, such as the mark and 3 digits,
    // means a cut line and gives an empty value.
    return line.size() % 2 == 1 ? SubtractKeyBytes(scrambled) : std::string();
}

template <typename Visit>
void VisitNodes(const std::vector<std::unique_ptr<FolderNode>>& nodes, const Visit& visit) {
    // A parent is visited before its children. The const of the vector does not extend to the
    // nodes, so a visitor may change them.
    for (const auto& node : nodes) {
        visit(*node);
        VisitNodes(node->Children, visit);
    }
}

} // namespace

std::vector<std::string> WindowPropertyLines(const WindowProperties& p) {
    std::vector<std::string> lines;
    lines.reserve(WindowPropertyLineCount);
    // The Constant slot is written as 30 whatever Sizes holds there, and the reader passes over
    // it.
    for (std::size_t i = 0; i < p.Sizes.size(); ++i)
        lines.push_back(std::to_string(i == window_line::Constant ? 30 : p.Sizes[i]));
    lines.push_back(p.CurrentFolder);
    lines.push_back(p.SortToggle ? "True" : "False");
    lines.push_back(std::to_string(p.SortColumn));
    lines.push_back(std::to_string(p.ListPanelWidth));
    lines.push_back(std::to_string(p.ListPanelHeight));
    lines.push_back(p.Maximized ? "T" : "F");
    return lines;
}

// Returns how many lines were taken, which is also the index of the first missing or unreadable
// one. Fields before that point are already set and those after it keep their old values, so
// callers compare the result with a line number to learn whether a field was read.
std::size_t ReadWindowPropertyLines(const std::vector<std::string>& lines, WindowProperties& p) {
    std::size_t i = 0;
    for (; i < p.Sizes.size(); ++i) {
        // Tested before the Constant slot is skipped, so a file that ends there is not counted one
        // line too long.
        if (i >= lines.size()) return i;
        if (i == window_line::Constant) continue;
        if (!ReadInt(lines[i], p.Sizes[i])) return i;
    }
    if (i >= lines.size()) return i;
    p.CurrentFolder = lines[i++];
    if (i >= lines.size()) return i;
    // Any text but exactly "True" reads as false and does not stop the reading.
    p.SortToggle = lines[i++] == "True";
    for (int* number : {&p.SortColumn, &p.ListPanelWidth, &p.ListPanelHeight}) {
        if (i >= lines.size() || !ReadInt(lines[i], *number)) return i;
        // Advanced only after a number was read, so a bad one is reported by its own index.
        ++i;
    }
    if (i >= lines.size()) return i;
    p.Maximized = lines[i++] == "T";
    return i;
}

void SaveWindowProperties(const WindowProperties& p) {
    SaveLines("WindowProperties.dat", WindowPropertyLines(p));
}

// Without the file the result is 0 and p stays unchanged.
std::size_t LoadWindowProperties(WindowProperties& p) {
    std::vector<std::string> lines;
    return LoadLines("WindowProperties.dat", lines) ? ReadWindowPropertyLines(lines, p) : 0;
}

std::vector<std::string> ProxyLines(const ProxySettings& p) {
    // Lower case here, unlike the "True" and "T" of the window properties; each reader compares
    // with its own spelling exactly.
    const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
    return {p.InHost,
            p.InPort,
            ScrambledLine(p.InUser),
            ScrambledLine(p.InPassword),
            flag(p.InAuth),
            p.OutHost,
            p.OutPort,
            ScrambledLine(p.OutUser),
            ScrambledLine(p.OutPassword),
            flag(p.OutAuth),
            std::to_string(p.OutSocksVersion),
            std::to_string(p.InSocksVersion)};
}

// Each line stands alone: a missing one leaves its field as it was, and a bad one does not keep
// the later ones from being read.
void ReadProxyLines(const std::vector<std::string>& lines, ProxySettings& p) {
    const auto at = [&](std::size_t i) -> const std::string* {
        return i < lines.size() ? &lines[i] : nullptr;
    };
    if (auto* s = at(0)) p.InHost = *s;
    if (auto* s = at(1)) p.InPort = *s;
    if (auto* s = at(2)) p.InUser = UnscrambledLine(*s);
    if (auto* s = at(3)) p.InPassword = UnscrambledLine(*s);
    if (auto* s = at(4)) p.InAuth = *s == "true";
    if (auto* s = at(5)) p.OutHost = *s;
    if (auto* s = at(6)) p.OutPort = *s;
    if (auto* s = at(7)) p.OutUser = UnscrambledLine(*s);
    if (auto* s = at(8)) p.OutPassword = UnscrambledLine(*s);
    if (auto* s = at(9)) p.OutAuth = *s == "true";
    for (auto [line, value] : {std::pair{10u, &p.OutSocksVersion}, std::pair{11u, &p.InSocksVersion}}) {
        int v = 0;
        // Values from -1 to 3 are accepted; "4" or "x" leaves the old version in place.
        if (auto* s = at(line); s != nullptr && ReadInt(*s, v) && v >= -1 && v <= 3) *value = v;
    }
}

namespace {

TIdSocksInfo Socks(const std::string& host, const std::string& port, const std::string& user,
                   const std::string& password, bool auth, int version) {
    TIdSocksInfo socks;
    socks.Host = host;
    int number = 0;
    // A port that is not wholly a number becomes 0: "1080" gives 1080, "1080x" gives 0.
    socks.Port = ReadInt(port, number) ? number : 0;
    socks.Username = user;
    socks.Password = password;
    socks.Authentication = auth ? saUsernamePassword : saNoAuthentication;
    static constexpr TSocksVersion kVersions[] = {svNoSocks, svSocks4, svSocks4A, svSocks5};
    // The version is the index into the table, so 3 gives svSocks5; anything outside it, such as
    // the -1 the reader lets through, gives svNoSocks.
    socks.Version = version >= 0 && version <= 3 ? kVersions[version] : svNoSocks;
    return socks;
}

} // namespace

TIdSocksInfo IncomingSocks(const ProxySettings& p) {
    return Socks(p.InHost, p.InPort, p.InUser, p.InPassword, p.InAuth, p.InSocksVersion);
}

TIdSocksInfo OutgoingSocks(const ProxySettings& p) {
    return Socks(p.OutHost, p.OutPort, p.OutUser, p.OutPassword, p.OutAuth, p.OutSocksVersion);
}

void SaveProxySettings(const ProxySettings& p) {
    SaveLines("proxy.ini", ProxyLines(p));
}

void LoadProxySettings(ProxySettings& p) {
    std::vector<std::string> lines;
    if (LoadLines("proxy.ini", lines)) ReadProxyLines(lines, p);
}

void SaveFolderState(const std::vector<std::string>& expandedPaths) {
    SaveLines("FolderState.dat", expandedPaths);
}

std::vector<std::string> LoadFolderState() {
    std::vector<std::string> lines;
    // The result is not needed: without the file the vector stays empty, which reads as no folder
    // expanded.
    LoadLines("FolderState.dat", lines);
    return lines;
}

bool FolderWasExpanded(const std::vector<std::string>& state, const std::string& path) {
    // Both sides are lower-cased, so a path saved as "Inbox" matches "INBOX".
    const std::string wanted = LowerCaseText(path);
    for (const std::string& line : state)
        if (LowerCaseText(line) == wanted) return true;
    return false;
}

// An expanded folder is listed even under a collapsed parent, so its state survives until the
// parent is opened again.
std::vector<std::string> ExpandedFolderPaths(const FolderTree& tree) {
    std::vector<std::string> paths;
    VisitNodes(tree.TopNodes(), [&](const FolderNode& node) {
        if (node.Expanded) paths.push_back(FolderPathOfNode(node));
    });
    return paths;
}

void ExpandSavedFolders(FolderTree& tree, const std::vector<std::string>& state) {
    if (tree.TopNodes().empty()) return;
    // The first top folder is opened whatever was saved, even with an empty state.
    tree.TopNodes().front()->Expanded = true;
    // Lower-cased once, not once for every node.
    std::unordered_set<std::string> expanded;
    for (const std::string& line : state)
        expanded.insert(LowerCaseText(line));
    VisitNodes(tree.TopNodes(), [&](FolderNode& node) {
        // Folders are only opened here, never closed, and a saved path that no longer exists in
        // the tree has no effect.
        if (expanded.contains(LowerCaseText(FolderPathOfNode(node)))) node.Expanded = true;
    });
}

} // namespace zora
