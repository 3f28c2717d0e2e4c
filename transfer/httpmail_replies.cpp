/*
 * Reads the XML of httpmail replies into plain structs and builds the body of a move.
 * HttpMailReplyText first settles the encoding; the listings then have the angle brackets of each
 * line evened out, and a message list may also lose single characters until it parses. Responses
 * picks the response elements from the document, and for the listings ResponseProps gathers the
 * properties each one grants. Nothing is kept between calls, and a reply that does not parse ends
 * in HttpMailReplyError.
 */
#include "transfer/httpmail_replies.h"

#include "core/html_conversion.h"
#include "core/number_text.h"
#include "core/string_list.h"
#include "core/text_helpers.h"
#include "core/unicode.h"

#include <optional>

namespace zora {

namespace {

constexpr std::string_view kDav = "DAV:";
constexpr std::string_view kHttpMail = "urn:schemas:httpmail:";
constexpr std::string_view kMailHeader = "urn:schemas:mailheader:";

// The result points into the caller's text, so the view of a temporary must be used or copied
// within the same expression. Text of blanks alone gives an empty view.
std::string_view Trimmed(std::string_view text) {
    constexpr std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// "HTTP/1.1 200 OK" gives 200; 0 when it names none.
int StatusCode(std::string_view statusLine) {
    statusLine = Trimmed(statusLine);
    const std::size_t blank = statusLine.find(' ');
    if (blank == std::string_view::npos) return 0;
    // Reads up to three characters after the first blank: in "HTTP/1.1 404 Not Found" that blank
    // has index 8, so indexes 9 to 11 give 404.
    const std::optional<int> code = ParseInt(statusLine.substr(blank + 1, 3));
    return code ? *code : 0;
}

// An element without a status counts as succeeded. A status that cannot be read gives code 0 and
// counts as failed.
bool Succeeded(const XmlElement& element) {
    const std::optional<XmlElement> status = element.FindChild(kDav, "status");
    if (!status) return true;
    const int code = StatusCode(status->Text());
    return code >= 200 && code < 300;
}

// The properties a response gives, from each of its propstats that did not
// fail (a property the server lacks comes in a 404 propstat).
class ResponseProps {
public:
    explicit ResponseProps(const XmlElement& response) {
        for (const XmlElement& propstat : response.Children()) {
            if (!propstat.Is(kDav, "propstat") || !Succeeded(propstat)) continue;
            for (const XmlElement& prop : propstat.Children())
                if (prop.Is(kDav, "prop"))
                    for (const XmlElement& p : prop.Children())
                        props_.push_back(p);
        }
    }
    // When a property comes twice, the first in document order wins. No value means that it was
    // absent or stood in a failed propstat; a property that is present but empty gives an empty
    // string.
    std::optional<std::string> Text(std::string_view ns, std::string_view localName) const {
        for (const XmlElement& p : props_)
            if (p.Is(ns, localName)) return p.Text();
        return std::nullopt;
    }

private:
    std::vector<XmlElement> props_;
};

std::string HrefOf(const XmlElement& response) {
    const std::optional<XmlElement> href = response.FindChild(kDav, "href");
    return href ? std::string(Trimmed(href->Text())) : std::string();
}

// A reply whose root is itself a response is taken as a list of one; otherwise responses at any
// depth below the root count.
std::vector<XmlElement> Responses(const XmlDocument& doc) {
    const XmlElement root = doc.Root();
    if (root.Is(kDav, "response")) return {root};
    return root.Descendants(kDav, "response");
}

// For the root and move replies, which get no repair. The parser's XmlParseError is turned into
// HttpMailReplyError, the type that the client's operations catch.
XmlDocument Parse(std::string_view bytes) {
    bool utf8 = false;
    const std::string text = HttpMailReplyText(bytes, utf8);
    try {
        return XmlDocument(text, utf8);
    } catch (const XmlParseError& e) {
        throw HttpMailReplyError(e.what());
    }
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines)
        out += line + "\r\n";
    return out;
}

// A missing property and one that is no number both throw, since a count of 0 would look like a
// real answer. The href serves only the error text.
std::int32_t Count(const ResponseProps& props, std::string_view ns, std::string_view name,
                   const std::string& href) {
    const std::optional<std::string> text = props.Text(ns, name);
    const std::optional<int> value = text ? ParseInt(Trimmed(*text)) : std::nullopt;
    if (!value)
        throw HttpMailReplyError("The folder list gives no number for " + std::string(name) +
                                 " of the folder " + href + ".");
    return *value;
}

// Works on parts of a name too, so "my inbox" becomes "my Inbox". No replacement brings in text
// that a later step looks for, so the steps do not disturb each other.
std::string RenamedFolder(std::string name) {
    name = ReplaceText(name, "inbox", "Inbox");
    name = ReplaceText(name, "sentitems", "Sent Items");
    name = ReplaceText(name, "deleteditems", "Deleted Items");
    return ReplaceText(name, "Junk E-Mail", "Bulk Mail");
}

} // namespace

std::string HttpMailReplyText(std::string_view bytes, bool& utf8) {
    const auto starts = [bytes](std::string_view mark) { return bytes.starts_with(mark); };
    // Joins size bytes into one number, the most significant first: the bytes 41 00 give 0x0041
    // when little is set and 0x4100 when not. The caller must make sure that at + size stays
    // within the reply.
    const auto unit = [bytes](std::size_t at, std::size_t size, bool little) {
        char32_t value = 0;
        for (std::size_t k = 0; k < size; ++k) {
            const auto byte = static_cast<unsigned char>(bytes[at + (little ? size - 1 - k : k)]);
            value = (value << 8) | byte;
        }
        return value;
    };
    utf8 = true;
    // The four-byte marks have to be tested before the two-byte ones, because FF FE 00 00 also
    // begins with the UTF-16 mark FF FE. The explicit length 4 is needed since a plain literal
    // would end at its first zero byte.
    if (starts(std::string_view("\xFF\xFE\0\0", 4)) || starts(std::string_view("\0\0\xFE\xFF", 4))) {
        const bool little = bytes[0] == '\xFF';
        std::string out;
        // Starts behind the mark; one to three bytes left over after the last whole unit are
        // dropped.
        for (std::size_t at = 4; at + 4 <= bytes.size(); at += 4) {
            const char32_t cp = unit(at, 4, little);
            // Numbers above 10FFFF and the surrogates D800 to DFFF are no characters of their own,
            // so each becomes the replacement character.
            AppendUtf8(out, cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF) ? cp : U'\uFFFD');
        }
        return out;
    }
    if (starts("\xFF\xFE") || starts("\xFE\xFF")) {
        const bool little = bytes[0] == '\xFF';
        std::u16string wide;
        for (std::size_t at = 2; at + 2 <= bytes.size(); at += 2)
            wide += static_cast<char16_t>(unit(at, 2, little));
        return Utf16ToUtf8(wide);
    }
    if (starts("\xEF\xBB\xBF")) return std::string(bytes.substr(3));
    // Without a mark the bytes pass unchanged, and false tells the caller that no mark settled the
    // encoding.
    utf8 = false;
    return std::string(bytes);
}

// Only the first response is read, and an address from a failed propstat stays empty. A later
// property overwrites an earlier one of the same kind, whereas ResponseProps::Text keeps the
// first.
HttpMailRootUrls ParseHttpMailRoot(std::string_view bytes) {
    const XmlDocument doc = Parse(bytes);
    const std::vector<XmlElement> responses = Responses(doc);
    if (responses.empty()) throw HttpMailReplyError("The reply holds no response.");
    HttpMailRootUrls urls;
    for (const XmlElement& propstat : responses.front().Children()) {
        if (!propstat.Is(kDav, "propstat") || !Succeeded(propstat)) continue;
        for (const XmlElement& prop : propstat.Children()) {
            if (!prop.Is(kDav, "prop")) continue;
            for (const XmlElement& p : prop.Children()) {
                const std::string value(Trimmed(p.Text()));
                if (p.Is(kHttpMail, "sentitems"))
                    urls.SentItemsUrl = value;
                else if (p.Is(kHttpMail, "deleteditems"))
                    urls.DeletedItemsUrl = value;
                else if (p.Is(kHttpMail, "msgfolderroot"))
                    urls.MsgFolderRootUrl = value;
                else if (p.Is(kHttpMail, "outbox") || p.Is(kHttpMail, "sendmsg"))
                    urls.SendUrl = value;
            }
        }
    }
    return urls;
}

// Compares only the numbers of the two brackets, not their order, and adds one at most: a line
// with one opening and three closing brackets ends up with two and three. Blanks at the line's
// edges stay outside the added bracket.
std::string HttpMailRepairLine(std::string_view line) {
    const int opening = CountOccurrences("<", line);
    const int closing = CountOccurrences(">", line);
    std::string out(line);
    if (opening == closing) return out;
    if (closing > opening) {
        // The tag's start went missing: it goes before the line's first character.
        const std::size_t at = out.find_first_not_of(" \t");
        out.insert(at == std::string::npos ? out.size() : at, "<");
    } else {
        const std::size_t at = out.find_last_not_of(" \t");
        out.insert(at == std::string::npos ? out.size() : at + 1, ">");
    }
    return out;
}

std::string HttpMailRepairXml(std::string_view text) {
    std::vector<std::string> lines = SplitLines(text);
    for (std::string& line : lines)
        line = HttpMailRepairLine(line);
    return JoinLines(lines);
}

// Every failed parse costs one character, and the parse then starts again from the beginning. With
// the bound at 64 there are at most 65 attempts; the last failure throws the parser's own message.
std::unique_ptr<XmlDocument> LoadRepairedXml(std::string text, bool utf8) {
    for (int round = 0;; ++round) {
        try {
            return std::make_unique<XmlDocument>(text, utf8);
        } catch (const XmlParseError& e) {
            // Split anew in each round, because the reported line and column, both counted from 1,
            // refer to the text as it stands after the earlier removals.
            std::vector<std::string> lines = SplitLines(text);
            const int line = e.Line();
            const int column = e.Column();
            // Only a stray character at a known place can go.
            if (round == MaxHttpMailParseRepairs || line < 1 ||
                static_cast<std::size_t>(line) > lines.size() || column - 1 < 1 ||
                static_cast<std::size_t>(column - 1) > lines[line - 1].size())
                throw HttpMailReplyError(e.what());
            // A reported column of 5 removes index 3, the character just before the reported one.
            // The check above admits columns from 2 to the line's length plus 1, which keeps the
            // index inside the line.
            lines[line - 1].erase(static_cast<std::size_t>(column - 2), 1); // position P-1, from 1
            text = JoinLines(lines);
        }
    }
}

// Gets the bracket repair but no removal of characters. One folder that cannot be read fails the
// whole list, unlike the message list, where a bad entry is only skipped.
std::vector<TFolderInfo> ParseHttpMailFolders(std::string_view bytes) {
    bool utf8 = false;
    const std::string text = HttpMailRepairXml(HttpMailReplyText(bytes, utf8));
    std::unique_ptr<XmlDocument> doc;
    try {
        doc = std::make_unique<XmlDocument>(text, utf8);
    } catch (const XmlParseError& e) {
        throw HttpMailReplyError(e.what());
    }
    std::vector<TFolderInfo> folders;
    for (const XmlElement& response : Responses(*doc)) {
        TFolderInfo folder;
        folder.Href = HrefOf(response);
        if (folder.Href.empty())
            throw HttpMailReplyError("The folder list names a folder without its address.");
        const ResponseProps props(response);
        folder.DisplayName = props.Text(kDav, "displayname").value_or("");
        folder.UnreadCount = Count(props, kHttpMail, "unreadcount", folder.Href);
        folder.VisibleCount = Count(props, kDav, "visiblecount", folder.Href);
        folder.DisplayName = RenamedFolder(folder.DisplayName);
        folders.push_back(std::move(folder));
    }
    return folders;
}

HttpMailMessageList ParseHttpMailMessages(std::string_view bytes, const std::string& folderUrl) {
    bool utf8 = false;
    const std::unique_ptr<XmlDocument> doc =
        LoadRepairedXml(HttpMailRepairXml(HttpMailReplyText(bytes, utf8)), utf8);
    HttpMailMessageList list;
    for (const XmlElement& response : Responses(*doc)) {
        const ResponseProps props(response);
        // Comes before the checks that raise Skipped, so a folder is not reported as a lost
        // message. A response without isfolder goes on as a message.
        if (Trimmed(props.Text(kDav, "isfolder").value_or("")) == "1") continue;
        TMailInfo mail;
        mail.Href = HrefOf(response);
        const std::optional<std::string> read = props.Text(kHttpMail, "read");
        // A missing read property gives 0, but one that is present and no number leaves the flag
        // without a value, and the entry is skipped.
        const std::optional<int> readFlag = read ? ParseInt(Trimmed(*read)) : std::optional<int>(0);
        if (mail.Href.empty() || !readFlag) {
            ++list.Skipped;
            continue;
        }
        mail.ReadFlag = *readFlag;
        // A missing header gives an empty text; only the address and the read flag decide whether
        // an entry is kept.
        mail.Subject = props.Text(kMailHeader, "subject").value_or("");
        mail.ToText = props.Text(kMailHeader, "to").value_or("");
        mail.FromText = props.Text(kMailHeader, "from").value_or("");
        mail.DateText = HttpMailDateText(props.Text(kMailHeader, "date").value_or(""));
        mail.SizeText = props.Text(kDav, "getcontentlength").value_or("");
        mail.FolderHref = folderUrl;
        list.Mails.push_back(std::move(mail));
    }
    return list;
}

std::string HttpMailDateText(std::string_view date) {
    // Characters counted from 1, as the server's form "yyyy-mm-ddThh:mm:ss" reads.
    const auto chars = [date](std::size_t from, std::size_t count) {
        // A start beyond the end gives an empty piece where substr alone would throw, so a date
        // that is too short loses parts instead of failing the list.
        return from - 1 < date.size() ? std::string(date.substr(from - 1, count)) : std::string();
    };
    const std::size_t t = date.find('T');
    const std::string time(t == std::string_view::npos ? date : date.substr(t + 1));
    // Without a T the whole text is taken as the time, and the slashes stand with nothing between
    // them.
    if (t == std::string_view::npos) return "//  " + time;
    // The month is characters 6 and 7, the day 9 and 10, the year 1 to 4. Everything after the T
    // is kept, including a zone or fraction behind the seconds.
    return chars(6, 2) + "/" + chars(9, 2) + "/" + chars(1, 4) + "  " + time;
}

std::string HttpMailMoveBody(const std::vector<std::string>& names) {
    std::string hrefs;
    // The names are escaped because a bare ampersand in an address would make the body invalid
    // XML.
    for (const std::string& name : names)
        hrefs += "<D:href>" + EscapeHtml(name) + "</D:href>";
    std::string body(HttpMailMoveTemplate);
    // Relies on the template holding the closing target tag; without it find would return npos and
    // insert would throw.
    body.insert(body.find("</D:target>"), hrefs);
    return body;
}

std::vector<std::string> HttpMailFailedItems(std::string_view bytes) {
    const XmlDocument doc = Parse(bytes);
    std::vector<std::string> failed;
    for (const XmlElement& response : Responses(doc)) {
        std::optional<XmlElement> status = response.FindChild(kDav, "status");
        if (!status) {
            // A propstat's status is the item's when the response has none of its own.
            for (const XmlElement& propstat : response.Children())
                if (propstat.Is(kDav, "propstat")) status = propstat.FindChild(kDav, "status");
        }
        if (!status) continue;
        const int code = StatusCode(status->Text());
        // A status line that cannot be read gives code 0, so its item is reported as not moved.
        if (code < 200 || code >= 300)
            failed.push_back(HrefOf(response) + " " + std::string(Trimmed(status->Text())));
    }
    return failed;
}

} // namespace zora
