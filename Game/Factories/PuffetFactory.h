#pragma once

#include "Game/Factories/BaseFactory.h"
#include "Game/Factories/PuffetInfo.h"
#include "Game/Objects/Puffets/Puffet.h"

#include <memory>
#include <string>
#include <vector>

class CBossManager;
struct SPuffetAbilityInfo;

// Reads puffet definitions ("Assets/JSON/PuffetDefinitions/<Type>.puffet") and makes live
// puffets and the children of popped ones.
class CPuffetFactory : public CBaseFactory<SPuffetInfo, CPuffet>, public CFlagStringConvertor
{
public:
    static constexpr const char* PuffetFolder = "Assets/JSON/PuffetDefinitions/";
    static constexpr const char* SpriteFolder = "Assets/JSON/PuffetSprites/";
    static constexpr const char* Extension = ".puffet";

    explicit CPuffetFactory(std::shared_ptr<tFactoryData> store = nullptr);

    // A definition whose children lead back to it would pop into itself without end: it keeps
    // no children, with a line naming its file.
    SPuffetInfo* GetInfo(const std::string& name) override;
    using CBaseFactory::GetInfo;
    // Remembers the file so that bad data is logged with its name.
    std::unique_ptr<SPuffetInfo> Create(const json_spirit::mObject& object) override;
    std::unique_ptr<CPuffet> Instantiate(SPuffetInfo* info, int32_t value) override;

    // The record of a type flag: its name + ".puffet".
    SPuffetInfo* GetPuffetInfo(uint32_t puffetType);
    // Appends the parent's new children to out.
    void CreateChildren(CPuffet* parent, std::vector<CPuffet*>& out);
    static bool IsBossType(uint32_t puffetType);
    // Builds the puffet's boss abilities, in flag order, and hands them to the ability manager.
    void CreateAbilities(CPuffet* puffet);
    // Regen and Camo; any other flag is logged and adds nothing.
    static void ApplyStatusEffect(uint32_t statusFlag, CPuffet* puffet);

    // The key where reading of the last definition stopped ("" when it read through); skylint
    // reports it.
    const std::string& GetStopKey() const { return StopKey; }

private:
    void ReadKeys(SPuffetInfo& info, const json_spirit::mObject& object);
    void ReadSprites(SPuffetInfo& info, const json_spirit::mObject& object);
    void ReadGraphicsLevels(SPuffetInfo& info, const json_spirit::mObject& object);
    SCompoundSprite* LoadSprite(const std::string& fileName);
    CBossManager* BossManager() const;
    std::vector<uint32_t> SpawnListForLevel(const SPuffetAbilityInfo& info) const;
    // A puffet popping into more children than any puffet needs keeps the first of them, logged.
    void KeepChildrenWithinBound(SPuffetInfo& info) const;
    // Whether the children of the definition, their children and so on, name it.
    bool ChildrenReach(const std::string& name, const SPuffetInfo& info);

    std::string StopKey;
};
