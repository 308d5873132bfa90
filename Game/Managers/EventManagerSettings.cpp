/*
 * Fetches the remote settings object and lends the caller's function a reader over it, so that a
 * property error ends that reading alone.
 */
#include "Game/Managers/EventManagerSettings.h"

#include "Networking/WMAPI/WMSKUSettings.h"

namespace EventManagerSettings
{
JSON_PropertyReader OptionalReader(const json_spirit::mObject& object)
{
    JSON_PropertyReader reader;
    reader.Optional = true;
    // The reader holds only this pointer, so the object must outlive it.
    reader.PropertyObject = &object;
    return reader;
}

void Read(const char* manager, const std::function<void(JSON_PropertyReader&)>& read)
{
    // Kept in a local because the reader points into it until read returns.
    const json_spirit::mValue settings = WMSKUSettings::GetInstance()->GetValue("settings", true);
    if (settings.type() != json_spirit::obj_type)
        return;
    try
    {
        JSON_PropertyReader reader = OptionalReader(settings.get_obj());
        read(reader);
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("JSON Error : %s : %s", manager, error.what());
    }
}
} // namespace EventManagerSettings
