#pragma once
// "ServerSettings.dat": the server presets shipped with the program (read
// only, beside the executable). Presets of 13 lines each, one after the
// other:
//
//   0 name              5 login name (incoming and SMTP)   10 WebDAV host
//   1 incoming host     6 "True": "Auth. POP"               11 a message to show, or empty
//   2 incoming port     7 "True": "Authentication needed"   12 protocol 0-2
//   3 SMTP host         8 SMTP security 0-8
//   4 SMTP port         9 incoming security 0-8
//
// A preset is applied line by line, the protocol first, and ends at its
// first line that is missing or does not read: a file cut short in its last
// preset still names it, and applies what it has of it.

#include "transfer/account_form.h"

#include <string>
#include <vector>

namespace zora {

inline constexpr const char* kServerPresetsFileName = "ServerSettings.dat";
inline constexpr std::size_t kServerPresetLines = 13;

// The file's lines; empty when it is missing or cannot be read.
std::vector<std::string> ReadServerPresetFile();

// Every 13th line from the first: the preset names, sorted with ASCII case ignored.
std::vector<std::string> ServerPresetNames(const std::vector<std::string>& lines);

// Applies every preset of that name to the form, the protocol first (its
// switch runs). Returns the messages of the applied presets, to be shown.
std::vector<std::string> ApplyServerPreset(const std::vector<std::string>& lines, const std::string& name,
                                           AccountForm& form);

} // namespace zora
