#pragma once
// The program on a freedesktop desktop, for the current user only: desktop
// entries in the application menu, on the desktop and in the autostart
// folder, and the user's default program for mailto links, ".eml" mail
// files and ".vcf" cards. The folders come from the XDG variables (HOME,
// XDG_DATA_HOME, XDG_CONFIG_HOME, XDG_DESKTOP_DIR or "user-dirs.dirs").
// Programs are run by argument list, never by a shell. Main thread.
#include <string>
#include <string_view>

namespace zora {

enum class SpecialFolder {
    Applications, // the application menu: $XDG_DATA_HOME/applications
    Desktop,
    Autostart, // $XDG_CONFIG_HOME/autostart
};

// The folder with a trailing "/", created when missing; empty when it
// cannot be known (no HOME) or made.
std::string GetSpecialFolderPath(SpecialFolder folder);

// One argument of a desktop entry's Exec key: quoted and escaped as the
// Desktop Entry rules require, "%" doubled. Empty for an argument no entry
// can hold (a line break or a control character).
std::string DesktopExecArgument(std::string_view argument);

inline constexpr const char* kDesktopEntryName = "zora-mail.desktop";
inline constexpr const char* kMailtoEntryName = "zora-mail-mailto.desktop";

// The text of the program's entry: started with the files it is handed
// (%F) and announced for message/rfc822 and text/vcard; the mailto entry
// (mailto true) starts it with "/m" and the link as one argument (%u).
// Empty when the program path cannot stand in an Exec key.
std::string DesktopEntryText(const std::string& program, const std::string& description, bool mailto);

// Writes the program's entry to the file (replacing one of that name), as
// the desktop wants a launcher: readable and executable. False on failure;
// nothing is reported.
bool CreateShellLink(const std::string& program, const std::string& linkFile, const std::string& description);

// "Run Zora-Mail with the desktop": the entry in the autostart folder, or
// its removal (no entry is no error).
bool SetAutostart(bool on, const std::string& program);
bool AutostartEnabled();

// Makes the program's entry the user's default for the MIME type of the
// extension (a missing "." is added; "vcf" and ".VCF" are the same): the
// entry, announcing that type, goes into the application menu folder and
// "xdg-mime default" records it, then the menu's cache is refreshed. The
// type name, description, icon index and open arguments of other desktops
// have no part here beyond the entry's comment. False for an empty or
// unknown extension and when a step fails.
bool RegisterFileType(std::string_view extension, const std::string& program);

// The mailto handler: its own entry in the application menu folder, made
// the user's default for x-scheme-handler/mailto.
bool RegisterMailtoHandler(const std::string& program);

// The MIME type of an extension this program can open, or empty.
std::string MimeTypeOfExtension(std::string_view extension);

} // namespace zora
