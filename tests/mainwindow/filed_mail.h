#pragma once
// A mail text filed into a folder of the open profile as a mail check files
// what it downloads: parsed, its record filled and its attachments listed,
// stored in "Mail.dat" (with a display copy when it needs one) and added to
// the index. For window tests and benchmarks that read mails back.

#include "core/core_globals.h"
#include "maillib/message.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "transfer/downloaded_record.h"

#include <functional>
#include <sstream>
#include <string>

namespace zora::test {

// The text with every line end "\n" written as CR LF, as a server sends it.
inline std::string WithCrLf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// `adjust` changes the record before it is stored (a test's priority, date, flags).
inline TMailFile FileMailText(const std::string& text, const std::string& folder,
                              const std::function<void(TMailFile&)>& adjust = {}) {
    TIdMessage message;
    message.SetAttachmentTempDirectory(UserFolder + "temp");
    std::istringstream in(text);
    message.LoadFromStream(in);
    TMailFile record;
    TMailAccount account;
    account.IncomingFolder = folder;
    FillDownloadedRecord(record, message, ReadDownloadedTexts(message), account, "");
    record.Folder = folder;
    ListAttachments(record, message);
    if (adjust) adjust(record);
    StoreMessage(record, message, text);
    AddMailRecord(record, true);
    return record;
}

} // namespace zora::test
