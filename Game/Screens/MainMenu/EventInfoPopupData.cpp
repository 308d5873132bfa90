/*
 * Builds the data of the information popup for two kinds of special event. BuildEventInfoPopupData
 * tells the kind by dynamic_cast, sets title and text, collects the event's tower names and hands
 * them to the helpers, which put newly allocated sprites and the names of their sheets into the
 * packet. The picture is tried before the avatars, because AddAvatars adds nothing once ExtraIcon
 * is set. The sprites are raw pointers in the packet, so a caller that opens no popup has to
 * release them with DeleteEventInfoIcons.
 */
#include "Game/Screens/MainMenu/EventInfoPopupData.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/CycleEventFrame.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Loc/Loc.h"
#include "Networking/WMAPI/WMManager.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
constexpr int32_t PreferredTitle = 2979;
constexpr int32_t PreferredBody = 2981;
constexpr uint32_t PreferredTowerBody = 2982;
constexpr int32_t TeamTitle = 2986;
constexpr int32_t TeamBody = 2987;
constexpr float BodyOffsetY = -35.0f;
constexpr float SkinImageY = 128.0f;
constexpr float AvatarSpacing = 100.0f;
constexpr float AvatarY = 100.0f;
constexpr const char* SkinSheet = "premium_store_building";
constexpr const char* AvatarSheet = "basic_avatars";
constexpr const char* AgentAvatarSheet = "special_agent_hut_avatars_icons";

// Enters a sheet once however often it is asked for: AddAvatars calls this per tower, and three
// towers on the same sheet leave one entry.
void AddSheet(SInfoBoxPopUpData& packet, const std::string& sheet)
{
    if (std::find(packet.textureSheets.begin(), packet.textureSheets.end(), sheet) ==
        packet.textureSheets.end())
        packet.textureSheets.push_back(sheet);
}

// Falls back to the raw name when there is no tower factory or the name gives type 0, so the text
// still gets something to show.
std::string TowerDisplayName(CGameSystemPointers* pointers, const std::string& tower)
{
    const uint64_t type = CycleEvents::TowerTypeOfName(pointers, tower);
    return pointers->m_pTowerFactory && type != 0 ? pointers->m_pTowerFactory->GetTowerName(type) : tower;
}

// The tower's skin for sale as the popup's picture.
void AddSkinImage(CGameSystemPointers* pointers, const std::string& tower, SInfoBoxPopUpData& packet)
{
    CProjectileSkinDataList* skins = pointers->m_pTowerSkins;
    const SProjectileSkinInfo* skin = skins ? skins->GetSkinForTower(tower) : nullptr;
    CTextureManager* textures = pointers->m_pTextureManager;
    if (!skin || skin->DisplayIcon.empty() || !textures)
        return;
    // The packet takes this sprite over. Setting ExtraIcon also makes the later AddAvatars call
    // return at once.
    auto* image =
        new CSprite(textures->GetSpriteInfoPtr(SkinSheet, skin->DisplayIcon), false, 0.0f, SkinImageY);
    image->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    packet.ExtraIcon = image;
    if (packet.textureSheets.empty())
        AddSheet(packet, SkinSheet);
}

// An avatar per tower in a row about the middle: the tower's own, else its agent picture.
void AddAvatars(CGameSystemPointers* pointers, const std::vector<std::string>& towers,
                SInfoBoxPopUpData& packet)
{
    CTextureManager* textures = pointers->m_pTextureManager;
    if (packet.ExtraIcon || !textures)
        return;
    // The middle index, which centres the row on x 0. Three towers give 1 and stand at -100, 0 and
    // 100; four give 1.5 and stand at -150, -50, 50 and 150.
    const float middle = (static_cast<float>(towers.size()) - 1.0f) / 2.0f;
    for (size_t i = 0; i < towers.size(); ++i)
    {
        const std::string own = StringHelper::ToLower(towers[i]) + "_avatar";
        std::string sheet = AvatarSheet;
        SSpriteInfo* frame = textures->GetSpriteInfoPtr(sheet, own);
        if (!frame)
        {
            sheet = AgentAvatarSheet;
            const uint64_t type = CycleEvents::TowerTypeOfName(pointers, towers[i]);
            const STowerInfo* info = pointers->m_pTowerFactory && type != 0
                                         ? pointers->m_pTowerFactory->GetTowerInfo(type)
                                         : nullptr;
            frame = info ? textures->GetSpriteInfoPtr(sheet, info->FE_Avatar) : nullptr;
        }
        // Here sheet is the one the frame was last looked up in, so the basic sheet is not listed
        // when every tower falls back to the agent pictures.
        AddSheet(packet, sheet);
        packet.vectorExtraIcons.push_back(
            new CSprite(frame, false, (static_cast<float>(i) - middle) * AvatarSpacing, AvatarY));
    }
}
} // namespace

SInfoBoxPopUpData BuildEventInfoPopupData(CGameSystemPointers* pointers,
                                          const CSpecialEvents::SpecialEvent* event)
{
    SInfoBoxPopUpData packet;
    if (!pointers || !event)
        return packet;
    // Moved inside the event first, so that a popup opened just before the start or after the end
    // still asks for this event's towers.
    const uint64_t time = TimeInsideEvent(*event, WMManager::GetInstance()->GetServerTime());
    std::vector<std::string> towers;
    if (const auto* preferred = dynamic_cast<const CZLT5SpecialEvents::PreferredZedezoEvent*>(event))
    {
        packet.textOffsetY = BodyOffsetY;
        packet.titleLocId = PreferredTitle;
        packet.textLocId = PreferredBody;
        const CPreferredZedezoInfo info =
            pointers->m_pPreferredZedezoManager
                ? pointers->m_pPreferredZedezoManager->GetPreferredZedezoInfo(time, preferred->id)
                : CPreferredZedezoInfo();
        for (const auto& [tower, count] : info.towers)
            towers.push_back(tower);
        // Only the first tower gets the text and the picture. Without valid info the packet keeps
        // the general text id set above.
        if (info.IsValid() && !towers.empty())
        {
            if (pointers->m_pLoc)
                packet.text = StringHelper::Format(pointers->m_pLoc->GetText(PreferredTowerBody),
                                                   TowerDisplayName(pointers, towers.front()));
            AddSkinImage(pointers, towers.front(), packet);
        }
    }
    else if (const auto* team = dynamic_cast<const CZLT5SpecialEvents::ZedezoTeamEvent*>(event))
    {
        packet.textOffsetY = BodyOffsetY;
        packet.titleLocId = TeamTitle;
        packet.textLocId = TeamBody;
        towers = team->team;
    }
    else
        return packet;
    AddAvatars(pointers, towers, packet);
    // Reached without avatars when there is a picture or the event has no towers. AddSheet keeps
    // the sheet from being listed twice after AddSkinImage.
    if (packet.vectorExtraIcons.empty())
        AddSheet(packet, SkinSheet);
    return packet;
}

uint64_t TimeInsideEvent(const CSpecialEvents::SpecialEvent& event, uint64_t time)
{
    const uint64_t earliest = event.start + 1;
    // With an end of 0 the unsigned subtraction would wrap to a huge value and lift the upper
    // bound.
    const uint64_t latest = event.end > 0 ? event.end - 1 : 0;
    // The lower bound is applied last and wins when the event is too short. With start 1000 and
    // end 2000, 500 becomes 1001 and 2500 becomes 1999; with end 1001 every time becomes 1001.
    return std::max(earliest, std::min(time, latest));
}

void DeleteEventInfoIcons(SInfoBoxPopUpData& packet)
{
    for (CBasePositionableObject* icon : packet.vectorExtraIcons)
        delete icon;
    // Cleared, and the picture nulled below, so that the packet keeps no dangling pointers and a
    // second call deletes nothing.
    packet.vectorExtraIcons.clear();
    delete packet.ExtraIcon;
    packet.ExtraIcon = nullptr;
}
