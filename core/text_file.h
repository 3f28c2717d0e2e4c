#pragma once
// Text files written by the Unicode side of the program: the byte-order mark
// tells the encoding (FF FE UTF-16 LE, FE FF UTF-16 BE, EF BB BF UTF-8);
// without one the file is in the ANSI code page. UTF-8 is never guessed.

#include <string>
#include <string_view>
#include <vector>

namespace zora {

enum class TextEncoding { Ansi, Utf16Le, Utf16Be, Utf8 };

struct DecodedText {
    TextEncoding encoding = TextEncoding::Ansi;
    std::vector<std::string> lines; // UTF-8
};

// Lines split at CR LF, LF, CR or U+2028 (one right after CR or LF belongs to
// that line end); a final line break adds no empty line; a NUL ends the text.
DecodedText DecodeTextFileBytes(std::string_view bytes);

// Reads and decodes a file. Throws FileError when it cannot be read.
DecodedText LoadTextFile(const std::string& path);

// UTF-8 lines as the bytes of UTF-16 LE text with the mark FF FE, each line
// ended by CR LF.
std::string Utf16LeTextBytes(const std::vector<std::string>& lines);
// Those bytes written through a safe save.
void SaveUtf16LeTextFile(const std::string& path, const std::vector<std::string>& lines);

} // namespace zora
