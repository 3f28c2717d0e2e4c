/*
 * Writes the mails behind selected list rows to numbered files. Both exports first copy the
 * matching records under the index lock and then do the slow reading and writing without it. A
 * mail that fails is noted in the result and the loop goes on with the next. The two differ in
 * numbering and in existing files: eml replaces a file of the same name, html refuses to.
 */
#include "mainwindow/mail_export.h"

#include "core/core_globals.h"
#include "core/errors.h"
#include "core/file_helpers.h"
#include "core/html_conversion.h"
#include "core/locks.h"
#include "core/text_file.h"
#include "mainwindow/stored_mail_walk.h"
#include "store/body_store.h"
#include "store/index_lines.h"
#include "store/mail_search.h"
#include "store/message_display.h"
#include "store/store_errors.h"
#include "store/stored_message.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <unistd.h>

namespace zora {

namespace {

// The live records matching the rows, in row order. Takes MailHeadLock.
std::vector<TMailFile> MailsOfRows(const std::vector<MessageRowFields>& rows) {
    // Copies, since references into the walk would not outlast the lock. Rows that match the same
    // mail each add it, and one row adds each mail that fits it.
    std::vector<TMailFile> mails;
    LockGuard lock(MailHeadLock);
    for (const MessageRowFields& row : rows) {
        double date = 0;
        // The date is compared as a number, so a row whose date text does not parse can match
        // nothing.
        if (!TryParseIndexDate(row.DateText, date)) continue;
        ForEachLiveMail([&](const TMailFile& mail) {
            if (mail.Id == row.Id && mail.Folder == row.Folder && mail.Date == date &&
                mail.From == row.From && mail.Subject == row.Subject && mail.ToAddress == row.ToAddress)
                mails.push_back(mail);
        });
    }
    return mails;
}

enum class NewFile { Written, Taken, Failed };

// Creates the file only when the name is free, so that nothing is replaced.
NewFile WriteNewFile(const std::string& path, std::string_view bytes, int& error) {
    // O_EXCL makes the test for a free name and the creation one step, so no other program can
    // take the name in between.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // Saved at once, as later calls may overwrite errno.
    error = errno;
    if (fd < 0) return error == EEXIST ? NewFile::Taken : NewFile::Failed;
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // Interrupted before a byte was written: the same piece is tried again.
        if (n < 0 && errno == EINTR) continue;
        error = errno;
        ok = n > 0;
        // A write may take less than it was offered: of 100 bytes it may take 60, and the next
        // round offers the other 40.
        if (ok) done += static_cast<std::size_t>(n);
    }
    // A write error can surface only at close, so this counts as failure too; an earlier error is
    // kept as the one to report.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok) ::unlink(path.c_str()); // no half page left under the name
    return ok ? NewFile::Written : NewFile::Failed;
}

// The page of a stored mail, as the preview would show it.
std::string ExportPage(TMailFile mail, AttachmentSaveReport& report) {
    StringList inlineFiles;
    const std::string shown = "temp/Export.html";
    // Each mail reuses this one display file, so the page must be read back before the next mail
    // is shown.
    const bool html = ShowStoredMessage(mail, shown, CidLinkMode::ProfileFolder, false, inlineFiles, report);
    if (html) return ReadFileToString(UserFolder + shown);
    // The text is written as UTF-16; the page is UTF-8.
    std::string text;
    for (const std::string& line : LoadTextFile(UserFolder + shown).lines)
        text += line + "\r\n";
    return TextToHtmlPage(text, false, true);
}

} // namespace

std::string ExportFileName(const std::string& base, int n) {
    return base + std::to_string(n) + ".eml";
}

ExportResult ExportRowsAsEml(const std::vector<MessageRowFields>& rows, const std::string& base) {
    ExportResult result;
    for (const TMailFile& mail : MailsOfRows(rows)) {
        // Numbered by files written, so a failure leaves no gap: if the second of three mails
        // cannot be read, the files are 0 and 1.
        const std::string name = ExportFileName(base, result.Written);
        try {
            // Built before the file is opened, so an unreadable mail creates no file.
            const std::string text = StoredMailAsEml(mail);
            std::ofstream out(name, std::ios::binary | std::ios::trunc);
            out.write(text.data(), static_cast<std::streamsize>(text.size()));
            // Closed before the test, so that an error in flushing the last bytes is seen.
            out.close();
            if (!out) {
                result.Failed.push_back(name);
                continue;
            }
        } catch (const StoreError&) {
            result.Failed.push_back(mail.Subject);
            continue;
        }
        ++result.Written;
    }
    return result;
}

ExportResult ExportRowsAsHtml(const std::vector<MessageRowFields>& rows, const std::string& base,
                              AttachmentSaveReport& report) {
    ExportResult result;
    int n = 0;
    for (const TMailFile& mail : MailsOfRows(rows)) {
        // The number advances for failed mails too: if the second of three fails, the files are 0
        // and 2.
        const std::string name = zora::ExportFileName(base, n++, ".html");
        try {
            int error = 0;
            switch (WriteNewFile(name, ExportPage(mail, report), error)) {
            case NewFile::Written:
                ++result.Written;
                break;
            case NewFile::Taken:
                result.Failed.push_back(name + ": the file exists already");
                break;
            case NewFile::Failed:
                result.Failed.push_back(name + ": " + std::strerror(error));
                break;
            }
        } catch (const std::exception& e) {
            // A mail that cannot be turned into a page has no file to name, so its subject is
            // reported.
            result.Failed.push_back("\"" + mail.Subject + "\": " + e.what());
        }
    }
    return result;
}

} // namespace zora
