#pragma once
// Process-wide state of the application core that other subsystems read.

#include <string>

namespace zora {

// The open profile's data folder, ending in "/"; every data file name is
// relative to it. Holds the program folder until a profile is chosen.
extern std::string UserFolder;

// The store key of the session: the password typed at login when the profile
// has one, empty when it has none, ExitMarker after a cancelled or failed
// login. Written only on the main thread while no worker runs.
extern std::string LoginPassword;

// The UTF-8 bytes typed in the login window; copied into LoginPassword only
// when the profile has a password.
extern std::string TypedPassword;

// Put into LoginPassword when no profile was opened.
extern const std::string ExitMarker;

} // namespace zora
