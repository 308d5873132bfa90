#pragma once

#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Utilities/JsonSpirit.h"

#include <array>
#include <cstdint>
#include <memory>

class CWeaponTask;
class CWeaponTaskMovement;
class JSON_PropertyReader;
struct SWeaponTaskReadContext;

// Speed and distance keys of movements are read at this scale, adjustments too.
inline constexpr float MovementDistanceScale = 0.625f;
// The movement-type names in the weapon factory's vocabularies.
inline constexpr uint32_t MovementTypeCategory = 5;

// Reads the keys of one scope at the movement distance scale, then puts the scales back to 1.
class CScaledMovementKeys
{
public:
    explicit CScaledMovementKeys(JSON_PropertyReader& reader);
    ~CScaledMovementKeys();
    CScaledMovementKeys(const CScaledMovementKeys&) = delete;
    CScaledMovementKeys& operator=(const CScaledMovementKeys&) = delete;

private:
    JSON_PropertyReader& m_Reader;
};

// The movement kinds by movement type, and the reader of a task's "Movement" object. A type is
// registered by its family; until then a definition naming it keeps the task's movement.
class CWeaponTaskMovementKinds
{
public:
    using tMake = std::unique_ptr<CWeaponTaskMovement> (*)();

    // The process-wide table, with every built family registered.
    static CWeaponTaskMovementKinds& Get();

    // A movement of the type (one flag) with its defaults; null for a type without a kind.
    std::unique_ptr<CWeaponTaskMovement> Make(uint64_t movementType) const;

    // Reads a "Movement" value into the task's movement, in the context's mode. "Type" picks the
    // kind (required in a new definition; an upgrade without it changes nothing); a value that
    // is not exactly one type changes nothing. The same type is read over a copy of the current
    // movement, another type over a fresh one; the task takes the result only once the whole
    // read succeeded, so a failed read (the reader's exception, passed on) keeps the old one.
    void Read(CWeaponTask& task, const json_spirit::mValue& movement,
              const SWeaponTaskReadContext& context) const;

    // Gives the type (one flag) its maker; returns the one it had.
    tMake Register(uint64_t movementType, tMake make);
    template <typename T> tMake Register(uint64_t movementType)
    {
        return Register(movementType,
                        []() -> std::unique_ptr<CWeaponTaskMovement> { return std::make_unique<T>(); });
    }

private:
    CWeaponTaskMovementKinds() = default;

    std::array<tMake, MovementType::Count> m_Makers{};
};

// Each family of movement kinds adds its registration here, one line per family.
void RegisterWeaponTaskMovementFamilies(CWeaponTaskMovementKinds& kinds);
