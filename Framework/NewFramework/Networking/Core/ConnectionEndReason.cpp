/*
 * Maps an end reason to its display text through a table, with one shared text for numbers outside
 * it.
 */
#include "Networking/Core/ConnectionEndReason.h"

namespace
{
const char* const ReasonNames[] = {"Could Not Establish", "Could Not Accept", "Local",
                                   "Read Error",          "Write Error",      "Receive Timeout",
                                   "Saturated",           "Session Expired",  "Other"};
constexpr int32_t ReasonNameCount = static_cast<int32_t>(sizeof ReasonNames / sizeof ReasonNames[0]);
} // namespace

std::string ConnectionEndReasonToString(int32_t reason)
{
    if (reason < 1 || reason > ReasonNameCount)
        return "No reason";
    // Reasons count from 1 and the table from 0: 6 reads entry 5, "Receive Timeout".
    return ReasonNames[reason - 1];
}
