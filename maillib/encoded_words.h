#pragma once
// Encoded words in header values (=?charset?B?...?= and =?charset?Q?...?=).

#include <string>
#include <string_view>

namespace zora {

class TIdEMailAddressItem;
class TIdEMailAddressList;

// How header text travels: as it is, or converted to ISO-2022-JP first.
enum class TTransfer { bit7, bit8, iso2022jp };

// Decodes the encoded words whose charset begins with ISO, WINDOWS or KOI8 (in
// any case) into their raw bytes; words in other charsets stay as written.
// ISO-2022-JP words become Shift_JIS. Adjacent encoded words join without the
// blanks between them. A malformed word, or a bad "=" escape inside a Q word,
// stays as it stands. NUL bytes are removed.
std::string DecodeHeader(std::string_view text);

// Encodes the words of text that hold control or 8-bit bytes or one of
// specials as encoded words of at most 75 characters, continued on lines that
// begin with a space. Letter "B" or "Q" (either case) picks the code; with
// letter '8' the text is returned as it is.
std::string EncodeHeader(std::string_view text, std::string_view specials, char letter, TTransfer transfer,
                         std::string_view charset);

// One address for a header: the address alone without a name, else the name
// (in double quotes, or as encoded words when it is not plain ASCII) and the
// address in angle brackets. With useAddressForMissingName an empty Name is
// set to the Address first.
std::string EncodeAddressItem(TIdEMailAddressItem& item, char letter, TTransfer transfer,
                              std::string_view charset, bool useAddressForMissingName);
// Every item of the list so, joined with ", ".
std::string EncodeAddress(TIdEMailAddressList& list, char letter, TTransfer transfer,
                          std::string_view charset, bool useAddressForMissingName);

} // namespace zora
