#pragma once
// The index record keeps a mail's priority as 5 (highest) to 1 (lowest), the
// message model as five levels from highest to lowest.

#include "maillib/message.h"

namespace zora {

// mpHighest 5, mpHigh 4, mpLow 2, mpLowest 1, anything else 3.
int PriorityToXPriority(TIdMessagePriority priority);
// The inverse: 5 mpHighest, 4 mpHigh, 2 mpLow, 1 mpLowest, 3 or any other mpNormal.
TIdMessagePriority XPriorityToPriority(int stored);

} // namespace zora
