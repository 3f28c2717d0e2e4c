#pragma once
// E-mail addresses with their display names, one address or a whole
// address-list header value.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace zora {

class TIdEMailAddressItem {
public:
    TIdEMailAddressItem() = default;
    TIdEMailAddressItem(std::string address, std::string name)
        : Address(std::move(address)), Name(std::move(name)) {}

    std::string Address; // user@domain, without angle brackets
    std::string Name;    // the display name, without quotes or escapes

    // The address as it is written in a header: quoted and escaped where needed.
    std::string Text() const;
    // Parses one address: "Name" <user@host>, name@host, comments, quoted
    // strings and quoted pairs. Throws EIdEmailParseError ("@ Outside address")
    // for an "@" after a complete address in angle brackets; what was read
    // until then stays.
    void SetText(std::string_view text);

    // After the last "@"; empty without one.
    std::string Domain() const;
    // Keeps the part before the first "@" and puts domain behind it.
    void SetDomain(std::string_view domain);
    // Before the last "@"; empty without one.
    std::string User() const;

    bool operator==(const TIdEMailAddressItem&) const = default;
};

class TIdEMailAddressList {
public:
    // A new empty item at the end; the reference stays valid while items are
    // only added.
    TIdEMailAddressItem& Add();
    void AddItems(const TIdEMailAddressList& other);
    void Delete(std::size_t index);
    void Clear() { items_.clear(); }

    std::size_t Count() const { return items_.size(); }
    TIdEMailAddressItem& operator[](std::size_t index) { return items_.at(index); }
    const TIdEMailAddressItem& operator[](std::size_t index) const { return items_.at(index); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    // The Text of every item joined with ", ".
    std::string EMailAddresses() const;
    // Clears the list and parses an address-list value. Group names and
    // comments are dropped, and so are empty and "<>" entries. An entry that
    // cannot be parsed whole keeps what was read of it, and the rest of the
    // list is still read: one bad address never costs the others.
    void SetEMailAddresses(std::string_view value);

private:
    std::deque<TIdEMailAddressItem> items_;
};

} // namespace zora
