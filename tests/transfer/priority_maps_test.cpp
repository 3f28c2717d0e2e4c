/*
 * Checks the two priority mappings against each other: one table is read in both directions, from
 * 5 for the highest level down to 1 for the lowest, and numbers outside 1 to 5 must read as
 * normal.
 */
#include "transfer/priority_maps.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(PriorityMaps, EveryLevelGoesThereAndBack) {
    const struct {
        TIdMessagePriority level;
        int stored;
    } cases[] = {
        {TIdMessagePriority::mpHighest, 5}, {TIdMessagePriority::mpHigh, 4},
        {TIdMessagePriority::mpNormal, 3},  {TIdMessagePriority::mpLow, 2},
        {TIdMessagePriority::mpLowest, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PriorityToXPriority(c.level), c.stored);
        EXPECT_EQ(XPriorityToPriority(c.stored), c.level);
    }
}

TEST(PriorityMaps, UnknownStoredValuesAreNormal) {
    for (int stored : {0, 6, -1, 100})
        EXPECT_EQ(XPriorityToPriority(stored), TIdMessagePriority::mpNormal);
}

} // namespace
} // namespace zora
