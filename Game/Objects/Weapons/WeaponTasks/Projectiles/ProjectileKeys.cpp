// How a projectile definition is read: its graphic, then its keys in file order.
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/DefinitionLimits.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Harpoon.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/Projectile.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/ProjectileKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Projectiles/RPELimitedProjectile.h"

namespace
{
// Each of these numbers tells the reader which category of flag names to match a key's words
// against, so a number must stay paired with the key it is passed for.
constexpr uint32_t CollisionTypeCategory = 3;
constexpr uint32_t TaskDrawLayerCategory = 6;
constexpr uint32_t StatusEffectCategory = 1;

// [[animation time, persist count], ...]; a later entry of the same count replaces an earlier.
void ReadPierceGraphics(JSON_PropertyReader& reader, std::map<int32_t, float>& graphics)
{
    // A missing key returns before the map is touched, so an upgrade that says nothing about
    // pierce graphics keeps the entries already held.
    json_spirit::mArray entries;
    if (!reader.ReadIfPresent(entries, "GraphicsAtPierceLevels"))
        return;
    // JSON keeps whole and fractional numbers as different types, so both are accepted: 1 and 0.5
    // are each valid times. Anything else, such as a string, throws.
    const auto number = [](const json_spirit::mValue& value) -> double
    {
        if (value.type() == json_spirit::int_type)
            return static_cast<double>(value.get_int64());
        if (value.type() == json_spirit::real_type)
            return value.get_real();
        throw JSON_IncompatibleTypeException("GraphicsAtPierceLevels", "[time, persists]");
    };
    for (const json_spirit::mValue& entry : entries)
    {
        // Elements past the second are ignored. A malformed entry throws in mid-loop, after the
        // entries before it have already been stored.
        if (entry.type() != json_spirit::array_type || entry.get_array().size() < 2)
            throw JSON_IncompatibleTypeException("GraphicsAtPierceLevels", "[time, persists]");
        const json_spirit::mArray& pair = entry.get_array();
        // The file writes the time first, but the map is keyed by the count, hence the swapped
        // indices. [[0.2, 3], [0.4, 3]] leaves one entry, 3 with 0.4. A fractional count is cut
        // towards zero, so 2.9 becomes 2.
        graphics[static_cast<int32_t>(number(pair[1]))] = static_cast<float>(number(pair[0]));
    }
}

// Adds to the list instead of replacing it: a task holding {0} that reads [1, 2] ends with {0, 1,
// 2}. Duplicates are kept.
void AppendIndices(JSON_PropertyReader& reader, const char* key, std::vector<int32_t>& indices)
{
    // Read into a local list first, so the indices already held are not handed to the reader.
    std::vector<int32_t> read;
    if (reader.ReadIfPresent(read, key))
        indices.insert(indices.end(), read.begin(), read.end());
}
} // namespace

// Without a texture manager no graphic is read.
SProjectileGraphic ReadProjectileGraphic(const SWeaponTaskReadContext& context)
{
    SProjectileGraphic graphic;
    // The factory is tested before it is asked for its texture manager, so the order of these
    // tests matters.
    if (!context.Factory || !context.Factory->GetTextureManager() || !context.Reader)
        return graphic;
    std::string name;
    // The presence of "GraphicName" decides, not the result of the lookup: once it is there,
    // "SpriteFile" is not tried.
    if (context.Reader->ReadIfPresent(name, "GraphicName"))
        graphic.Frame = FindTaskFrame(context, name, "GraphicName");
    else if (context.Reader->ReadIfPresent(name, "SpriteFile"))
        graphic.Compound = LoadTaskSpriteFile(context, name);
    return graphic;
}

std::unique_ptr<CWeaponTask> CProjectile::Make(const SWeaponTaskReadContext& context)
{
    return MakeProjectileTemplate<CProjectile>(context);
}

void CProjectile::ReadGraphicForUpgrade(const SWeaponTaskReadContext& context)
{
    // When the definition names no graphic, both pointers are null and the projectile keeps the
    // one it has.
    const SProjectileGraphic graphic = ReadProjectileGraphic(context);
    if (graphic.Compound)
        SetCompoundGraphic(graphic.Compound);
    else if (graphic.Frame)
        SetSpriteGraphic(graphic.Frame);
}

void CProjectile::ReadKeys(const SWeaponTaskReadContext& context)
{
    if (!context.Reader)
        return;
    // For a new task, Make has already passed the graphic to the constructor. The other modes
    // change a projectile that exists, so its graphic is set here.
    if (context.Mode != eTaskReadMode::New)
        ReadGraphicForUpgrade(context);
    JSON_PropertyReader& reader = *context.Reader;
    SProjectileSettings& s = m_Settings;
    reader.ReadWithin(s.PersistCount, "NumPersists", -1, MaxPersistCount);
    reader.ReadIfPresent(s.OnlyCollidePastCutOff, "OnlyCollidePastCutOff");
    reader.ReadIfPresent(s.TerminateOnTowerRemoved, "TerminateOnTowerRemoved");
    reader.Read(s.TerminateOnZeroPersists, "TerminateOnZeroPersists");
    // The reader fills 64-bit flags while the setting holds 32, so the value goes through a local
    // that starts from the current setting.
    uint64_t collision = s.CollisionType;
    reader.ReadFlags(collision, "CollisionType", context.Factory, CollisionTypeCategory);
    s.CollisionType = static_cast<uint32_t>(collision);
    reader.ReadFlagsIfPresent(s.IgnoredStatusEffects, "IgnoreStatusEffect", &PuffetCategoryNames(),
                              StatusEffectCategory);
    reader.ReadFlagsIfPresent(m_DrawLayers, "DrawLayer", context.Factory, TaskDrawLayerCategory);
    reader.ReadIfPresent(s.LoopAnimation, "LoopAnimation");
    // Presence alone turns the spread on, so a written angle of 0 still counts as a spread.
    if (reader.ReadIfPresent(s.SpreadAngle, "SpreadAngle"))
        s.HasSpread = true;
    reader.ReadIfPresent(s.SpinRate, "SpinRate");
    reader.ReadIfPresent(s.CollidesOnlyWithTarget, "CollidesOnlyWithTarget");
    reader.ReadIfPresent(s.ForcePersists, "ForcePersists");
    reader.ReadIfPresent(s.OnlyFireTerminateTasksOnZeroPersists, "OnlyFireTerminateTasksOnZeroPersists");
    reader.ReadIfPresent(s.Radius, "Radius");
    reader.ReadIfPresent(s.RemoveOnRoundEnd, "RemoveOnRoundEnd");
    reader.ReadIfPresent(s.GrowsOnRoundEnd, "GrowsOnRoundEnd");
    reader.ReadIfPresent(s.AmountToGrow, "AmountToGrow");
    reader.ReadIfPresent(s.MaxGrowth, "MaxGrowth");
    // The flag's presence, whatever its value, asks for the duration.
    if (reader.ReadIfPresent(s.HasLimitedDuration, "HasLimitedDuration"))
        reader.Read(s.LimitedDuration, "LimitedDuration");
    reader.ReadIfPresent(s.HasRandomOrientation, "HasRandomOrientation");
    reader.ReadIfPresent(s.HasFixedAngle, "HasFixedAngle");
    ReadPierceGraphics(reader, s.PierceGraphics);
    AppendIndices(reader, "TasksToProcessOnCollision", s.CollisionTaskIndices);
    AppendIndices(reader, "TasksToProcessOnTerminate", s.TerminateTaskIndices);
}

void RegisterProjectileKinds(CWeaponTaskKinds& kinds)
{
    // Each line ties a task type to the class that handles it; a new projectile variant needs a
    // line here.
    kinds.Register<CProjectile>(TaskType::Projectile);
    kinds.Register<CHarpoon>(TaskType::Harpoon);
    kinds.Register<CRPELimitedProjectile>(TaskType::RPEProjectile);
}
