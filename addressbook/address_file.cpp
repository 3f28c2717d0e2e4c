#include "addressbook/address_file.h"

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/keyed_scrambler.h"
#include "core/loaded_files.h"
#include "core/locks.h"
#include "core/scrambler_keys.h"

#include <filesystem>

namespace zora {

namespace {

std::string FileName() {
    return UserFolder + "Address.dat";
}

// Sorted with case folded; save threads append without looking, so doubles
// are dropped here.
void SortWithoutDoubles(StringList& list) {
    StringList sorted;
    sorted.SetCaseSensitive(false);
    sorted.SetDuplicates(Duplicates::Ignore);
    sorted.SetSorted(true);
    for (const std::string& address : list)
        if (!address.empty()) sorted.Add(address);
    list = std::move(sorted);
}

} // namespace

void LoadAddressList() {
    const LockGuard unread(UnreadLock);
    AddressList.Clear();
    if (std::filesystem::exists(FileName())) {
        AddressList.SetText(DecodeKeyed(ScramblerKeys().AddressKey, ReadFileToString(FileName())));
        SortWithoutDoubles(AddressList);
    }
    MarkFileLoaded("Address.dat");
}

void SaveAddressList() {
    // A file that was never read must not be replaced by what memory holds.
    if (!FileLoaded("Address.dat")) return;
    const LockGuard unread(UnreadLock);
    SortWithoutDoubles(AddressList);
    const LockGuard data(DataFileLock);
    SafeSave(FileName(), EncodeKeyed(ScramblerKeys().AddressKey, AddressList.Text()));
}

void CollectAddress(const std::string& address) {
    if (address.empty()) return;
    const LockGuard unread(UnreadLock);
    if (AddressList.IndexOf(address) >= 0) return;
    AddressList.Add(address);
    SaveAddressList();
}

} // namespace zora
