#include "tests/store/store_fixture.h"

#include "core/core_globals.h"
#include "core/settings_store.h"
#include "store/account_folders.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/store_globals.h"
#include "store/store_window.h"

#include <iomanip>
#include <sstream>

namespace zora::test {

namespace {

void ResetFolderState() {
    for (StringList* list : {&FolderSettingsList, &UnreadList, &ServerDelList, &DeletedFoldersList,
                             &SendFolderPairs, &PendingListRows})
        *list = StringList();
    FolderTreeNodes.Clear();
    FolderTreeNodes.Observer = nullptr;
    AccountFolders = AccountFolderHooks{};
    StoreWindow = nullptr;
    PublishSettings(Settings{});
}

} // namespace

void StoreTest::SetUp() {
    UserFolder = profile_.path() + "/";
    LoginPassword.clear();
    TypedPassword.clear();
    ClearMailHeadList();
    MailFileStream.Close();
    ResetFolderState();
}

void StoreTest::TearDown() {
    ClearMailHeadList();
    MailFileStream.Close();
    LoginPassword.clear();
    ResetFolderState();
}

TMailFile FolderMail(const std::string& folder, int n) {
    const std::string s = std::to_string(n);
    TMailFile m;
    m.Subject = "Mail " + s;
    m.ToAddress = "to" + s + "@x";
    m.Date = 45000.25 + n;
    m.From = "from" + s + "@x";
    m.Account = "Acc";
    m.Folder = folder;
    m.Id = s + "-<mail" + s + "@x>";
    m.ServerUid = "U" + s;
    return m;
}

void FileMails(std::vector<TMailFile> mails) {
    for (auto it = mails.rbegin(); it != mails.rend(); ++it)
        AddMailRecord(*it, false);
}

std::vector<TMailFile> IndexRecords() {
    std::vector<TMailFile> records;
    for (const std::size_t r : MailHeadList.Records())
        ReadMailHeadRecord(records.emplace_back(), r);
    return records;
}

TMailFile RecordWithId(const std::string& id) {
    for (TMailFile& m : IndexRecords())
        if (m.Id == id) return m;
    ADD_FAILURE() << "no record with Id " << id;
    return {};
}

void StoreTest::UseKey(const std::string& key) {
    LoginPassword = key;
}

TMailFile SampleRecord(int n, int attachments) {
    const std::string s = std::to_string(n);
    TMailFile m;
    m.Subject = "Subject " + s + " \xC3\xA4\xE2\x82\xAC"; // "ä€" in UTF-8
    m.ToAddress = "to" + s + "@example.org";
    m.Date = 39806.6132719444 + n;
    m.From = "\"Sender " + s + "\" <from" + s + "@example.org>";
    m.Account = "Account " + s;
    m.Folder = "\\Inbox\\Sub " + s + "\\";
    m.Id = "39806.5-<" + s + "@example.org>";
    m.EndPos = 3'000'000'000LL + n;
    m.StartPos = 2'999'000'000LL + n;
    m.LastBlockLen = 17 + n % 400;
    m.FullBlocks = 2 + n;
    m.OrigFolder = "\\Old\\";
    m.Deleted = n % 2 == 1;
    m.IsHtml = true;
    m.Answered = n % 3 == 0;
    m.Cc = "cc" + s + "@example.org; ";
    m.Priority = 1 + n % 5;
    m.ViewStartPos = 2'999'500'000LL + n;
    m.ViewFullBlocks = 1 + n;
    m.ViewLastBlockLen = 499;
    m.SyncState = 3;
    m.ServerUid = "UID" + s;
    for (int i = 0; i < attachments; ++i)
        m.Attachments.push_back("file" + std::to_string(i) + ".pdf");
    m.AttachmentCount = attachments;
    return m;
}

std::string Describe(const TMailFile& m) {
    std::ostringstream o;
    o << std::setprecision(17);
    o << "Subject=" << m.Subject << "\nToAddress=" << m.ToAddress << "\nDate=" << m.Date
      << "\nSpare=" << +m.Spare << "\nFrom=" << m.From << "\nAccount=" << m.Account << "\nFolder=" << m.Folder
      << "\nEndPos=" << m.EndPos << "\nStartPos=" << m.StartPos << "\nDeleted=" << m.Deleted
      << "\nSyncState=" << m.SyncState << "\nLastBlockLen=" << m.LastBlockLen << "\nId=" << m.Id
      << "\nFullBlocks=" << m.FullBlocks << "\nAttachmentCount=" << m.AttachmentCount << "\nAttachments=";
    for (const auto& a : m.Attachments)
        o << a << "|";
    o << "\nIsHtml=" << m.IsHtml << "\nAnswered=" << m.Answered << "\nOrigFolder=" << m.OrigFolder
      << "\nCc=" << m.Cc << "\nPriority=" << m.Priority << "\nViewStartPos=" << m.ViewStartPos
      << "\nViewFullBlocks=" << m.ViewFullBlocks << "\nViewLastBlockLen=" << m.ViewLastBlockLen
      << "\nServerUid=" << m.ServerUid << "\nReplyTo=" << m.ReplyTo << "\n";
    return o.str();
}

} // namespace zora::test
