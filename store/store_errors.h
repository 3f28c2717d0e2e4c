#pragma once

#include <stdexcept>

namespace zora {

// Damaged or unreadable store data (a line that is no number, a record cut
// short, a copy that lies outside "Mail.dat"), or a store operation that is
// refused because it would lose data. The message says which and where.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// "MailHead.dat" does not read under the session's key: the profile's store
// was scrambled with another password (or with none).
class StoreKeyError : public StoreError {
public:
    using StoreError::StoreError;
};

} // namespace zora
