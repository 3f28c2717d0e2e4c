// libFuzzer target for the content decoders: the first byte picks the decoder
// and how the rest is cut into pieces. Cutting must never change the result.
// The rest is also Base64 encoded whole and in those pieces, which must give
// the same text, and that text must decode back to it.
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

std::string Encode(zora::TIdEncoder& encoder, std::string_view input, std::size_t piece) {
    std::string out;
    zora::StringSink sink(out);
    encoder.EncodeBegin(sink);
    for (std::size_t i = 0; i < input.size(); i += piece)
        encoder.Encode(input.substr(i, piece));
    encoder.EncodeEnd();
    return out;
}

void CheckBase64Encoder(std::string_view input, std::size_t piece) {
    zora::TIdEncoderMIME encoder(76);
    const std::string whole = Encode(encoder, input, input.size() + 1);
    zora::TIdDecoderMIME decoder;
    if (Encode(encoder, input, piece) != whole || decoder.DecodeString(whole) != input ||
        decoder.ErrorPosition() != zora::TIdDecoder::npos)
        std::abort();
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
    CheckBase64Encoder(input, 1 + data[0] / 5 % 7);
    return 0;
}
