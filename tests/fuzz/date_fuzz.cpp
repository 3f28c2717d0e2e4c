// libFuzzer target for the dates of mail headers: any Date value reads as a
// date or as 0, and whatever date it reads can be written again.
#include "maillib/id_exception.h"
#include "maillib/mail_date.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string value(reinterpret_cast<const char*>(data), size);
    try {
        std::string rest = value;
        (void)zora::RawStrInternetToDateTime(rest);
        (void)zora::GmtOffsetStrToDateTime(rest);
        const zora::TDateTime local = zora::GMTToLocalDateTime(value);
        if (local != 0) (void)zora::FormatMailDate(local);
    } catch (...) {
        std::abort(); // an unreadable date is 0, never an error
    }
    return 0;
}
