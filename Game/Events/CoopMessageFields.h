#pragma once

#include "Networking/Core/NetworkMessage.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <string>

// Co-op records as JSON arrays of their fields in wire order (a list field is a nested array, a
// list of entries an array of arrays), for scripts that play the partner.

// The message of that number with those fields; false, with the reason, for an unknown number or
// fields of the wrong count or kind.
bool WriteCoopMessageFromFields(int32_t number, const json_spirit::mArray& fields, CNetworkMessage& out,
                                std::string& error);
// Whether the message is of that number and each non-null expected field equals its field.
bool CoopMessageMatchesFields(const CNetworkMessage& message, int32_t number,
                              const json_spirit::mArray& expected);
