#pragma once

#include <cstdint>
#include <string>

// Why a realtime connection ended. A connection's reason is ConnectionEnd_None until it ends.
enum eConnectionEndReason : int32_t
{
    ConnectionEnd_None = 0,
    ConnectionEnd_CouldNotEstablish = 1,
    ConnectionEnd_CouldNotAccept = 2,
    ConnectionEnd_Local = 3,
    ConnectionEnd_ReadError = 4,
    ConnectionEnd_WriteError = 5,
    ConnectionEnd_ReceiveTimeout = 6,
    ConnectionEnd_Saturated = 7,
    ConnectionEnd_SessionExpired = 8,
    ConnectionEnd_Other = 9,
};

// Display name of a reason; 0 and anything outside 1..9 give "No reason". Safe on any thread.
std::string ConnectionEndReasonToString(int32_t reason);
