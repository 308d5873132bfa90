/*
 * Turns a movement type, a single set bit, into a maker through a table indexed by that bit's
 * position, and applies a definition's "Movement" object to a task. Get builds the one table on
 * first use by running the families' registration; Make and Register go through the same index
 * check, so a bad type cannot reach outside the array. Read prepares the new movement apart from
 * the task and hands it over as its last step.
 */
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"

#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <bit>

namespace
{
// The index of a one-flag movement type; Count for no flag, several or one past the names.
uint32_t MovementTypeIndex(uint64_t movementType)
{
    // Flag 2 gives index 1. The value 6 has two bits and is refused here, since counting its
    // trailing zeros alone would pass it off as index 1.
    if (!std::has_single_bit(movementType))
        return MovementType::Count;
    const auto index = static_cast<uint32_t>(std::countr_zero(movementType));
    return index < MovementType::Count ? index : MovementType::Count;
}

// Puts the reader's sources back for the keys the task reads after its movement.
struct SMovementReaderRestore
{
    // A reference, so the destructor writes the saved state into the caller's reader on every way
    // out of the scope, exceptions included.
    JSON_PropertyReader& Reader;
    JSON_PropertyReader Saved;
    ~SMovementReaderRestore() { Reader = Saved; }
};
} // namespace

CScaledMovementKeys::CScaledMovementKeys(JSON_PropertyReader& reader) : m_Reader(reader)
{
    m_Reader.PropertyScale = MovementDistanceScale;
    m_Reader.AdjustmentScale = MovementDistanceScale;
}

CScaledMovementKeys::~CScaledMovementKeys()
{
    // The scales go to 1, not to what they were before, so these scopes must not be nested: the
    // end of the inner one would leave the outer one reading unscaled.
    m_Reader.PropertyScale = 1.0f;
    m_Reader.AdjustmentScale = 1.0f;
}

CWeaponTaskMovementKinds& CWeaponTaskMovementKinds::Get()
{
    static CWeaponTaskMovementKinds kinds = []
    {
        CWeaponTaskMovementKinds made;
        RegisterWeaponTaskMovementFamilies(made);
        return made;
    }();
    return kinds;
}

std::unique_ptr<CWeaponTaskMovement> CWeaponTaskMovementKinds::Make(uint64_t movementType) const
{
    const uint32_t index = MovementTypeIndex(movementType);
    if (index == MovementType::Count || !m_Makers[index])
        return nullptr;
    return m_Makers[index]();
}

CWeaponTaskMovementKinds::tMake CWeaponTaskMovementKinds::Register(uint64_t movementType, tMake make)
{
    const uint32_t index = MovementTypeIndex(movementType);
    if (index == MovementType::Count)
    {
        SKY_LOG("Movement type %llu is not one movement-type name; not registered",
                static_cast<unsigned long long>(movementType));
        return nullptr;
    }
    const tMake previous = m_Makers[index];
    m_Makers[index] = make;
    return previous;
}

void CWeaponTaskMovementKinds::Read(CWeaponTask& task, const json_spirit::mValue& movement,
                                    const SWeaponTaskReadContext& context) const
{
    const std::string definition(context.Definition);
    if (movement.type() != json_spirit::obj_type)
    {
        SKY_LOG("%s: \"Movement\" is not an object; the task keeps its movement", definition.c_str());
        return;
    }
    JSON_PropertyReader& reader = *context.Reader;
    SMovementReaderRestore restore{reader, reader};
    reader.ClearSources();
    (context.Mode == eTaskReadMode::Adjust ? reader.AdjustmentObject : reader.PropertyObject) =
        &movement.get_obj();

    uint64_t type = 0;
    if (context.Mode == eTaskReadMode::New)
        reader.ReadFlags(type, "Type", context.Factory, MovementTypeCategory);
    else if (!reader.ReadFlagsIfPresent(type, "Type", context.Factory, MovementTypeCategory))
        return;
    const uint32_t index = MovementTypeIndex(type);
    if (index == MovementType::Count)
    {
        SKY_LOG("%s: the movement \"Type\" names no single movement type; the task keeps its movement",
                definition.c_str());
        return;
    }
    // Reading over a clone keeps the values that the keys do not mention, and the original stays
    // untouched until SetMovement.
    const CWeaponTaskMovement* current = task.GetMovement();
    std::unique_ptr<CWeaponTaskMovement> next =
        current && current->GetMovementType() == type ? current->Clone() : Make(type);
    if (!next)
    {
        SKY_LOG("%s: no movement kind for \"%s\"; the task keeps its movement", definition.c_str(),
                MovementType::Names[index]);
        return;
    }
    next->ReadKeys(context);
    task.SetMovement(std::move(next));
}
