#include "store/message_display.h"

#include "core/address_helpers.h"
#include "core/ascii.h"
#include "core/charset_decoding.h"
#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/file_names.h"
#include "core/html_conversion.h"
#include "core/settings_store.h"
#include "core/text_file.h"
#include "core/text_helpers.h"
#include "maillib/dot_stuffing.h"
#include "maillib/mail_errors.h"
#include "maillib/message.h"
#include "store/body_store.h"
#include "store/display_copy.h"
#include "store/encoded_names.h"
#include "store/stored_attachments.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace zora {

namespace {

namespace fs = std::filesystem;

// A text part that holds a whole message is read as one; a mail can nest
// them, each level costing a parse, so the depth is bounded. Deeper levels
// are shown as the text they are.
constexpr int kMaxNestedMessages = 8;
// Inline pictures saved from one mail: every view saves them again, and
// matching the links costs the square of their number.
constexpr std::size_t kMaxInlinePictures = 256;

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

constexpr std::array<std::string_view, 3> kHtmlTypes = {"text/xml", "text/html", "text/shtml"};

bool IsHtmlType(std::string_view lowerType) {
    for (const std::string_view t : kHtmlTypes) {
        if (lowerType.find(t) != std::string_view::npos) return true;
    }
    return false;
}

std::string TempFolder() {
    return WithTrailingSlash(UserFolder) + "temp/";
}

std::string LowerExtension(std::string_view fileName) {
    return AsciiLowerCase(FileExtension(fileName));
}

// A plain part whose text begins with a header block naming a Content-Type
// holds a message of its own.
bool HoldsMessage(std::string_view body) {
    const std::string lower = AsciiLowerCase(body);
    const std::size_t type = lower.find("content-type");
    const std::size_t blank = lower.find("\r\n\r\n");
    return type != std::string::npos && blank != std::string::npos && type < blank;
}

std::string DotStuffed(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 64);
    DotStuffer stuffer;
    stuffer.Append(text, [&](std::string_view piece) { out.append(piece); });
    return out;
}

// An HTML piece in UTF-8: decoded from the MIME charset, else from the one
// its META names; a piece naming none gets the UTF-8 head around it.
void AppendHtmlPiece(std::string& html, std::string_view piece, std::string_view partCharset, bool wrap) {
    const std::string declared = AsciiLowerCase(ExtractCharsetParam(piece));
    const std::string charset = AsciiLowerCase(partCharset);
    const std::string decoded = DecodeHtmlCharset(piece, charset.empty() ? declared : charset);
    if (wrap && declared.empty()) {
        html.append(DisplayUtf8Head).append(decoded).append(DisplayUtf8Tail);
    } else {
        html += decoded;
    }
}

std::string AttachmentContent(TIdAttachment& part) {
    std::istream& in = part.OpenLoadStream();
    std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    part.CloseLoadStream();
    return content;
}

// What one call of BuildDisplayHtml fills, handed down to the messages nested
// in its text parts.
struct DisplayContent {
    TMailFile& record;
    bool& hasText;
    StringList& paths;
    StringList& names;
    StringList& cids;
    std::string& html;
    std::string& text;
    bool& hasHtml;
    AttachmentSaveReport& report;
};

bool Collect(std::istream& stream, DisplayContent& c, bool extractInline, int depth);

void CollectTextPart(TIdText& part, DisplayContent& c, bool& isHtml, bool extractInline, int depth) {
    const std::string body = part.Body.Text();
    if (IsHtmlType(AsciiLowerCase(part.ContentType()))) {
        isHtml = true;
        AppendHtmlPiece(c.html, body, part.CharSet(), true);
        c.hasHtml = !c.html.empty();
        return;
    }
    if (depth < kMaxNestedMessages && HoldsMessage(body)) {
        // Its own header says its charset: the bytes go in as they are.
        std::istringstream nested(DotStuffed(body));
        isHtml = Collect(nested, c, extractInline, depth + 1);
        c.hasHtml = !c.html.empty();
    } else {
        c.text += DecodeCharsetText(body, part.CharSet());
    }
    c.hasText = !c.text.empty();
}

void CollectAttachment(TIdAttachment& part, DisplayContent& c, bool& isHtml, bool extractInline) {
    const std::string extension = LowerExtension(part.FileName);
    if (extractInline && !part.ContentID().empty() && IsViewableExtension(extension) &&
        c.cids.Count() < kMaxInlinePictures) {
        std::string path = SaveAttachmentPart(part, TempFolder(), false, c.report);
        if (!path.empty()) {
            c.names.Add(part.FileName);
            c.paths.Add(std::move(path));
            c.cids.Add(part.ContentID());
        }
    }
    if ((extension == ".html" || extension == ".htm") &&
        AsciiLowerCase(part.ContentDisposition()) == "inline") {
        isHtml = true;
        AppendHtmlPiece(c.html, AttachmentContent(part), part.CharSet(), false);
        c.hasHtml = !c.html.empty();
    }
}

// Reads the message with its attachment contents beyond the memory bound in
// "temp"; what was read before an error is kept.
void ReadMessage(TIdMessage& message, std::istream& stream) {
    std::error_code ec;
    fs::create_directories(TempFolder(), ec);
    message.SetAttachmentTempDirectory(TempFolder());
    try {
        message.LoadFromStream(stream);
    } catch (const std::exception&) {
        // A malformed mail shows what it holds up to the fault.
    }
}

bool Collect(std::istream& stream, DisplayContent& c, bool extractInline, int depth) {
    TIdMessage message;
    ReadMessage(message, stream);
    const std::string replyTo = message.ReplyTo.EMailAddresses();
    if (!replyTo.empty()) c.record.ReplyTo = replyTo;
    bool isHtml = IsHtmlType(AsciiLowerCase(message.ContentType));
    const std::size_t htmlBefore = c.html.size();
    const std::size_t textBefore = c.text.size();
    for (std::size_t i = 0; i < message.MessageParts.Count(); ++i) {
        TIdMessagePart& part = message.MessageParts[i];
        if (auto* textPart = dynamic_cast<TIdText*>(&part)) {
            CollectTextPart(*textPart, c, isHtml, extractInline, depth);
        } else if (auto* attachment = dynamic_cast<TIdAttachment*>(&part)) {
            try {
                CollectAttachment(*attachment, c, isHtml, extractInline);
            } catch (const std::exception&) {
                // A part whose content is gone shows nothing; the others still do.
            }
        }
    }
    // A single-part mail has no parts: its body is the content. What counts
    // is what this message gave: a nested one adds to what came before it.
    if (isHtml && c.html.size() == htmlBefore) {
        AppendHtmlPiece(c.html, message.Body.Text(), message.CharSet, true);
        c.hasHtml = !c.html.empty();
    } else if (!isHtml && c.text.size() == textBefore) {
        c.text += DecodeCharsetText(message.Body.Text(), message.CharSet);
        c.hasText = !c.text.empty();
    }
    return isHtml;
}

// A mail's content as BuildDisplayHtml collects it.
struct CollectedMail {
    bool isHtml = false;
    bool hasText = false;
    bool hasHtml = false;
    StringList paths, names, cids;
    std::string html, text;
};

CollectedMail CollectMail(std::istream& stream, TMailFile& record, bool extractInline,
                          AttachmentSaveReport& report) {
    CollectedMail m;
    m.isHtml = BuildDisplayHtml(stream, record, m.hasText, m.paths, m.names, m.cids, m.html, m.text,
                                extractInline, m.hasHtml, report);
    return m;
}

// Discards what it is told: GetStoredMessageText saves no file.
class NoSaveReport final : public AttachmentSaveReport {
public:
    void CouldNotSave(const std::string&) override {}
};

// The bytes as a URL path: anything that could end the attribute, start a
// query or fragment, or name a scheme is escaped, "/" too unless keepSlashes.
std::string UrlPath(std::string_view path, bool keepSlashes) {
    return PercentEncoded(path, keepSlashes ? "/" : "");
}

// The reference that replaces a cid: link of the file at path; quoted marks
// whether the link already stands between quotes.
std::string FileReference(const std::string& path, CidLinkMode mode, bool quoted) {
    const std::string name = fs::path(path).filename().string();
    switch (mode) {
    case CidLinkMode::ProfileFolder:
        return "temp/" + UrlPath(name, false);
    case CidLinkMode::TempFolder:
        return UrlPath(name, false);
    case CidLinkMode::FullPath: {
        const std::string url = "file://" + UrlPath(fs::absolute(path).lexically_normal().string(), true);
        return quoted ? url : "\"" + url + "\"";
    }
    }
    return {};
}

// Every occurrence of link replaced, left to right, in one pass; a reference
// put in is never searched again.
void ReplaceLinks(std::string& html, const std::string& link, const std::string& path, CidLinkMode mode) {
    std::size_t p = html.find(link);
    if (p == std::string::npos) return;
    const std::string bare = FileReference(path, mode, true);
    const std::string wrapped = FileReference(path, mode, false);
    std::string out;
    std::size_t from = 0;
    for (; p != std::string::npos; p = html.find(link, from)) {
        const bool quoted = p > 0 && (html[p - 1] == '"' || html[p - 1] == '\'');
        out.append(html, from, p - from).append(quoted ? bare : wrapped);
        from = p + link.size();
    }
    out.append(html, from);
    html = std::move(out);
}

// "<id>" and "\"id\"" lose their brackets and quotes.
void CleanContentId(std::string& id) {
    if (id.size() > 1 && id.front() == '<') id = id.substr(1, id.size() - 2);
    if (id.size() > 1 && id.front() == '"') id = id.substr(1, id.size() - 2);
}

bool IsTrustedSender(const TMailFile& record) {
    const std::string address = ExtractAddress(record.From);
    for (const std::string& trusted : *TrustedAddresses.Snapshot()) {
        if (AsciiEqualIgnoreCase(trusted, address)) return true;
    }
    return false;
}

bool ShowsHtml(const TMailFile& record, bool forceHtml) {
    if (forceHtml) return true;
    const std::shared_ptr<const Settings> s = CurrentSettings();
    return !s->NeverShowHtml && !(s->PlainUnlessTrusted && !IsTrustedSender(record));
}

std::string ProfileFile(const std::string& name) {
    const std::string path = WithTrailingSlash(UserFolder) + name;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    return path;
}

void WriteUnicode(const std::string& path, std::string_view text) {
    ReplaceScratchFile(path, Utf16LeTextBytes(SplitLines(text)));
}

// 8-bit lines ended by CR LF after the UTF-8 mark.
void WriteUtf8(const std::string& path, std::string_view text) {
    ReplaceScratchFile(path, std::string(kUtf8Mark) + StringList(SplitLines(text)).Text());
}

// Where the display files go and in which form.
struct DisplayFiles {
    std::string outName;
    bool writeRtf = true;        // the text view's "Mail.rtf" too
    bool htmlTextAsUtf8 = false; // HTML shown as text goes to outName as 8-bit text
};

bool WriteDisplayFiles(const DisplayFiles& files, const TMailFile& record, bool isHtml, bool forceHtml,
                       const std::string& html, const std::string& text) {
    const std::string out = ProfileFile(files.outName);
    const std::string rtf = ProfileFile("Mail.rtf");
    if (isHtml && !html.empty() && ShowsHtml(record, forceHtml)) {
        WriteUtf8(out, html);
        if (files.writeRtf) WriteUnicode(rtf, html);
        return true;
    }
    if (isHtml && !html.empty()) {
        const std::string shown = HtmlToText(html);
        if (files.htmlTextAsUtf8) {
            WriteUtf8(out, shown);
        } else {
            WriteUnicode(out, shown);
        }
        if (files.writeRtf) WriteUnicode(rtf, shown);
        return false;
    }
    WriteUnicode(out, text);
    if (files.writeRtf) WriteUnicode(rtf, text);
    return false;
}

} // namespace

// The file read whole, each line beginning with "." given one more, as the
// reader expects of a stored or transferred message.
std::string ReadEmlFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EIdMessageCannotLoad("Cannot load message from file " + path);
    return DotStuffed(std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
}

// The viewer's record of an .eml file, filled from its headers.
void FillEmlRecord(TMailFile& record, const TIdMessage& message) {
    record.OrigFolder.clear();
    record.Subject = DecodeHeaderToUtf8(message.Subject, message.CharSet);
    const TIdEMailAddressItem sender =
        message.FromList.Count() > 0 ? message.FromList[0] : TIdEMailAddressItem();
    bool found = false;
    record.From = DecodeEncodedWords(SenderText(sender.Name, sender.Address), found, true);
    record.Cc =
        SplitAddressList(message.BccList.EMailAddresses() + "; " + message.CCList.EMailAddresses(), "");
    if (message.Recipients.Count() > 0) record.ToAddress = AsciiLowerCase(message.Recipients[0].Address);
    for (std::size_t k = 1; k < message.Recipients.Count(); ++k)
        record.Cc += AsciiLowerCase(message.Recipients[k].Address) + "; ";
}

bool BuildDisplayHtml(std::istream& stream, TMailFile& record, bool& hasText, StringList& paths,
                      StringList& names, StringList& cids, std::string& html, std::string& text,
                      bool extractInline, bool& hasHtml, AttachmentSaveReport& report) {
    hasText = !text.empty();
    hasHtml = !html.empty();
    DisplayContent content{record, hasText, paths, names, cids, html, text, hasHtml, report};
    return Collect(stream, content, extractInline, 0);
}

long PickCidCandidate(const StringList& cids) {
    long lastNonEmpty = -1;
    for (std::size_t i = 0; i < cids.Count(); ++i) {
        if (cids[i].empty()) continue;
        lastNonEmpty = static_cast<long>(i);
        bool beginsAnother = false;
        for (std::size_t j = 0; j < cids.Count() && !beginsAnother; ++j)
            beginsAnother = j != i && cids[j].starts_with(cids[i]);
        if (!beginsAnother) return static_cast<long>(i);
    }
    return lastNonEmpty;
}

std::string ResolveCidLinks(std::string_view html, const StringList& paths, CidLinkMode mode,
                            StringList cids) {
    StringList lines;
    lines.SetText(html);
    std::string out = lines.Text();
    for (std::string& id : cids.Lines())
        CleanContentId(id);
    for (std::size_t pass = 0; pass < cids.Count(); ++pass) {
        const long k = PickCidCandidate(cids);
        if (k < 0) break;
        const auto index = static_cast<std::size_t>(k);
        if (index < paths.Count() && IsViewableExtension(LowerExtension(paths[index])))
            ReplaceLinks(out, "cid:" + cids[index], paths[index], mode);
        cids[index].clear();
    }
    return out;
}

bool ShowStoredMessage(TMailFile& record, const std::string& outName, CidLinkMode mode, bool forceHtml,
                       StringList& paths, AttachmentSaveReport& report) {
    std::istringstream stream(ReadDisplayCopy(record));
    CollectedMail m = CollectMail(stream, record, true, report);
    for (const std::string& path : m.paths)
        paths.Add(path);
    if (m.isHtml && !m.paths.Empty()) m.html = ResolveCidLinks(m.html, m.paths, mode, m.cids);
    return WriteDisplayFiles({outName}, record, m.isHtml, forceHtml, m.html, m.text);
}

std::string GetStoredMessageText(const TMailFile& record) {
    std::string stored;
    try {
        stored = ReadDisplayCopy(record);
    } catch (const std::exception&) {
        // An unreadable mail has no text for the filters or the search.
    }
    return StoredMessageTextOf(record, std::move(stored));
}

std::string StoredMessageTextOf(const TMailFile& record, std::string stored) {
    std::istringstream stream(std::move(stored));
    TMailFile scratch = record;
    NoSaveReport report;
    const CollectedMail m = CollectMail(stream, scratch, false, report);
    return m.isHtml ? m.html : m.text;
}

bool ShowEmlFile(TMailFile& record, const std::string& outName, const std::string& emlPath,
                 AttachmentSaveReport& report) {
    const std::string stuffed = ReadEmlFile(emlPath);
    TIdMessage message;
    std::istringstream in(stuffed);
    ReadMessage(message, in);
    FillEmlRecord(record, message);

    std::istringstream stream(stuffed);
    CollectedMail m = CollectMail(stream, record, true, report);
    if (m.isHtml && !m.paths.Empty())
        m.html = ResolveCidLinks(m.html, m.paths, CidLinkMode::TempFolder, m.cids);
    const bool shown = WriteDisplayFiles({outName, false, true}, record, m.isHtml, false, m.html, m.text);

    record.Attachments.clear();
    for (std::size_t i = 0; i < message.MessageParts.Count(); ++i) {
        if (auto* part = dynamic_cast<TIdAttachment*>(&message.MessageParts[i])) {
            std::string path = SaveAttachmentPart(*part, TempFolder(), false, report);
            if (!path.empty()) record.Attachments.push_back(std::move(path));
        }
    }
    return shown;
}

} // namespace zora
