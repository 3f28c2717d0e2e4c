#include "core/core_globals.h"

namespace zora {

std::string UserFolder;
std::string LoginPassword;
std::string TypedPassword;
const std::string ExitMarker = "!!§§§Exit now immediately&&&!!";

} // namespace zora
