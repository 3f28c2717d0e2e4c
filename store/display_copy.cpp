/*
 * Stores a mail's text in the body store and, when an attachment cannot be shown inside a view,
 * appends a reduced second copy. StoreMessage asks NeedsDisplayCopy about the parts first and only
 * then lets the message write its copy, since writing it removes parts. Both part tests reduce a
 * file name to its lower-case extension.
 */
#include "store/display_copy.h"

#include "core/ascii.h"
#include "store/body_store.h"

#include <algorithm>
#include <array>
#include <exception>

namespace zora {

namespace {

// ".gif" of "Picture.GIF"; empty when the name has no extension.
std::string LowerExtension(std::string_view fileName) {
    // When a separator is found last, the dot before it belongs to a folder: "a.b/c" has no
    // extension.
    const std::size_t dot = fileName.find_last_of("./\\");
    if (dot == std::string_view::npos || fileName[dot] != '.') return {};
    return AsciiLowerCase(fileName.substr(dot));
}

std::string DispositionType(std::string_view disposition) {
    std::string_view type = disposition.substr(0, disposition.find(';'));
    while (!type.empty() && (type.front() == ' ' || type.front() == '\t'))
        type.remove_prefix(1);
    while (!type.empty() && (type.back() == ' ' || type.back() == '\t'))
        type.remove_suffix(1);
    return AsciiLowerCase(type);
}

} // namespace

bool IsViewableExtension(std::string_view ext) {
    static constexpr std::array<std::string_view, 10> viewable{".htm", ".html", ".png", ".jpg", ".jpeg",
                                                               ".gif", ".bmp",  ".mp3", ".avi", ".wav"};
    return std::find(viewable.begin(), viewable.end(), ext) != viewable.end();
}

bool NeedsDisplayCopy(const std::vector<AttachmentPartInfo>& parts) {
    return std::any_of(parts.begin(), parts.end(), [](const AttachmentPartInfo& p) {
        // An inline part without a Content-ID asks for the copy here and still stays in it:
        // "a.png" marked inline passes KeepsInDisplayCopy.
        return p.ContentId.empty() || !IsViewableExtension(LowerExtension(p.FileName));
    });
}

bool KeepsInDisplayCopy(const AttachmentPartInfo& part) {
    return IsViewableExtension(LowerExtension(part.FileName)) &&
           (!part.ContentId.empty() || DispositionType(part.ContentDisposition) == "inline");
}

void StoreMessage(TMailFile& record, DisplayCopySource& message, std::string_view text) {
    AppendToMailStore(record, text);
    if (!NeedsDisplayCopy(message.AttachmentParts())) return;
    try {
        // The second append works on a duplicate, so the record's own start position keeps
        // describing the full copy and a throw leaves the record untouched.
        TMailFile view = record;
        AppendToMailStore(view, message.WriteDisplayCopy());
        record.ViewStartPos = view.StartPos;
        record.ViewFullBlocks = view.FullBlocks;
        record.ViewLastBlockLen = view.ViewLastBlockLen;
    } catch (const std::exception&) {
        // The full copy is stored and described; views fall back to it.
    }
}

} // namespace zora
