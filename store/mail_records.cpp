/*
 * Both copies are plain memberwise assignments, which replace every destination field.
 */
#include "store/mail_records.h"

namespace zora {

void CopyMailFile(const TMailFile& source, TMailFile& dest) {
    dest = source;
}

void CopyMailAccount(TMailAccount& dest, const TMailAccount& source) {
    dest = source;
}

} // namespace zora
