#pragma once
// "Contact.dat", the address book of a profile: 815-byte contact records one
// after the other, no header, in the order they were added. It is opened at
// login (created empty when missing) and read from its start whenever a
// contact is needed. Main thread only.
//
// New contacts are appended; a change or a deletion rewrites the whole file
// by a safe save, so a crash leaves the old file or the new one. A last
// record cut short (a crash while appending) reads as if padded with zeros.

#include "addressbook/contact_record.h"

#include <optional>
#include <string>
#include <vector>

namespace zora {

class TContactFile {
public:
    // Binds the file, creating it empty when missing. Throws FileError.
    void Open(const std::string& path);
    void Close() { path_.clear(); }
    bool IsOpen() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }

    // Every record, decoded with the contact key. Throws FileError, and
    // std::logic_error when the file is not open.
    std::vector<ContactRecord> ReadAll() const;
    // Appends the records at the end, written and flushed at once.
    void Append(const std::vector<ContactRecord>& records);
    void Append(const ContactRecord& record) { Append(std::vector<ContactRecord>{record}); }
    // Replaces record number index (0-based). Throws std::out_of_range past
    // the last record.
    void Overwrite(std::size_t index, const ContactRecord& record);
    // Rewrites the file with the given records (re-keying, deleting).
    void WriteAll(const std::vector<ContactRecord>& records);

private:
    std::string path_;
};

// The profile's contact file, open from login to logout or exit.
extern TContactFile ContactFile;

// LoadDatabase: opens UserFolder + "Contact.dat".
void OpenContactFile();

// Removes the contact at the position (0-based) when it still has that name
// (UTF-8), so that a list shown before a change never removes another one.
// Returns whether it was removed.
bool DeleteContactAt(std::size_t position, const std::string& utf8Name);

// Writes the contact opened from `position` back there when that record
// still has the name it was opened with; appends it otherwise (a new contact,
// position empty). Returns the position it was written to.
std::size_t SaveContactAt(std::optional<std::size_t> position, const std::string& openedUtf8Name,
                          const ContactRecord& record);

// The sender form (AddressOfFromField) of the Mail of the last contact whose
// Name equals the name exactly (UTF-8); address is left as it was when
// none does.
void ContactMailByName(const std::string& utf8Name, std::string& address);
// The same for an entry of the main window's contact list: matched by Name
// when the ShowContactNames setting is on, by Mail otherwise.
void ContactMailForListEntry(const std::string& entry, std::string& address);

// Adds the Mail of every contact that AddressList lacks and saves
// "Address.dat". Takes UnreadLock (then DataFileLock for the save). Throws
// FileError.
void RebuildAddressList();

} // namespace zora
