/*
 * Converts between the text of address headers and items holding a name and an address. Reading a
 * list first cuts the text into entries at separators outside quotes and comments, then parses
 * each entry by itself, so one malformed entry does not cost the others. Both scanners work alike:
 * they search for the next special character, take the text before it, shorten the rest and pick
 * the next search set from their state. Writing goes the other way and adds quotes and backslashes
 * where a name or local part needs them.
 */
#include "maillib/address_list.h"

#include "core/ascii.h"
#include "maillib/mail_errors.h"
#include "maillib/mail_text.h"

namespace zora {

namespace {

// The dot is left out on purpose of the checks below: AddressPart treats it separately, and a name
// containing one gets quoted.
constexpr std::string_view kAtomSpecials = "!#$%&'*+-/=?_`{}|~";

bool IsAtomChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           kAtomSpecials.find(c) != std::string_view::npos;
}

bool IsNameChar(char c) {
    return c == ' ' || IsAtomChar(c);
}

// A backslash before every character of escapeSet.
std::string Escaped(std::string_view text, std::string_view escapeSet) {
    std::string out;
    out.reserve(text.size() + 2);
    for (const char c : text) {
        if (escapeSet.find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

std::string AddressPart(const std::string& address, bool hasName) {
    if (address.empty()) return hasName ? "<>" : "";
    const std::size_t at = address.rfind('@');
    // Without an '@' the position is npos, so the whole address counts as the local part.
    const std::string_view local = std::string_view(address).substr(0, at);
    const std::string_view domain =
        at == std::string::npos ? std::string_view() : std::string_view(address).substr(at);
    std::size_t first = 0;
    while (first < local.size() && IsAtomChar(local[first]))
        ++first;
    if (first < local.size() && local[first] != '.') {
        std::string quoted = "<\"";
        for (const char c : local) {
            if (!IsAtomChar(c) && (c == '\\' || c == '"')) quoted += '\\';
            quoted += c;
        }
        return quoted + "\"" + std::string(domain) + ">";
    }
    return hasName ? "<" + address + ">" : address;
}

// Position of the first character of set in text; npos when none.
std::size_t FirstOf(std::string_view text, std::string_view set) {
    return text.find_first_of(set);
}

} // namespace

std::string TIdEMailAddressItem::Text() const {
    // A name that only repeats the address is not written.
    if (Name.empty() || AsciiEqualIgnoreCase(Name, Address)) return AddressPart(Address, false);
    const std::string address = AddressPart(Address, true);
    bool plain = true;
    for (const char c : Name)
        plain = plain && IsNameChar(c);
    // Letters, digits, blanks and atom characters need no quotes. Doe, John has a comma and
    // becomes "Doe, John" before the address.
    if (plain) return Name + " " + address;
    std::string quoted = "\"";
    quoted += Escaped(Name, "\\\"");
    quoted += "\" ";
    return quoted + address;
}

void TIdEMailAddressItem::SetText(std::string_view input) {
    Address.clear();
    Name.clear();
    std::string_view rest = Trim(input);
    if (rest.empty()) return;
    std::size_t next = FirstOf(rest, "(\"< @\t");
    if (next == std::string_view::npos) {
        // Without any special character the whole text is the address, such as a bare postmaster.
        Address = std::string(rest);
        return;
    }
    int depth = 0;
    bool inAddress = false, inAngle = false, afterAt = false, inQuote = false;
    std::size_t quoteStart = 0;
    while (next != std::string_view::npos) {
        const std::string_view piece = rest.substr(0, next);
        const char found = rest[next];
        rest.remove_prefix(next + 1); // the piece and the character found
        switch (found) {
        case ' ':
        case '\t':
            // An empty piece means a further blank in a run, so two blanks between John and Doe
            // leave one in the name.
            if (next == 0) break;
            if (afterAt)
                Address += Trim(piece);
            else
                Name.append(piece).push_back(found);
            break;
        case '(':
            ++depth;
            if (!piece.empty()) {
                if (inAddress)
                    Address += Trim(piece);
                else if (depth == 1)
                    Name += piece;
            }
            break;
        case ')':
            // A closing parenthesis is searched for only inside a comment, so depth cannot fall
            // below zero.
            --depth; // the comment text is dropped
            break;
        case '"':
            if (inQuote) {
                // The quoted text, quoted pairs included, loses its outer blanks only.
                std::string& target = inAngle ? Address : Name;
                target += piece;
                // Trimming starts at quoteStart because escaped characters may already have been
                // added since the opening quote. The view points into target, so the new text is
                // built completely before it is assigned.
                const std::string_view quoted = Trim(std::string_view(target).substr(quoteStart));
                target = target.substr(0, quoteStart) + std::string(quoted);
                inQuote = false;
            } else {
                inQuote = true;
                quoteStart = (inAngle ? Address : Name).size();
            }
            break;
        case '<':
            Name = std::string(Trim(Name + std::string(piece)));
            inAngle = true;
            inAddress = true;
            break;
        case '>':
            inAddress = false;
            afterAt = false;
            Address += Trim(piece);
            break;
        case '@':
            afterAt = true;
            // inAngle stays set after '>', so a second address behind the bracket, as in <a@b>
            // c@d, ends here with a@b kept.
            if (!inAddress && inAngle) throw EIdEmailParseError("@ Outside address");
            inAddress = true;
            Address.append(piece).push_back('@');
            break;
        case '.':
            if (inAngle) {
                Address.append(Trim(piece)).push_back('.');
                rest = TrimLeft(rest);
            } else {
                Address.append(piece).push_back('.');
            }
            break;
        case '\\': {
            // A quoted pair keeps its character; inside a comment it is comment text.
            const std::string_view escaped = rest.substr(0, 1);
            // A backslash at the very end has no character after it; escaped is then empty and
            // nothing is removed.
            rest.remove_prefix(escaped.size());
            if (depth > 0) break;
            (inAddress ? Address : Name).append(piece).append(escaped);
            break;
        }
        }
        // Comments come first and quotes second, because other special characters are plain text
        // inside them. The position found counts from the start of the shortened rest.
        if (depth > 0)
            next = FirstOf(rest, "()\\");
        else if (inQuote)
            next = FirstOf(rest, "\"\\");
        else if (inAddress && afterAt)
            next = FirstOf(rest, inAngle ? ".>(" : ".( ");
        else if (inAddress)
            next = FirstOf(rest, "\"(@>");
        else
            next = FirstOf(rest, "(\"< @\t");
    }
    if (inAddress && !inAngle) Address += Trim(rest);
    Name = std::string(Trim(Name));
}

std::string TIdEMailAddressItem::Domain() const {
    const std::size_t at = Address.rfind('@');
    return at == std::string::npos ? std::string() : Address.substr(at + 1);
}

void TIdEMailAddressItem::SetDomain(std::string_view domain) {
    // Without an '@' the whole address is kept as the user part, so bob becomes bob@ and the
    // domain.
    Address = Address.substr(0, Address.find('@')) + "@" + std::string(domain);
}

// Gives the empty text, not the whole address, when there is no '@'.
std::string TIdEMailAddressItem::User() const {
    const std::size_t at = Address.rfind('@');
    return at == std::string::npos ? std::string() : Address.substr(0, at);
}

TIdEMailAddressItem& TIdEMailAddressList::Add() {
    return items_.emplace_back();
}

void TIdEMailAddressList::AddItems(const TIdEMailAddressList& other) {
    for (const TIdEMailAddressItem& item : other)
        items_.push_back(item);
}

void TIdEMailAddressList::Delete(std::size_t index) {
    // The index is not checked and must be below the number of items.
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
}

std::string TIdEMailAddressList::EMailAddresses() const {
    std::string out;
    for (const TIdEMailAddressItem& item : items_) {
        if (!out.empty()) out += ", ";
        out += item.Text();
    }
    return out;
}

namespace {

// Parses one entry of a list into a new item; an entry that comes out empty or
// "<>" leaves no item.
void AddEntry(TIdEMailAddressList& list, std::string_view text, bool dropEmpty) {
    TIdEMailAddressItem& item = list.Add();
    try {
        item.SetText(text);
    } catch (const EIdEmailParseError&) {
        // Keep what was read; the rest of the list still counts.
    }
    // Entries ended by a comma or by the end of a scanned list are dropped when empty, so a@x,,b@x
    // gives two items.
    if (!dropEmpty) return;
    const std::string formatted = item.Text();
    const std::string_view trimmed = Trim(formatted);
    if (trimmed.empty() || trimmed == "<>") list.Delete(list.Count() - 1);
}

} // namespace

void TIdEMailAddressList::SetEMailAddresses(std::string_view value) {
    Clear();
    if (Trim(value).empty()) return;
    std::string_view rest = value;
    std::size_t next = FirstOf(rest, ":;(\", \t");
    if (next == std::string_view::npos) {
        AddEntry(*this, TrimLeft(rest), false);
        return;
    }
    std::string collected;
    int depth = 0;
    bool inQuote = false;
    while (next != std::string_view::npos) {
        const char found = rest[next];
        switch (found) {
        case ':': // a group's name is not an address
            collected.clear();
            rest.remove_prefix(next + 1);
            break;
        case ';':
            collected += rest.substr(0, next);
            rest.remove_prefix(next + 1);
            // An empty group, as in undisclosed-recipients:; adds no item.
            if (!Trim(collected).empty()) {
                AddEntry(*this, TrimLeft(collected), false);
                collected.clear();
            }
            break;
        case ',':
            collected += rest.substr(0, next);
            rest.remove_prefix(next + 1);
            AddEntry(*this, collected, true);
            collected.clear();
            break;
        case '\\': {
            // The backslash and its character are taken together, so an escaped quote does not end
            // the quoted text. At the end of the text only the backslash is left to take.
            const std::size_t take = std::min(next + 2, rest.size());
            collected += rest.substr(0, take);
            rest.remove_prefix(take);
            break;
        }
        default: // blanks, parentheses and quotes stay in the entry
            if (found == '(')
                ++depth;
            else if (found == ')')
                --depth;
            else if (found == '"')
                inQuote = !inQuote;
            collected += rest.substr(0, next + 1);
            rest.remove_prefix(next + 1);
            break;
        }
        if (depth > 0)
            next = FirstOf(rest, "()\\");
        else if (inQuote)
            next = FirstOf(rest, "\"\\");
        else
            next = FirstOf(rest, ":;(\", \t");
    }
    // The last entry has no separator after it. An unclosed quote or comment also ends up here,
    // with everything after it in one entry.
    if (!Trim(collected).empty() || !Trim(rest).empty()) {
        collected += rest;
        AddEntry(*this, TrimLeft(collected), true);
    }
}

} // namespace zora
