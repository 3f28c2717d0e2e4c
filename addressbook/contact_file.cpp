/*
 * Keeps the contacts in a file of fixed-size records and holds no copy in memory: lookups, changes
 * and deletions decode the whole file anew. A position is a record's index and shifts when an
 * earlier record is deleted, so DeleteContactAt and SaveContactAt compare the name there before
 * they rewrite anything. New records go through a plain append, all other changes through
 * SafeSave. Contact mails also flow from here into AddressList, which other threads share under
 * UnreadLock.
 */
#include "addressbook/contact_file.h"

#include "addressbook/address_file.h"
#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/locks.h"
#include "core/settings_store.h"
#include "core/unicode.h"

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace zora {

TContactFile ContactFile;

namespace {

void RequireOpen(const TContactFile& file) {
    if (!file.IsOpen()) throw std::logic_error("The contact file is not open.");
}

// The key is fetched on each call, here and in ReadAll, so the whole file must be under the
// current key: after a change of LoginPassword, records still under the old key would decode to
// wrong text.
std::string EncodedRecords(const std::vector<ContactRecord>& records) {
    const std::string key = ContactKey();
    std::string bytes;
    bytes.reserve(records.size() * kContactRecordSize);
    for (const ContactRecord& record : records)
        bytes += EncodeContactRecord(record, key);
    return bytes;
}

} // namespace

void TContactFile::Open(const std::string& path) {
    // Cleared first, so that a failure to create the file leaves the object closed instead of
    // bound to the previous path.
    path_.clear();
    if (!std::filesystem::exists(path)) SafeSave(path, "");
    path_ = path;
}

std::vector<ContactRecord> TContactFile::ReadAll() const {
    RequireOpen(*this);
    const std::string bytes = ReadFileToString(path_);
    const std::string key = ContactKey();
    std::vector<ContactRecord> records;
    records.reserve(bytes.size() / kContactRecordSize + 1);
    // The last substr may come back shorter than a record; DecodeContactRecord pads it. A file of
    // 1000 bytes thus gives two records, the second from 185 bytes.
    for (std::size_t at = 0; at < bytes.size(); at += kContactRecordSize)
        records.push_back(DecodeContactRecord(std::string_view(bytes).substr(at, kContactRecordSize), key));
    return records;
}

void TContactFile::Append(const std::vector<ContactRecord>& records) {
    RequireOpen(*this);
    std::string bytes = EncodedRecords(records);
    // There is no O_CREAT: a file removed since Open is reported as an error, not silently begun
    // anew.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw FileError(FileErrorText("Cannot open", path_, errno));
    // A record cut short by an earlier crash is completed first, so that
    // the new ones start on a record boundary.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // With 1000 bytes in the file, 1000 % 815 is 185, so 630 zeros go in front and the first new
    // record starts at 1630, which is 2 * 815.
    if (size > 0 && size % static_cast<off_t>(kContactRecordSize) != 0)
        bytes.insert(0, kContactRecordSize - static_cast<std::size_t>(size % kContactRecordSize), '\0');
    std::size_t written = 0;
    // One write may take only part of the bytes, so the loop goes on from where it stopped; a
    // signal that interrupts it before any byte is out just means another try.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int err = errno;
            // Whatever part got out reads as a record cut short; the file before it is untouched.
            ::close(fd);
            throw FileError(FileErrorText("Cannot write", path_, err));
        }
        written += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    // Saved before the close, which may set errno itself.
    const int err = errno;
    ::close(fd);
    if (!synced) throw FileError(FileErrorText("Cannot write", path_, err));
}

void TContactFile::Overwrite(std::size_t index, const ContactRecord& record) {
    std::vector<ContactRecord> records = ReadAll();
    // The message counts from 1: index 5 in a file of five records is reported as contact number
    // 6.
    if (index >= records.size())
        throw std::out_of_range("There is no contact number " + std::to_string(index + 1) + ".");
    records[index] = record;
    WriteAll(records);
}

void TContactFile::WriteAll(const std::vector<ContactRecord>& records) {
    RequireOpen(*this);
    SafeSave(path_, EncodedRecords(records));
}

void OpenContactFile() {
    ContactFile.Open(UserFolder + "Contact.dat");
}

namespace {

bool StillNamed(const std::vector<ContactRecord>& records, std::optional<std::size_t> position,
                const std::string& utf8Name) {
    // The order of the tests matters: an empty position or one past the end must be ruled out
    // before the record is looked at.
    return position && *position < records.size() &&
           ContactFieldText(records[*position], ContactField::Name) == utf8Name;
}

} // namespace

bool DeleteContactAt(std::size_t position, const std::string& utf8Name) {
    std::vector<ContactRecord> records = ContactFile.ReadAll();
    if (!StillNamed(records, position, utf8Name)) return false;
    records.erase(records.begin() + static_cast<std::ptrdiff_t>(position));
    ContactFile.WriteAll(records);
    return true;
}

std::size_t SaveContactAt(std::optional<std::size_t> position, const std::string& openedUtf8Name,
                          const ContactRecord& record) {
    std::vector<ContactRecord> records = ContactFile.ReadAll();
    if (StillNamed(records, position, openedUtf8Name)) {
        records[*position] = record;
        ContactFile.WriteAll(records);
        return *position;
    }
    ContactFile.Append(record);
    // The count read before the append is the index of the new record. This holds after a
    // cut-short record too, since ReadAll counts it as one and Append completes it.
    return records.size();
}

namespace {

void LastMailWhere(ContactField field, const std::string& utf8, std::string& address) {
    const std::vector<ContactRecord> records = ContactFile.ReadAll();
    // Searched from the end, so among contacts of equal text the one added last wins, even if its
    // Mail is empty.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (ContactFieldText(*it, field) != utf8) continue;
        address = AddressOfFromField(ContactFieldText(*it, ContactField::Mail));
        return;
    }
}

} // namespace

void ContactMailByName(const std::string& utf8Name, std::string& address) {
    LastMailWhere(ContactField::Name, utf8Name, address);
}

void ContactMailForListEntry(const std::string& entry, std::string& address) {
    LastMailWhere(CurrentSettings()->ShowContactNames ? ContactField::Name : ContactField::Mail, entry,
                  address);
}

void RebuildAddressList() {
    const std::vector<ContactRecord> records = ContactFile.ReadAll();
    {
        // The file is read before the lock is taken, so other threads do not wait for the disk
        // here. The lock is let go before SaveAddressList, which takes it for itself and sorts the
        // additions in.
        const LockGuard unread(UnreadLock);
        for (const ContactRecord& record : records) {
            const std::string mail = ContactFieldText(record, ContactField::Mail);
            if (AddressList.IndexOf(mail) < 0) AddressList.Add(mail);
        }
    }
    SaveAddressList();
}

} // namespace zora
