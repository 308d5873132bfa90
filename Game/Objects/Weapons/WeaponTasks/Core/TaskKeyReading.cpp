#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"

#include "Game/Factories/TargetingFilterReader.h"
#include "Game/Objects/TargetingFilter.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Math/Vec2.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
constexpr float TaskDistanceScale = 0.625f;
} // namespace

bool ReadScaledTaskKey(const SWeaponTaskReadContext& context, float& out, const char* key, bool required)
{
    JSON_PropertyReader& reader = *context.Reader;
    const float propertyScale = reader.PropertyScale;
    const float adjustmentScale = reader.AdjustmentScale;
    reader.PropertyScale = TaskDistanceScale;
    reader.AdjustmentScale = TaskDistanceScale;
    struct SRestore
    {
        JSON_PropertyReader& Reader;
        float Property, Adjustment;
        ~SRestore()
        {
            Reader.PropertyScale = Property;
            Reader.AdjustmentScale = Adjustment;
        }
    } restore{reader, propertyScale, adjustmentScale};
    if (!required)
        return reader.ReadIfPresent(out, key);
    reader.Read(out, key);
    return true;
}

void ReadTaskTargetingFilter(const SWeaponTaskReadContext& context, CTargetingFilter& filter)
{
    json_spirit::mObject rules;
    if (!context.Reader->ReadIfPresent(rules, "TargetingFilter"))
        return;
    if (context.Mode == eTaskReadMode::Replace)
        filter.Clear();
    json_spirit::mObject owner;
    owner["TargetingFilter"] = rules;
    ReadTargetingFilterObject(owner, filter);
}

bool ReadTaskPairKey(const SWeaponTaskReadContext& context, CVec2& out, const char* key)
{
    json_spirit::mArray values;
    if (!context.Reader->ReadIfPresent(values, key))
        return false;
    JSON_PropertyReader pair;
    pair.PropertyArray = &values;
    pair.ReadAt(out.x, 0);
    pair.ReadAt(out.y, 1);
    return true;
}
