#pragma once
// "ReceiptAddr.dat": the read-receipt requests that wait for the user's
// decision, held whole in ReceiptList, four lines a mail (its Id, the bare
// receipt address, the subject, the To address). Plain text, CR LF lines.

namespace zora {

// Main thread, at login: ReceiptList from UserFolder + "ReceiptAddr.dat"
// (empty when there is no file, or when its line count is no multiple of
// four: its records cannot be told apart then). Takes ReceiptListLock.
// Throws when the file cannot be read.
void LoadReceiptList();

// Writes ReceiptList by a safe save, unless the file was not read at this
// login: the list then holds only this session's requests, and writing it
// would erase the earlier ones. The caller holds ReceiptListLock. Throws
// FileError when it cannot be written; the old file then stays as it was.
void SaveReceiptList();

} // namespace zora
