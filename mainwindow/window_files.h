#pragma once
// The small files that keep the windows' state between sessions, in the
// profile folder: "WindowProperties.dat" (the sizes of the main window, its
// panes and the dialogs, and the list's folder and sort), "proxy.ini" (the
// proxy settings) and "FolderState.dat" (the expanded folders of the tree).
// Lines end in CR LF; each file is written whole by a safe save.

#include "platform/socks.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace zora {

class FolderTree;

constexpr std::size_t WindowPropertyLineCount = 73;

struct WindowProperties {
    // Lines 0 to 66: client sizes of the main window (0, 1), its panes (2-4,
    // 9) and the dialogs in pairs (5-8, 11-66). Line 10 is written as 30 and
    // never read.
    std::array<int, 67> Sizes{};
    std::string CurrentFolder; // 67
    bool SortToggle = true;    // 68: "True" exactly
    int SortColumn = 5;        // 69
    int ListPanelWidth = 0;    // 70
    int ListPanelHeight = 0;   // 71
    bool Maximized = false;    // 72: "T" exactly
};

// Line numbers of the main window's own sizes.
namespace window_line {
constexpr std::size_t Width = 0, Height = 1, ListPanelHeight = 2, TreeHeight = 3, ContactListHeight = 4,
                      LeftPanelWidth = 9, Constant = 10, ViewerSize = 63, EditorSize = 65, SortToggle = 68,
                      SortColumn = 69;
} // namespace window_line

// The sizes read at start-up; each window takes its own. Main thread.
extern WindowProperties CurrentWindowProperties;

std::vector<std::string> WindowPropertyLines(const WindowProperties& p);
// Applies the lines in order; the first missing line or number that does
// not read ends it. Returns the number of lines applied.
std::size_t ReadWindowPropertyLines(const std::vector<std::string>& lines, WindowProperties& p);

// UserFolder + "WindowProperties.dat". Load returns the lines applied (0
// when there is no file).
void SaveWindowProperties(const WindowProperties& p);
std::size_t LoadWindowProperties(WindowProperties& p);

struct ProxySettings {
    std::string InHost;
    std::string InPort = "110";
    std::string InUser;
    std::string InPassword;
    bool InAuth = false;
    std::string OutHost;
    std::string OutPort = "25";
    std::string OutUser;
    std::string OutPassword;
    bool OutAuth = false;
    int OutSocksVersion = 0; // 0 none, 1 Socks4, 2 Socks4A, 3 Socks5; -1 none chosen
    int InSocksVersion = 0;
};

// The proxy settings of the session, read at start-up. Main thread.
extern ProxySettings CurrentProxy;

// Twelve lines; user names and passwords scrambled by AddKeyBytes (one that
// would hold a line break kept as hex digits behind a mark byte).
std::vector<std::string> ProxyLines(const ProxySettings& p);
// Applies the lines present; a socks line that is no number keeps its value.
void ReadProxyLines(const std::vector<std::string>& lines, ProxySettings& p);
// The SOCKS description the incoming connections go through: the port 0
// when it is no number, no proxy for version 0 or none chosen.
TIdSocksInfo IncomingSocks(const ProxySettings& p);
// The same for SMTP, from the outgoing settings.
TIdSocksInfo OutgoingSocks(const ProxySettings& p);

// UserFolder + "proxy.ini"; without the file the settings keep their values.
void SaveProxySettings(const ProxySettings& p);
void LoadProxySettings(ProxySettings& p);

// UserFolder + "FolderState.dat": the folder paths of the expanded nodes, in
// tree order. Load gives none without the file.
void SaveFolderState(const std::vector<std::string>& expandedPaths);
std::vector<std::string> LoadFolderState();
// Whether the node of `path` was expanded; letter case is ignored.
bool FolderWasExpanded(const std::vector<std::string>& state, const std::string& path);
// The paths of the tree's expanded nodes, in tree order.
std::vector<std::string> ExpandedFolderPaths(const FolderTree& tree);
// Expands the first node and every node whose path the state holds.
void ExpandSavedFolders(FolderTree& tree, const std::vector<std::string>& state);

} // namespace zora
