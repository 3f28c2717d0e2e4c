/*
 * Checks which global lists and flags CreateGlobalLists resets and which lists FreeGlobalLists
 * empties. Tables name each list with its expected fate, and one wrapper gives both list types the
 * same calls so that single loops can cover them. The tests fill everything with old entries, call
 * the function and compare each list with its table row. They work on the program's real globals,
 * so the last test clears up after itself.
 */
#include "core/core_globals.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

// A plain list or one that workers read through snapshots.
class AnyList {
public:
    // The constructors are left implicit so that table rows can simply give the address of either
    // list type. Exactly one of the two pointers is set.
    AnyList(StringList* list) : plain_(list) {}
    AnyList(SharedList* list) : shared_(list) {}
    bool Empty() const { return plain_ != nullptr ? plain_->Empty() : shared_->Count() == 0; }
    std::size_t Count() const { return plain_ != nullptr ? plain_->Count() : shared_->Count(); }
    void Add(std::string line) const {
        // Both branches of a conditional need one common type; the cast to void throws away what
        // the plain list returns.
        plain_ != nullptr ? void(plain_->Add(std::move(line))) : shared_->Add(std::move(line));
    }
    void Clear() const { plain_ != nullptr ? plain_->Clear() : void(*shared_ = StringList()); }
    // Lets the wrapper be used with an arrow, as the pointer it replaces would be.
    const AnyList* operator->() const { return this; }

private:
    StringList* plain_ = nullptr;
    SharedList* shared_ = nullptr;
};

struct Named {
    const char* name;
    AnyList list;
};

// The lists CreateGlobalLists makes new, and whether FreeGlobalLists releases them.
const struct {
    Named list;
    // False means the list must still hold its old entry after FreeGlobalLists, not merely that it
    // goes unchecked.
    bool released;
} kCreated[] = {
    {{"AccountCheckTimers", &AccountCheckTimers}, true},
    {{"FolderSettingsList", &FolderSettingsList}, true},
    {{"PendingListRows", &PendingListRows}, false},
    {{"FileIconExtensions", &FileIconExtensions}, false},
    {{"DeletedFoldersList", &DeletedFoldersList}, true},
    {{"OutgoingFoldersList", &OutgoingFoldersList}, true},
    {{"SpamFoldersList", &SpamFoldersList}, true},
    {{"SendFolderPairs", &SendFolderPairs}, true},
    {{"TempFoldersList", &TempFoldersList}, true},
    {{"ReceiptList", &ReceiptList}, true},
    {{"AccountList", &AccountList}, true},
    {{"BlackListSnapshot", &BlackListSnapshot}, true},
    {{"WarnExtensions", &WarnExtensions}, true},
    {{"PasswordCache", &PasswordCache}, true},
    {{"SpamWordList", &SpamWordList}, false},
    {{"TickerItems", &TickerItems}, true},
};

// The lists the profile loading makes; CreateGlobalLists leaves them to it.
const struct {
    Named list;
    bool released;
} kLoaded[] = {
    {{"FilterRules", &FilterRules}, false},     {{"CalendarEntries", &CalendarEntries}, true},
    {{"ServerDelList", &ServerDelList}, false}, {{"UnreadList", &UnreadList}, false},
    {{"TemplateList", &TemplateList}, true},    {{"AddressList", &AddressList}, true},
};

std::atomic<bool>* const kFalseFlags[] = {
    &StopRequested,
    &ProgramClosing,
    &WindowsEnding,
    &DownloadErrorQuestion,
    &StoreErrorQuestion,
    &HttpMailFailQuestion,
    &HttpMailStoreFailQuestion,
    &InternalPreviewNavigation,
    &InternalNavigation,
};

void FillEverything() {
    // These lists survive CreateGlobalLists, so they are emptied first. Otherwise the second round
    // would add to the first and the expected count of 1 would become 2.
    for (const auto& c : kLoaded)
        c.list.list->Clear();
    for (const auto& c : kCreated)
        c.list.list->Add(std::string("old ") + c.list.name);
    for (const auto& c : kLoaded)
        c.list.list->Add(std::string("old ") + c.list.name);
    TrustedAddresses.Add("old TrustedAddresses");
    for (auto* flag : kFalseFlags)
        *flag = true;
}

TEST(CreateGlobalLists, EveryLogoutStartsFromNewListsAndResetFlags) {
    // The second round shows that lists already created once are emptied again.
    for (int logout = 0; logout < 2; ++logout) {
        FillEverything();
        CreateGlobalLists();
        for (const auto& c : kCreated)
            EXPECT_TRUE(c.list.list->Empty()) << c.list.name;
        for (const auto& c : kLoaded)
            EXPECT_EQ(c.list.list->Count(), 1u) << c.list.name;
        EXPECT_EQ(TrustedAddresses.Count(), 0u);
        for (auto* flag : kFalseFlags)
            EXPECT_FALSE(*flag);
    }
    EXPECT_TRUE(TempFoldersList.CaseSensitive());
    EXPECT_FALSE(DeletedFoldersList.CaseSensitive());
    TempFoldersList.Add("\\Temp\\");
    // Folder names that differ only in case count as different here, in contrast to
    // DeletedFoldersList.
    EXPECT_EQ(TempFoldersList.IndexOf("\\temp\\"), -1);
}

TEST(FreeGlobalLists, ReleasesTheListsItOwns) {
    CreateGlobalLists();
    FillEverything();
    FreeGlobalLists();
    // The comparison works both ways: a list marked as released must be empty and any other must
    // not be.
    for (const auto& c : kCreated)
        EXPECT_EQ(c.list.list->Empty(), c.released) << c.list.name;
    for (const auto& c : kLoaded)
        EXPECT_EQ(c.list.list->Empty(), c.released) << c.list.name;
    EXPECT_EQ(TrustedAddresses.Count(), 0u);
    // Leaves no old entries for later tests. CreateGlobalLists empties its own lists but not the
    // loaded ones, so those are cleared by hand.
    CreateGlobalLists();
    for (const auto& c : kLoaded)
        c.list.list->Clear();
}

} // namespace
} // namespace zora
