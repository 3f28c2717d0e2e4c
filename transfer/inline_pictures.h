#pragma once
// The pictures an outgoing HTML mail shows from local files: each one the
// HTML refers to becomes a part of the mail with a content id, and the
// HTML refers to that id instead of the file.

#include "core/string_list.h"

#include <string>
#include <vector>

namespace zora {

// "image0" followed by the picture's position in the list: image00 ...
// image09, image010.
std::string InlineContentId(std::size_t index);

// The texts by which an HTML body may name the file: the entry as listed,
// its canonical URL form (lower-cased, without "file://" and one "/"), that
// form with "\" turned into "/", each also after "file://" and "file:///".
std::vector<std::string> PictureReferenceForms(const std::string& entry);

// Removes later duplicates from the list (letter case ignored), then
// replaces every attribute value of the HTML that equals one of the forms
// of entry i (letter case ignored; also after its entities are decoded) by
// "cid:" + InlineContentId(i). Only whole attribute values are replaced, so
// a path that begins another path is never replaced inside it. Entries the
// HTML does not use are emptied; their positions stay, so ids may have gaps.
std::string LinkInlinePictures(const std::string& html, StringList& relatedFiles);

} // namespace zora
