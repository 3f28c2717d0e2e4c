/*
 * Moves the waiting receipt requests between the disk and ReceiptList, where a load that succeeded
 * is what permits later saves.
 */
#include "transfer/receipt_file.h"

#include "core/core_globals.h"
#include "core/loaded_files.h"
#include "core/locks.h"

#include <filesystem>

namespace zora {

namespace {

constexpr const char* kReceiptFileName = "ReceiptAddr.dat";
constexpr std::size_t kReceiptRecordLines = 4;

std::string FileName() {
    return UserFolder + kReceiptFileName;
}

} // namespace

void LoadReceiptList() {
    StringList loaded;
    if (std::filesystem::exists(FileName())) loaded.LoadFromFile(FileName());
    // 10 lines leave a remainder of 2, so all are dropped.
    if (loaded.Count() % kReceiptRecordLines != 0) loaded.Clear();
    {
        // The file is read before locking, so a failed read leaves ReceiptList untouched.
        const LockGuard receipts(ReceiptListLock);
        ReceiptList = std::move(loaded);
    }
    // Not reached when reading throws; a missing file counts as loaded.
    MarkFileLoaded(kReceiptFileName);
}

void SaveReceiptList() {
    if (!FileLoaded(kReceiptFileName)) return;
    ReceiptList.SaveToFile(FileName());
}

} // namespace zora
