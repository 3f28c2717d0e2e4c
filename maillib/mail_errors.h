#pragma once
// Failures of the message model, its coders and its addresses.

#include "maillib/id_exception.h"

namespace zora {

// "@ Outside address": an "@" after an address in angle brackets was complete.
ZORA_ID_EXCEPTION(EIdEmailParseError, EIdException);
// A BinHex text without its starting or terminating colon.
ZORA_ID_EXCEPTION(EIdMissingColon, EIdException);
// A message or one of its attachments could not be loaded.
ZORA_ID_EXCEPTION(EIdMessageCannotLoad, EIdException);

} // namespace zora
