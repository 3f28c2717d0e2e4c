#pragma once
// The plain records that the store, the transfer threads, the main window,
// the editor and the viewer hand each other. Text members are byte strings:
// UTF-8 for texts from messages or the user, ASCII for addresses and numbers.

#include <cstdint>
#include <string>
#include <vector>

namespace zora {

// One stored mail as the message index holds it. Positions and sizes locate
// the mail's copies in "Mail.dat" and are 64-bit.
struct TMailFile {
    std::string Subject;
    std::string ToAddress; // first recipient
    double Date = 0;       // days since 30 December 1899, the fraction the time of day
    std::uint8_t Spare = 0;
    std::string From;
    std::string Account;       // empty for imported and local mail
    std::string Folder;        // "\Inbox\"; empty in a tombstone
    std::int64_t EndPos = 0;   // just after the full copy's trailer block
    std::int64_t StartPos = 0; // the full copy's leader block
    bool Deleted = false;      // tombstone, kept so that the server id stays known
    std::int32_t SyncState = 0;
    std::int32_t LastBlockLen = 0; // 0..499
    std::string Id;                // day count, "-", Message-ID
    std::int64_t FullBlocks = 0;   // whole 500-byte blocks of the full copy
    std::int64_t AttachmentCount = 0;
    std::vector<std::string> Attachments;
    bool IsHtml = false;
    bool Answered = false;
    std::string OrigFolder;
    std::string Cc;
    std::int32_t Priority = 3; // 1..5, 5 the highest
    std::int64_t ViewStartPos = 0;
    std::int64_t ViewFullBlocks = 0;
    std::int32_t ViewLastBlockLen = 0;
    std::string ServerUid; // empty for local mail
    std::string ReplyTo;   // filled for display only, never stored
};

// One mail account's settings as the account list holds them.
struct TMailAccount {
    std::string Name; // "&&NoAccount&&" stands for none
    std::string DisplayName;
    std::string Address;
    std::string Login;
    std::string Password;
    std::string SmtpLogin;
    std::string SmtpPassword;
    std::string IncomingHost;
    std::string SmtpHost;
    std::int32_t IncomingPort = 0;
    std::int32_t SmtpPort = 0;
    std::int32_t Timeout = -1;
    bool SavePassword = false;
    std::int32_t IncomingSslMode = 0;
    std::int32_t SmtpSslMode = 0;
    bool SmtpAuth = false;
    bool LeaveOnServer = false;
    std::int32_t SpareNumber = 0;
    bool SpareFlag = false;
    std::string IncomingFolder;
    std::vector<std::string> Signature;
    bool AutoCheck = false;
    bool SpareFlag2 = false;
    std::int32_t Protocol = 0; // 0 POP3, 1 IMAP4, 2 WebDAV
    bool PreviewHeaders = false;
    bool AuthPop = false;
    bool DeleteFromServer = false;
    std::int32_t ServerDays = -1;
    std::string DraftsFolder;
    std::string SentFolder;
    std::string ToSendFolder;
    std::string DeletedFolder;
    std::string SpamFolder;
    std::vector<std::string> ImapFolders;
    std::string ReplyToAddress;
    bool NoSpamCheck = false;
    std::int32_t CheckInterval = -1;
    bool PopBeforeSmtp = false;
    std::string Spare1;
    std::string Spare2;
};

// A mail with its account and the reply template of a deferred filter reply.
struct THMRecord {
    TMailFile Mail;
    TMailAccount MailAccount;
    std::string TemplateName;
};

// One folder's settings.
struct TFolder {
    std::string Path; // ends in "\"
    std::int32_t DeleteAfterDays = -1;
    std::int32_t MoveAfterDays = -1;
    std::string MoveTarget;
    bool NoNewMailMessage = false;
    bool CountAllMails = false;
    bool AllowAttachments = true;
    bool AllowUrls = true;
};

// The three texts of a mailto argument.
struct TMailHead {
    std::string Address;
    std::string Subject;
    std::string Body;
};

// Deep copies. The lists are values, so a copy never shares names with its
// source and an empty source list empties the destination's.
void CopyMailFile(const TMailFile& source, TMailFile& dest);
void CopyMailAccount(TMailAccount& dest, const TMailAccount& source); // destination first

} // namespace zora
