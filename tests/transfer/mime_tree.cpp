/*
 * Renders a mail as an indented text listing of its parts, so that two readers can be compared by
 * string equality. ReaderTree loads the raw text, writes the Subject, From and To lines, then
 * prints a single body itself or lets Walk recurse through a multipart mail. PythonTrees runs a
 * python3 script over files and cuts its output into one string per file. Small helpers even out
 * letter case, line ends and missing fields, while attachments appear as a SHA-256 of their
 * content.
 */
#include "tests/transfer/mime_tree.h"

#include "core/ascii.h"
#include "core/charset_decoding.h"
#include "maillib/mail_text.h"
#include "maillib/message.h"
#include "store/encoded_names.h"
#include "tests/support/paths.h"
#include "tests/tools/mime_dump_json.h"

#include <cstdio>
#include <memory>
#include <sstream>

namespace zora::test {

namespace {

// Keeps a text on one tree line between quotes. Because the backslash itself is doubled, a typed
// "\n" comes out as "\\n" and cannot be mistaken for a line break, which comes out as "\n".
std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == '"') out += '\\';
        if (c == '\n') {
            out += "\\n";
            continue;
        }
        out += c;
    }
    return out;
}

// Decodes first, then turns CRLF and lone CR into LF and drops the line breaks at the end:
// "a\r\nb\r\n" becomes "a\nb". Blank lines at the end of a body are therefore not compared.
std::string TextOf(const StringList& lines, const std::string& charset) {
    std::string text = DecodeCharset(lines.Text(), charset);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            continue;
        }
        out += text[i];
    }
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

void Field(std::string& line, const char* name, const std::string& value) {
    if (!value.empty()) line += std::string(" ") + name + "=" + value;
}

std::string Disposition(const std::string& header) {
    return AsciiLowerCase(header.substr(0, header.find(';')));
}

// The parts lie in one flat list and name their parent by index. A call scans the whole list for
// the children of one parent, and a multipart passes its own index down, so the output is depth
// first with siblings in list order. ReaderTree starts with -1, the parent of the top parts.
void Walk(TIdMessage& m, int parent, int depth, std::string& out) {
    for (std::size_t i = 0; i < m.MessageParts.Count(); ++i) {
        TIdMessagePart& part = m.MessageParts[i];
        if (part.ParentPart != parent) continue;
        std::string line(static_cast<std::size_t>(depth) * 2, ' ');
        line += AsciiLowerCase(part.ContentType());
        if (AsciiStartsWithIgnoreCase(part.ContentType(), "multipart/")) {
            Field(line, "type", AsciiLowerCase(ParameterValue(part.Headers.Values("Content-Type"), "type")));
            out += line + "\n";
            Walk(m, static_cast<int>(i), depth + 1, out);
            continue;
        }
        // The static casts are unchecked and rest on PartType: mptText means TIdText, and what is
        // neither that nor a multipart is taken as an attachment.
        if (part.PartType() == TIdMessagePartType::mptText) {
            auto& text = static_cast<TIdText&>(part);
            Field(line, "charset", AsciiLowerCase(text.CharSet()));
            Field(line, "cte", AsciiLowerCase(text.ContentTransfer()));
            Field(line, "disposition", Disposition(text.Headers.Values("Content-Disposition")));
            Field(line, "cid", text.ContentID());
            line += " text=\"" + Escaped(TextOf(text.Body, text.CharSet())) + "\"";
        } else {
            auto& file = static_cast<TIdAttachment&>(part);
            Field(line, "cte", AsciiLowerCase(file.ContentTransfer()));
            Field(line, "disposition", AsciiLowerCase(file.ContentDisposition()));
            // The reader keeps encoded words in the form whose "?" became "_";
            // the store's decoder reads that form.
            const std::string& name = file.FileName;
            Field(line, "filename",
                  name.find("=_") != std::string::npos ? DecodeEncodedFileName(name) : name);
            Field(line, "cid", file.ContentID());
            std::string content;
            StringSink sink(content);
            file.SaveToStream(sink);
            line += " sha256=" + Sha256Hex(content);
        }
        out += line + "\n";
    }
}

} // namespace

std::string ReaderTree(const std::string& raw) {
    TIdMessage m;
    std::istringstream in(DotStuffed(raw));
    m.LoadFromStream(in);
    std::string out = "Subject: " + DecodeHeaderToUtf8(m.Subject, m.CharSet) + "\n";
    bool found = false;
    const TIdEMailAddressItem& from = m.From();
    const std::string name = DecodeEncodedWords(from.Name, found, true);
    out += "From: " + (name.empty() ? from.Address : name + " <" + from.Address + ">") + "\n";
    std::string to;
    for (const TIdEMailAddressItem& item : m.Recipients)
        to += (to.empty() ? "" : ", ") + item.Address;
    out += "To: " + to + "\n";
    std::string root = AsciiLowerCase(FirstToken(m.ContentType));
    if (AsciiStartsWithIgnoreCase(root, "multipart/")) {
        Field(root, "type", AsciiLowerCase(ParameterValue(m.Headers.Values("Content-Type"), "type")));
        out += root + "\n";
        Walk(m, -1, 1, out);
    } else {
        Field(root, "charset", AsciiLowerCase(m.CharSet));
        Field(root, "cte", AsciiLowerCase(m.ContentTransferEncoding));
        out += root + " text=\"" + Escaped(TextOf(m.Body, m.CharSet)) + "\"\n";
    }
    return out;
}

std::vector<std::string> PythonTrees(const std::vector<std::string>& files) {
    std::string command = "python3 '" + SourceDir() + "/tests/transfer/oracle/mime_tree.py'";
    for (const std::string& file : files)
        command += " '" + file + "'";
    // The deleter closes the pipe on leaving. If popen fails the pointer is null, the loop is
    // skipped and the result is empty, so callers must check the number of trees before indexing.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string output;
    char buf[4096];
    while (pipe && std::fgets(buf, sizeof buf, pipe.get()) != nullptr)
        output += buf;
    std::vector<std::string> trees;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // A marker line opens the next tree. Anything printed before the first marker is dropped.
        if (line.starts_with("== ")) {
            trees.emplace_back();
            continue;
        }
        if (!trees.empty()) trees.back() += line + "\n";
    }
    return trees;
}

} // namespace zora::test
