// The definition factories from arbitrary definitions: each input that parses as a JSON object
// is read as a definition of every kind, as its factory reads a file of its folder. Whatever a
// definition holds, reading it ends in a record or in a logged refusal.
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/LabFactory.h"
#include "Game/Factories/PuffetAbilityFactory.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/RoundFactory.h"
#include "Game/Factories/SpecialtyFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/UpgradeFactory.h"
#include "Game/Factories/WeaponFactory.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <string>

namespace
{
// A fresh factory reads the object under one key; the property reader's refusals leave the
// factory for its callers, which catch them.
template <typename Factory> void ReadAs(const json_spirit::mObject& object)
{
    Factory factory;
    try
    {
        factory.GetInfo(object, "fuzz");
    }
    catch (const JSON_PropertyException&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    json_spirit::mValue value;
    if (!json_spirit::read(std::string(reinterpret_cast<const char*>(data), size), value) ||
        value.type() != json_spirit::obj_type)
        return 0;
    const json_spirit::mObject& object = value.get_obj();
    ReadAs<CTowerFactory>(object);
    ReadAs<CWeaponFactory>(object);
    ReadAs<CPuffetFactory>(object);
    ReadAs<CRoundFactory>(object);
    ReadAs<CUpgradeFactory>(object);
    ReadAs<CSpecialtyFactory>(object);
    ReadAs<CLabFactory>(object);
    ReadAs<CPuffetAbilityFactory>(object);
    ReadAs<CGameRuleFactory>(object);
    ReadAs<CGameSetupFactory>(object);
    return 0;
}
