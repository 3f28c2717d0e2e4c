/*
 * Looks up the date order in the current settings at every call.
 */
#include "core/date_format_index.h"

#include "core/settings_store.h"

namespace zora {

int CurrentDateFormatIndex() {
    return CurrentSettings()->DateFormatIndex;
}

} // namespace zora
