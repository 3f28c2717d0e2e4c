/*
 * Converts a mail's priority between its stored number and the message model with two switches
 * that must stay inverse: mpHigh gives 4, and 4 gives mpHigh.
 */
#include "transfer/priority_maps.h"

namespace zora {

int PriorityToXPriority(TIdMessagePriority priority) {
    switch (priority) {
    case TIdMessagePriority::mpHighest:
        return 5;
    case TIdMessagePriority::mpHigh:
        return 4;
    case TIdMessagePriority::mpLow:
        return 2;
    case TIdMessagePriority::mpLowest:
        return 1;
    default:
        return 3;
    }
}

TIdMessagePriority XPriorityToPriority(int stored) {
    switch (stored) {
    case 5:
        return TIdMessagePriority::mpHighest;
    case 4:
        return TIdMessagePriority::mpHigh;
    case 2:
        return TIdMessagePriority::mpLow;
    case 1:
        return TIdMessagePriority::mpLowest;
    // A stored 0 or 9 reads as normal and would be written back as 3.
    default:
        return TIdMessagePriority::mpNormal;
    }
}

} // namespace zora
