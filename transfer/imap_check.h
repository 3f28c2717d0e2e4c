#pragma once
// The IMAP check of one account within a check run. The account's mailboxes
// are mirrored into folders below its incoming folder. The full
// synchronisation first mirrors local changes onto the server (mails moved
// or filed locally), then walks every mailbox; the headers-first check lets
// the user review each mailbox's waiting messages first and uploads nothing.

namespace zora {

class ChkMThread;

// Check thread, for CurrentCheckAccount. A failed connection or login ends
// only this account; a command the server refuses outside a download ends
// the whole run by an exception.
void CheckImapAccount(ChkMThread& run);
void CheckImapAccountHeaders(ChkMThread& run);

} // namespace zora
