/*
 * Turns a header fetched from the server into display texts, and the user's marks back into the
 * lists the check reads. The position in the row vector is the only link to the server: row i
 * stands for message i + 1, so the rows must stay complete and in server order, with a failed row
 * filling the place of a header that was refused.
 */
#include "transfer/server_preview_rows.h"

#include "core/core_globals.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "maillib/message.h"
#include "store/encoded_names.h"
#include "store/server_deletions.h"
#include "transfer/downloaded_record.h"

#include <cstdio>
#include <filesystem>

namespace zora {

namespace {

std::string KilobyteText(std::int64_t size) {
    if (size < 0) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(size) / 1024.0);
    return text;
}

} // namespace

ServerHeaderRow MakeServerHeaderRow(const TIdMessage& header, std::int64_t size, bool flaggedDeleted,
                                    const std::string& accountName) {
    const DownloadedTexts texts = ReadDownloadedTexts(header);
    ServerHeaderRow row;
    row.Sender = texts.SenderText;
    row.Subject = texts.SubjectText;
    // A Date of 0 counts as none: the row shows the present time and Known below stays false.
    const double date = header.Date != 0 ? header.Date : NowDayCount();
    try {
        row.DateText = FormatDateTimeByOption(date);
    } catch (const std::exception&) {
        row.DateText = FormatDateTimeByOption(NowDayCount());
    }
    bool encoded = false;
    row.To = DecodeEncodedWords(header.Recipients.EMailAddresses(), encoded, false);
    row.MessageId = texts.MessageId;
    row.SizeText = KilobyteText(size);
    // Known as the check knows a mail of this account: sender, Message-ID and date.
    row.Known =
        header.Date != 0 && !IsUnknownMail(texts.MessageId, texts.SenderText, accountName, header.Date);
    row.FlaggedDeleted = flaggedDeleted;
    return row;
}

ServerHeaderRow FailedServerHeaderRow() {
    ServerHeaderRow row;
    // Download keeps its default of true, so SkipFlagsOf gives "false" for a refused row unless
    // its mark is changed.
    row.Failed = true;
    for (std::string* text :
         {&row.Sender, &row.Subject, &row.DateText, &row.To, &row.MessageId, &row.SizeText})
        *text = kPreviewFailureText;
    return row;
}

StringList SkipFlagsOf(const std::vector<ServerHeaderRow>& rows) {
    StringList flags;
    for (const ServerHeaderRow& row : rows)
        flags.Add(row.Download ? "false" : "true");
    return flags;
}

void QueueMarkedDeletions(const std::vector<ServerHeaderRow>& rows, StringList& deleteList) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!rows[i].Delete) continue;
        const std::string number = std::to_string(i + 1);
        if (deleteList.IndexOf(number) < 0) deleteList.Add(number);
    }
}

std::string NewPreviewFileName() {
    for (unsigned k = 0;; ++k) {
        std::string path = UserFolder + "temp/MailPreview" + std::to_string(k) + ".eml";
        // With the error code a failing lookup counts as no file and ends the loop. The name is
        // not reserved: until a file is written there, the next call returns the same one.
        std::error_code ec;
        if (!std::filesystem::exists(path, ec)) return path;
    }
}

} // namespace zora
