#pragma once
// Connecting a POP3 check: set-up, greeting, CAPA, STLS when required, login
// and STAT.

namespace zora {

class ChkMThread;
struct Pop3Components;

// Check thread, for CurrentCheckAccount. True when logged in; run.ServerCount
// is then the server's message count (0 otherwise). A failed connection or
// login is logged, forgets the account's cached password and sets
// ConnectFailed and CheckFailed. False without either when a stop was
// requested before the connection was made. A refused STAT throws.
bool ConnectPop3(ChkMThread& run, Pop3Components& pop3);

} // namespace zora
