#pragma once
// The message library reports every failure as an exception with a fixed
// English text; these are the roots of that family.

#include <stdexcept>
#include <string>

namespace zora {

class EIdException : public std::runtime_error {
public:
    explicit EIdException(const std::string& message) : std::runtime_error(message) {}
};

// Declares `class Name : public Base` with Base's constructors.
#define ZORA_ID_EXCEPTION(Name, Base)                                                                        \
    class Name : public Base {                                                                               \
    public:                                                                                                  \
        using Base::Base;                                                                                    \
    }

} // namespace zora
