/*
 * Turns web-API records into JSON text and JSON replies back into records. Writing goes through
 * the Write overloads, which fill an object member by member, while WriteRequest wraps an already
 * written record's text in its envelope. Reading from text goes through ParseText, which picks the
 * object overload of TryParse by record type; that runs a private reader inside CatchingRead. The
 * private readers call one another directly, so an exception deep in a nested record climbs to
 * that one catch. Nothing is shared between calls, and results land in the caller's record.
 */
#include "Networking/WMAPI/Impl/WMJSON.h"

#include "Utilities/Logger.h"

#include <stdexcept>

using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
// The member, or null with the reader's log line when it is missing.
const mValue* FindMember(const mObject& object, const char* key)
{
    auto found = object.find(key);
    if (found != object.end())
        return &found->second;
    SKY_LOG("object has no member called '%s'", std::string(key));
    return nullptr;
}

// A missing member leaves out as it was. A null one counts as the wrong type here, so get_str
// throws; members that may be null go through ReadNullableString.
bool ReadString(const mObject& object, const char* key, std::string& out)
{
    const mValue* value = FindMember(object, key);
    if (!value)
        return false;
    out = value->get_str();
    return true;
}

// A string member that may be null, read as empty.
bool ReadNullableString(const mObject& object, const char* key, std::string& out)
{
    const mValue* value = FindMember(object, key);
    if (!value)
        return false;
    out = value->is_null() ? std::string() : value->get_str();
    return true;
}

const mObject* ReadObject(const mObject& object, const char* key)
{
    const mValue* value = FindMember(object, key);
    return value ? &value->get_obj() : nullptr;
}

// A default-made mValue is JSON null, so an empty string goes out as null and not as "".
mValue TextOrNull(const std::string& text)
{
    return text.empty() ? mValue() : mValue(text);
}

// A member of the wrong type throws from the value's accessor; the reader called from outside turns
// that into a failed read.
template <typename Record>
bool CatchingRead(Record& record, const mObject& object, bool (*read)(Record&, const mObject&))
{
    // JSON Spirit's accessors report a type mismatch as std::runtime_error, as RequiredMember does
    // for a missing key. Members read before the throw stay in the record, so after false it may
    // be half filled.
    try
    {
        return read(record, object);
    }
    catch (const std::runtime_error& error)
    {
        SKY_LOG("Reply record not read: %s", std::string(error.what()));
        return false;
    }
}

bool ReadError(WMMessageError& record, const mObject& object);
bool ReadErrorDetails(WMMessageErrorDetails& record, const mObject& object);
bool ReadTimeDate(WMResponseUtilityTimeDate& record, const mObject& object);
bool ReadFileStorage(WMMessageResponseFileStorage& record, const mObject& object);
bool ReadFileOptions(WMEndpointFileOptions& record, const mObject& object);

// The readers below let a member of the wrong type throw through the records they read, so that
// it fails the whole read.
bool ReadResponse(WMMessageResponse& record, const mObject& object)
{
    // A null error, or one of another non-object type, is passed over without a log; ReadObject
    // would throw on it. ReadError's result is not used: for {"error":{"type":"x"}} it returns
    // false for lack of details, yet type is already "x" and the reply counts as an error below.
    auto error = object.find("error");
    if (error == object.end())
        SKY_LOG("object has no member called '%s'", std::string("error"));
    else if (error->second.type() == json_spirit::obj_type)
        ReadError(record.error, error->second.get_obj());
    // Tests the record and not the reply, so the caller must pass a fresh record; a type left from
    // an earlier read would make a good reply look like an error.
    if (!record.error.type.empty())
    {
        // An error reply needs no data or signature, but keeps them when it has them.
        auto data = object.find("data");
        auto sig = object.find("sig");
        if (data != object.end() && sig != object.end())
        {
            record.data = data->second.get_str();
            record.sig = sig->second.get_str();
        }
        return true;
    }
    const mValue* data = FindMember(object, "data");
    const mValue* sig = FindMember(object, "sig");
    if (!data || !sig)
        return false;
    record.data = data->get_str();
    record.sig = sig->get_str();
    return true;
}

bool ReadError(WMMessageError& record, const mObject& object)
{
    // Runs first and is stored even when details is missing, which ReadResponse relies on to
    // recognise an error.
    const bool type = ReadString(object, "type", record.type);
    const mObject* details = ReadObject(object, "details");
    return type && details && ReadErrorDetails(record.details, *details);
}

bool ReadErrorDetails(WMMessageErrorDetails& record, const mObject& object)
{
    const bool reason = ReadString(object, "reason", record.reason);
    const bool fix = ReadString(object, "fix", record.fix);
    return reason && fix;
}

bool ReadTime(WMResponseUtilityTime& record, const mObject& object)
{
    const mObject* date = ReadObject(object, "date");
    return date && ReadTimeDate(record.date, *date);
}

bool ReadTimeDate(WMResponseUtilityTimeDate& record, const mObject& object)
{
    record.time = WMJSON::GetUInt(object, "time");
    return true;
}

bool ReadFile(WMMessageResponseFile& record, const mObject& object)
{
    const mObject* storage = ReadObject(object, "storage");
    return storage && ReadFileStorage(record.storage, *storage);
}

bool ReadFileStorage(WMMessageResponseFileStorage& record, const mObject& object)
{
    if (!ReadString(object, "filename", record.filename))
        return false;
    record.success = WMJSON::GetBool(object, "success");
    // The read succeeds although the storage operation did not: data, url, etag and options keep
    // their earlier values, so callers must check success as well as the return value.
    if (!record.success)
        return true;
    if (!ReadNullableString(object, "data", record.data) || !ReadNullableString(object, "url", record.url) ||
        !ReadNullableString(object, "etag", record.etag))
        return false;
    const mObject* options = ReadObject(object, "storageOptions");
    return options && ReadFileOptions(record.storageOptions, *options);
}

bool ReadFileOptions(WMEndpointFileOptions& record, const mObject& object)
{
    record.isPublic = WMJSON::GetBool(object, "isPublic");
    record.compress = WMJSON::GetBool(object, "compress");
    record.decode = WMJSON::GetBool(object, "decode");
    record.reducedRedundancy = WMJSON::GetBool(object, "reducedRedundancy");
    return true;
}

template <typename Record> bool ParseText(Record& record, const std::string& text)
{
    if (text.empty())
        return false;
    mValue value;
    // Arrays, numbers and other top-level values parse but are refused here, because get_obj below
    // would throw outside CatchingRead.
    if (!json_spirit::read(text, value) || value.type() != json_spirit::obj_type)
    {
        SKY_LOG("Reply is not a JSON object (%d bytes)", static_cast<int32_t>(text.size()));
        return false;
    }
    return WMJSON::TryParse(record, value.get_obj());
}

// Unlike FindMember this throws, so the value getters need no failure result. The reference points
// into the object and lasts as long as it does.
const mValue& RequiredMember(const mObject& object, const std::string& key)
{
    auto found = object.find(key);
    if (found != object.end())
        return found->second;
    const std::string message = "object is missing key: " + key;
    SKY_LOG("%s", message);
    throw std::runtime_error(message);
}
} // namespace

std::string WMJSON::WriteRequest(const WMMessageRequest& request)
{
    mObject auth;
    auth["appID"] = request.auth.appID;
    auth["device"] = TextOrNull(request.auth.device);
    auth["session"] = TextOrNull(request.auth.session);
    auth["skuID"] = request.auth.skuID;
    mObject envelope;
    envelope["auth"] = std::move(auth);
    // Stays a string member and is not nested as an object: the record {"a":1} goes out as
    // "data":"{\"a\":1}", so the receiver gets back the exact text that was signed.
    envelope["data"] = request.data;
    envelope["nonce"] = request.nonce;
    envelope["sig"] = request.sig;
    return json_spirit::write(mValue(std::move(envelope)));
}

// No members to add, so WriteText gives {} for this record.
void WMJSON::Write(const WMMessageUtilityTime&, mObject&) {}

void WMJSON::Write(const WMEndpointFileOptions& record, mObject& object)
{
    object["isPublic"] = record.isPublic;
    object["compress"] = record.compress;
    object["decode"] = record.decode;
    object["reducedRedundancy"] = record.reducedRedundancy;
    object["expiresIn"] = record.expiresIn;
    object["render"] = record.render;
    object["contentType"] = record.contentType;
    object["corvel"] = record.corvel;
}

void WMJSON::Write(const WMMessageStorageSave& record, mObject& object)
{
    object["filename"] = record.filename;
    object["data"] = record.data;
    mObject options;
    Write(record.options, options);
    object["options"] = std::move(options);
}

void WMJSON::Write(const WMMessageStorageSaveBuffer& record, mObject& object)
{
    // Fills the shared members through the plain save writer. The braces go by position, so
    // filename, data and options must stay in that order in WMMessageStorageSave.
    Write(WMMessageStorageSave{record.filename, record.data, record.options}, object);
    object["storageEngine"] = record.storageEngine;
    object["maximumBufferDuration"] = record.maximumBufferDuration;
}

void WMJSON::Write(const WMMessageStorageLoad& record, mObject& object)
{
    object["filename"] = record.filename;
    object["owner"] = record.owner;
    object["includeBody"] = record.includeBody;
}

bool WMJSON::TryParse(WMMessageResponse& record, const mObject& object)
{
    return CatchingRead(record, object, ReadResponse);
}

bool WMJSON::TryParse(WMMessageError& record, const mObject& object)
{
    return CatchingRead(record, object, ReadError);
}

bool WMJSON::TryParse(WMMessageErrorDetails& record, const mObject& object)
{
    return CatchingRead(record, object, ReadErrorDetails);
}

bool WMJSON::TryParse(WMResponseUtilityTime& record, const mObject& object)
{
    return CatchingRead(record, object, ReadTime);
}

bool WMJSON::TryParse(WMResponseUtilityTimeDate& record, const mObject& object)
{
    return CatchingRead(record, object, ReadTimeDate);
}

bool WMJSON::TryParse(WMMessageResponseFile& record, const mObject& object)
{
    return CatchingRead(record, object, ReadFile);
}

bool WMJSON::TryParse(WMMessageResponseFileStorage& record, const mObject& object)
{
    return CatchingRead(record, object, ReadFileStorage);
}

bool WMJSON::TryParse(WMEndpointFileOptions& record, const mObject& object)
{
    return CatchingRead(record, object, ReadFileOptions);
}

bool WMJSON::TryParse(WMMessageResponse& record, const std::string& text)
{
    return ParseText(record, text);
}

bool WMJSON::TryParse(WMResponseUtilityTime& record, const std::string& text)
{
    return ParseText(record, text);
}

bool WMJSON::TryParse(WMMessageResponseFile& record, const std::string& text)
{
    return ParseText(record, text);
}

uint64_t WMJSON::GetUInt(const mObject& object, const std::string& key)
{
    const mValue& value = RequiredMember(object, key);
    // is_uint64 is asked first so that a number too big for int64_t is not read as signed. A plain
    // -1 gets to the throw; without it get_uint64 would hand back 18446744073709551615. Text or a
    // fraction skips this test and throws from get_uint64.
    if (value.type() == json_spirit::int_type && !value.is_uint64() && value.get_int64() < 0)
        throw std::runtime_error("'" + key + "' is negative");
    return value.get_uint64();
}

bool WMJSON::GetBool(const mObject& object, const std::string& key)
{
    return RequiredMember(object, key).get_bool();
}
