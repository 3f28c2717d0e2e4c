#pragma once
// Whether a mail's page could ask for anything from the network. A page is
// shown from a file, so every relative address points at a local file: only
// an address with a scheme or a "//" can reach a server. Any thread.

#include <string_view>

namespace zora {

// False only when the page holds no "//" and no "http:", "https:" or "ftp:"
// in any spelling of case: nothing in it could load remote content. Links
// count too (they look the same): the answer errs towards "maybe".
bool MayReferToRemoteContent(std::string_view html);

} // namespace zora
