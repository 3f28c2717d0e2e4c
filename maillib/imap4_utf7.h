#pragma once
// IMAP mailbox names in the modified UTF-7 of RFC 3501 (section 5.1.3),
// to and from the UTF-8 of the program's folder paths: printable ASCII but
// "&" stands for itself, every other character goes as UTF-16 in a run of
// modified Base64 between "&" and "-", and "&" itself is "&-".

#include "maillib/id_exception.h"

#include <string>
#include <string_view>

namespace zora {

// The silent family: a name that cannot be converted is used as it is.
ZORA_ID_EXCEPTION(EIdSilentException, EIdException);
ZORA_ID_EXCEPTION(EmUTF7Error, EIdSilentException);
ZORA_ID_EXCEPTION(EmUTF7Decode, EmUTF7Error);

class TIdMUTF7 {
public:
    // Throws EmUTF7Error when name is not well-formed UTF-8.
    static std::string Encode(std::string_view name);
    // Throws EmUTF7Decode with the reason when text is not modified UTF-7.
    static std::string Decode(std::string_view text);
};

// The client's wrappers: they never fail, a name that cannot be converted is
// used unchanged (a server may list a name in plain UTF-8).
std::string EncodeMailboxName(std::string_view name);
std::string DecodeMailboxName(std::string_view text);

} // namespace zora
