// libFuzzer target for the content decoders: the first byte picks the decoder
// and how the rest is cut into pieces. Cutting must never change the result.
#include "maillib/coders/base64.h"
#include "maillib/coders/binhex.h"
#include "maillib/coders/quoted_printable.h"
#include "maillib/coders/uue.h"
#include "maillib/mail_errors.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::unique_ptr<zora::TIdDecoder> MakeDecoder(unsigned which) {
    switch (which % 5) {
    case 0:
        return std::make_unique<zora::TIdDecoderMIME>();
    case 1:
        return std::make_unique<zora::TIdDecoderQuotedPrintable>();
    case 2:
        return std::make_unique<zora::TIdDecoderUUE>();
    case 3:
        return std::make_unique<zora::TIdDecoderXXE>();
    default:
        return std::make_unique<zora::TIdDecoderBinHex4>();
    }
}

struct Result {
    std::string output;
    std::size_t errorPosition = 0;
    bool missingColon = false;
};

Result Decode(zora::TIdDecoder& decoder, std::string_view input, std::size_t piece) {
    Result r;
    zora::StringSink sink(r.output);
    decoder.DecodeBegin(sink);
    for (std::size_t i = 0; i < input.size(); i += piece)
        decoder.Decode(input.substr(i, piece));
    try {
        decoder.DecodeEnd();
    } catch (const zora::EIdMissingColon&) {
        r.missingColon = true;
    }
    r.errorPosition = decoder.ErrorPosition();
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::unique_ptr<zora::TIdDecoder> decoder = MakeDecoder(data[0]);
    const Result whole = Decode(*decoder, input, input.size() + 1);
    const Result cut = Decode(*decoder, input, 1 + data[0] / 5 % 7);
    if (whole.output != cut.output || whole.errorPosition != cut.errorPosition ||
        whole.missingColon != cut.missingColon)
        std::abort();
    return 0;
}
