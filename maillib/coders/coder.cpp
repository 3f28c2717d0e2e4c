/*
 * Readies a coder for a new run, and codes a whole text by begin, one feed and end into a local
 * string.
 */
#include "maillib/coders/coder.h"

namespace zora {

void TIdDecoder::DecodeBegin(ByteSink& dest) {
    sink_ = &dest;
    consumed_ = 0;
    errorPosition_ = npos;
    errorReason_ = "";
    Reset();
}

std::string TIdDecoder::DecodeString(std::string_view text) {
    std::string out;
    StringSink sink(out);
    DecodeBegin(sink);
    Decode(text);
    DecodeEnd();
    return out;
}

void TIdEncoder::EncodeBegin(ByteSink& dest) {
    sink_ = &dest;
    Reset();
}

std::string TIdEncoder::EncodeString(std::string_view text) {
    std::string out;
    StringSink sink(out);
    EncodeBegin(sink);
    Encode(text);
    // A last group or line may still be held back; without this step out would lack it.
    EncodeEnd();
    return out;
}

} // namespace zora
