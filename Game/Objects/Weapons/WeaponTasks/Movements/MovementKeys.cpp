/*
 * Converts JSON arrays to points for the movement readers, throwing on a wrong shape or type.
 */
#include "Game/Objects/Weapons/WeaponTasks/Movements/MovementKeys.h"

#include "Utilities/JSON/JSON_PropertyReader.h"

namespace
{
// Accepts whole and real numbers alike, so 5 and 5.0 read the same.
float MovementNumber(const json_spirit::mValue& value, const char* key)
{
    if (value.type() == json_spirit::int_type)
        return static_cast<float>(value.get_int64());
    if (value.type() == json_spirit::real_type)
        return static_cast<float>(value.get_real());
    throw JSON_IncompatibleTypeException(key, "number");
}
} // namespace

CVec2 MovementPointFromArray(const json_spirit::mArray& values, const char* key)
{
    // Values after the second are ignored.
    if (values.size() < 2)
        throw JSON_IncompatibleTypeException(key, "array of two numbers");
    return {MovementNumber(values[0], key), MovementNumber(values[1], key)};
}

bool ReadMovementPoint(JSON_PropertyReader& reader, CVec2& point, const char* key)
{
    json_spirit::mArray values;
    if (!reader.ReadIfPresent(values, key))
        return false;
    // Converted before point is touched, so a throw leaves it unchanged. When the reader adjusts,
    // (3, 4) read with [1, -2] becomes (4, 2).
    const CVec2 read = MovementPointFromArray(values, key);
    point = reader.PropertyObject ? read : point + read;
    return true;
}
