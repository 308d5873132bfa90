/*
 * Fills flag-string convertors with the name tables of the game's vocabularies, one category
 * number per table, and finds the Pro form of a tower type. A category number has meaning only
 * within one set: 1 is the target modes in the tower set but the damage types in the weapon set,
 * so a caller must pair each number with the right convertor. The tower and puffet sets are also
 * offered as shared read-only convertors, built on first use from the same Register functions that
 * fill a caller's own convertor. Renumbering a category here therefore means changing the readers
 * that pass its number.
 */
#include "Game/Factories/Vocabulary/MapVocabulary.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"

#include <string_view>

void RegisterTowerCategories(CFlagStringConvertor& convertor)
{
    AddVocabulary(convertor, 0, TowerType::Names, TowerType::Kind);
    AddVocabulary(convertor, 1, TargetMode::Names, TargetMode::Kind);
    AddVocabulary(convertor, 2, TowerFilterKind::Names, TowerFilterKind::Kind);
    AddVocabulary(convertor, 3, FlightMode::Names, FlightMode::Kind);
    // Categories 4 and 5 are further columns of the tower list, so they take TowerType's Kind: bit
    // n in them speaks of the same tower as bit n in category 0.
    AddVocabulary(convertor, 4, TowerType::ProStatusNames, TowerType::Kind);
    AddVocabulary(convertor, 5, TowerType::CounterpartNames, TowerType::Kind);
}

const CFlagStringConvertor& TowerCategoryNames()
{
    // The lambda runs once, on the first call, and the returned reference stays valid until the
    // program ends. Building it on demand also spares callers in other static initialisers any
    // dependence on initialisation order.
    static const CFlagStringConvertor names = []
    {
        CFlagStringConvertor convertor;
        RegisterTowerCategories(convertor);
        return convertor;
    }();
    return names;
}

uint64_t TowerType::ProVersion(uint64_t type)
{
    // Turns away 0, several bits at once and bits past the table, so the index below names exactly
    // one tower.
    if (!NameOfBit(Names, type))
        return 0;
    const size_t index = static_cast<size_t>(std::countr_zero(type));
    const std::string_view status = ProStatusNames[index];
    if (status == "Pro")
        return type;
    // A NonPro tower is answered with the bit of its counterpart's name: if that name sits at
    // index 5 of Names, the result is 1 << 5 = 32. A counterpart missing from Names, or any other
    // status, gives 0.
    return status == "NonPro" ? BitOfName(Names, CounterpartNames[index]) : 0;
}

void RegisterWeaponCategories(CFlagStringConvertor& convertor)
{
    AddVocabulary(convertor, 0, WeaponType::Names, WeaponType::Kind);
    AddVocabulary(convertor, 1, DamageType::Names, DamageType::Kind);
    AddVocabulary(convertor, 2, TaskType::Names, TaskType::Kind);
    AddVocabulary(convertor, 3, CollisionType::Names, CollisionType::Kind);
    AddVocabulary(convertor, 4, UpgradeOperation::Names, UpgradeOperation::Kind);
    AddVocabulary(convertor, 5, MovementType::Names, MovementType::Kind);
    AddVocabulary(convertor, 6, TaskDrawLayer::Names, TaskDrawLayer::Kind);
    AddVocabulary(convertor, 7, TerrainType::Names, TerrainType::Kind);
    AddVocabulary(convertor, 8, FireMode::Names, FireMode::Kind);
}

void RegisterPuffetCategories(CFlagStringConvertor& convertor)
{
    AddVocabulary(convertor, 0, PuffetType::Names, PuffetType::Kind);
    AddVocabulary(convertor, 1, StatusEffect::Names, StatusEffect::Kind);
    AddVocabulary(convertor, 2, PuffetFilterKind::Names, PuffetFilterKind::Kind);
    AddVocabulary(convertor, 3, PuffetDrawLayer::Names, PuffetDrawLayer::Kind);
    AddVocabulary(convertor, 4, PuffetAbility::Names, PuffetAbility::Kind);
}

const CFlagStringConvertor& PuffetCategoryNames()
{
    static const CFlagStringConvertor names = []
    {
        CFlagStringConvertor convertor;
        RegisterPuffetCategories(convertor);
        return convertor;
    }();
    return names;
}

// A subset of the puffet set that keeps its category numbers, 0 and 4, so code using those numbers
// works with either convertor.
void RegisterPuffetAbilityCategories(CFlagStringConvertor& convertor)
{
    AddVocabulary(convertor, 0, PuffetType::Names, PuffetType::Kind);
    AddVocabulary(convertor, 4, PuffetAbility::Names, PuffetAbility::Kind);
}

void RegisterMapEffectCategories(CFlagStringConvertor& convertor)
{
    AddVocabulary(convertor, 0, MapEffect::Names, MapEffect::Kind);
}
