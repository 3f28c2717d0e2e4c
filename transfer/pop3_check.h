#pragma once
// The POP3 check of one account within a check run: which messages on the
// server are new is told by their unique ids against the index; each new one
// is downloaded and filed by a save thread; messages queued for deletion are
// deleted on the server only once the index holding every downloaded mail is
// on the disk.

namespace zora {

class ChkMThread;

// Check thread: checks CurrentCheckAccount. A failed connection or login
// ends only this account; a command the server refuses outside a download
// (STAT, UIDL, DELE) ends the whole run by an exception.
void CheckPop3Account(ChkMThread& run);

} // namespace zora
