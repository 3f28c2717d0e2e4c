// libFuzzer target for "MailAccount.dat": any file loads, damaged or not;
// every look-up reads its account or fails with the account file's error;
// and every account read is written as lines that read back the same.
#include "core/core_globals.h"
#include "tests/fuzz/fuzz_folder.h"
#include "transfer/account_file.h"
#include "transfer/account_list.h"

#include <cstdint>
#include <cstdlib>

namespace {

void CheckRoundTrip(const zora::TMailAccount& account) {
    const std::vector<std::string> written = zora::AccountBlockLines(account);
    zora::TMailAccount again;
    zora::ReadAccountBlock(written, zora::AccountBlockAt(written, 0), again);
    if (zora::AccountBlockLines(again) != written) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    zora::UserFolder = zora::fuzz::FuzzFolder();
    zora::fuzz::WriteFuzzFile(zora::kAccountFileName,
                              std::string_view(reinterpret_cast<const char*>(data), size));
    const bool damaged = !zora::LoadAccountList().empty();
    try {
        const int high = zora::AccountHighIndex();
        for (int i = 0; i <= high; ++i) {
            zora::TMailAccount account;
            zora::GetAccountByIndex(i, account);
            CheckRoundTrip(account);
            zora::TMailAccount byName;
            zora::GetAccountByName(account.Name, byName);
            (void)zora::IsAccountInboxFolder(account.IncomingFolder);
        }
        zora::StringList names;
        zora::FillAccountNames(names);
    } catch (const zora::AccountFileError&) {
        if (!damaged) std::abort(); // a list that loaded sound reads whole
    }
    return 0;
}
