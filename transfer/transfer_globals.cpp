#include "transfer/transfer_globals.h"

namespace zora {

std::atomic<bool> PasswordPromptWanted{false};
std::string PasswordRequestAccount;
std::string PromptedPassword;

} // namespace zora
