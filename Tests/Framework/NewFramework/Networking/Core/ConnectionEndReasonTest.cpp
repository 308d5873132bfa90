/*
 * Checks the display text of each connection end reason from 1 to 9, and that 0 and the values
 * just outside that range read as "No reason".
 */
#include "Networking/Core/ConnectionEndReason.h"

#include <gtest/gtest.h>
#include <utility>

TEST(ConnectionEndReasonTest, DisplayNames)
{
    const std::pair<int32_t, const char*> cases[] = {
        {0, "No reason"},        {-1, "No reason"}, {10, "No reason"},      {1, "Could Not Establish"},
        {2, "Could Not Accept"}, {3, "Local"},      {4, "Read Error"},      {5, "Write Error"},
        {6, "Receive Timeout"},  {7, "Saturated"},  {8, "Session Expired"}, {9, "Other"},
    };
    for (const auto& [reason, name] : cases)
        EXPECT_EQ(ConnectionEndReasonToString(reason), name) << reason;
}
