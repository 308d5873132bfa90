#pragma once

#include "Networking/WMAPI/Impl/WMMessages.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <string>

// Writers and readers of the web-API envelopes and records. Writers add members to an object
// that the compact writer turns into text (members in byte order, no spaces). Readers never
// throw: a missing member is logged ("object has no member called 'x'") and fails the read, and
// so does a member of the wrong JSON type.
namespace WMJSON
{
// The request envelope's text: "auth" ("appID", "device", "session", "skuID"), "data", "nonce",
// "sig"; an empty session or device is written as null.
std::string WriteRequest(const WMMessageRequest& request);

void Write(const WMMessageUtilityTime& record, json_spirit::mObject& object);
void Write(const WMEndpointFileOptions& record, json_spirit::mObject& object);
void Write(const WMMessageStorageSave& record, json_spirit::mObject& object);
void Write(const WMMessageStorageSaveBuffer& record, json_spirit::mObject& object);
void Write(const WMMessageStorageLoad& record, json_spirit::mObject& object);

// A request record's data text, as signed and sent.
template <typename Record> std::string WriteText(const Record& record)
{
    json_spirit::mObject object;
    Write(record, object);
    return json_spirit::write(json_spirit::mValue(std::move(object)));
}

// The reply envelope. An error reply (one whose error names a type) needs no "data" or "sig";
// any other reply does.
bool TryParse(WMMessageResponse& record, const json_spirit::mObject& object);
bool TryParse(WMMessageError& record, const json_spirit::mObject& object);
bool TryParse(WMMessageErrorDetails& record, const json_spirit::mObject& object);
bool TryParse(WMResponseUtilityTime& record, const json_spirit::mObject& object);
bool TryParse(WMResponseUtilityTimeDate& record, const json_spirit::mObject& object);
bool TryParse(WMMessageResponseFile& record, const json_spirit::mObject& object);
bool TryParse(WMMessageResponseFileStorage& record, const json_spirit::mObject& object);
// Only the four flags; the rest of the options are the writer's.
bool TryParse(WMEndpointFileOptions& record, const json_spirit::mObject& object);

// From text: parsed, required to be an object, then read. An empty text fails without a log.
bool TryParse(WMMessageResponse& record, const std::string& text);
bool TryParse(WMResponseUtilityTime& record, const std::string& text);
bool TryParse(WMMessageResponseFile& record, const std::string& text);

// A required member: missing logs "object is missing key: <key>" and throws std::runtime_error
// with the same text; the wrong type throws too. For the readers above, which catch it.
uint64_t GetUInt(const json_spirit::mObject& object, const std::string& key);
bool GetBool(const json_spirit::mObject& object, const std::string& key);
} // namespace WMJSON
