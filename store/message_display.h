#pragma once
// The readable content of a stored mail or an .eml file for the preview, the
// viewers, the editor, the export, the filters and the search: its HTML or
// its plain text, with the pictures it references by Content-ID saved into
// the profile's "temp" folder and its cid: links pointed at them.
//
// The HTML collected is UTF-8 throughout: every piece is decoded from its
// charset (the MIME charset, else the one its META names), and the HTML file
// written starts with the UTF-8 byte-order mark, which the browser takes over
// any charset a META of the mail declares. File names from the mail become
// files only through SaveAttachmentPart: inside "temp", never over another
// file.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace zora {

class AttachmentSaveReport;
class TIdMessage;

// What an HTML piece that names no charset is wrapped in, once decoded.
inline constexpr std::string_view DisplayUtf8Head =
    "<html><head><meta http-equiv=\"content-type\" content=\"text/html; charset=utf-8\"></head>";
inline constexpr std::string_view DisplayUtf8Tail = "</html>";

// How a cid: link names the extracted file, by where the HTML is read from.
enum class CidLinkMode {
    ProfileFolder = 0, // "temp/" + the file name: an HTML file in the profile folder (preview, export)
    TempFolder = 1,    // the file name alone: an HTML file in "temp" (viewers)
    FullPath = 2,      // the file's URL in double quotes (the reply and forward editor)
};

// Parses the message text in stream (as stored: dot-stuffed, the end line
// optional) and appends its displayable content: HTML parts to html, plain
// parts to text (both UTF-8). With extractInline, every attachment with a
// Content-ID and a viewable extension is saved into UserFolder + "temp/" and
// its saved path, file name and Content-ID are added to paths, names and cids
// (index for index). A message that cannot be parsed whole gives what was
// read. Returns whether the mail is an HTML mail; hasText tells whether text
// holds something, hasHtml whether html does.
bool BuildDisplayHtml(std::istream& stream, TMailFile& record, bool& hasText, StringList& paths,
                      StringList& names, StringList& cids, std::string& html, std::string& text,
                      bool extractInline, bool& hasHtml, AttachmentSaveReport& report);

// The HTML with every cid: link of an extracted file with a viewable
// extension replaced by a reference to paths[k] as mode says; a Content-ID
// that begins another one waits for it (cid:10 before cid:1). Lines come back
// ended by CR LF. cids may hold the ids with their angle brackets or quotes.
std::string ResolveCidLinks(std::string_view html, const StringList& paths, CidLinkMode mode,
                            StringList cids);

// The first non-empty entry that is not the beginning of another entry; when
// every non-empty entry begins another, the last non-empty one; -1 when all
// are empty.
long PickCidCandidate(const StringList& cids);

// Writes the display files of a stored mail, read from its display copy:
// outName (relative to UserFolder) gets the HTML shown (UTF-8 with its mark)
// or the text (UTF-16 LE with FF FE), and UserFolder + "Mail.rtf" the same
// content as UTF-16 text. The HTML of an HTML mail is shown when forceHtml,
// or unless NeverShowHtml is set or PlainUnlessTrusted is set and the
// sender is not in TrustedAddresses; otherwise its text is. paths receives
// the inline files extracted; their cid: links are resolved as mode says.
// Returns whether HTML was written. Throws StoreError for a record that names
// no stored copy, FileError when a file cannot be written.
bool ShowStoredMessage(TMailFile& record, const std::string& outName, CidLinkMode mode, bool forceHtml,
                       StringList& paths, AttachmentSaveReport& report);

// The mail's HTML when it is an HTML mail, else its text (UTF-8), for the
// filters, the spam learning, the search and the outbox sender; saves no
// file. A mail that cannot be read gives an empty text. Any thread. Beyond
// the decoded parts it adds only DisplayUtf8Head and DisplayUtf8Tail: the
// full search's quick look at the stored text (raw_word_screen.h) relies on it.
std::string GetStoredMessageText(const TMailFile& record);
// The same from the display copy's text read already.
std::string StoredMessageTextOf(const TMailFile& record, std::string stored);

// The same for an .eml file opened in a viewer: fills record from the file's
// headers, writes outName (relative to UserFolder) as ShowStoredMessage does
// but without "Mail.rtf" (HTML shown as text as UTF-8 with its mark), saves
// every attachment into UserFolder + "temp/" and lists the saved paths in
// record.Attachments. Returns whether HTML was written. Throws
// EIdMessageCannotLoad for a file that cannot be opened, FileError when a
// file cannot be written.
bool ShowEmlFile(TMailFile& record, const std::string& outName, const std::string& emlPath,
                 AttachmentSaveReport& report);

// A message file read whole, each line beginning with "." given one more, as
// the reader expects of a stored message. Throws EIdMessageCannotLoad.
std::string ReadEmlFile(const std::string& path);
// The sender, subject, Cc and first recipient of a message file's record,
// from its headers.
void FillEmlRecord(TMailFile& record, const TIdMessage& message);

} // namespace zora
