#pragma once
// Failures of the message library: exceptions with fixed English texts.

#include <stdexcept>

namespace zora {

class EIdException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "@ Outside address": an "@" after an address in angle brackets was complete.
class EIdEmailParseError : public EIdException {
public:
    using EIdException::EIdException;
};

// A BinHex text without its starting or terminating colon.
class EIdMissingColon : public EIdException {
public:
    using EIdException::EIdException;
};

// A message or one of its attachments could not be loaded.
class EIdMessageCannotLoad : public EIdException {
public:
    using EIdException::EIdException;
};

} // namespace zora
