#include "core/date_format_index.h"

namespace zora {

int CurrentDateFormatIndex() {
    return 0;
}

} // namespace zora
