#pragma once
// What the server preview shows of a message waiting on the server, what its
// marks hand back to the check, and where a message read from it is kept.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <cstdint>
#include <string>
#include <vector>

namespace zora {

class TIdMessage;

// One row of the preview, UTF-8 texts.
struct ServerHeaderRow {
    bool Failed = false; // the server gave no header: every text reads "Failure!"
    std::string Sender;  // the caption without its leading blank
    std::string Subject;
    std::string DateText; // the header's date, or the time of the preview
    std::string To;       // the To addresses, joined with ", "
    std::string MessageId;
    std::string SizeText; // kilobytes, two decimals
    bool Known = false;   // an index record of the account is this mail
    bool FlaggedDeleted = false;
    bool Download = true; // the marks
    bool Delete = false;
};

// The text of every column of a row the server refused.
inline constexpr const char* kPreviewFailureText = "Failure!";

ServerHeaderRow MakeServerHeaderRow(const TIdMessage& header, std::int64_t size, bool flaggedDeleted,
                                    const std::string& accountName);
ServerHeaderRow FailedServerHeaderRow();

// The answers of the marks: one skip line per row ("true": not to be
// downloaded), and each row marked for deletion added to the delete list by
// its message number (row index + 1), once.
StringList SkipFlagsOf(const std::vector<ServerHeaderRow>& rows);
void QueueMarkedDeletions(const std::vector<ServerHeaderRow>& rows, StringList& deleteList);

// UserFolder + "temp/MailPreview" + k + ".eml" with the smallest k from 0
// that names no file yet.
std::string NewPreviewFileName();

} // namespace zora
