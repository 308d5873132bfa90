/*
 * Turns a reward record into a small tree of sprites and texts. The constructor walks the record
 * in a fixed order (money, tokens, agents, towers, multiplier), lets CreateRewardIcon build a node
 * for each part that is present, and passes the node to AddIcon, which makes it a child and
 * records it. ArrangeIcons has to run last, because the layout depends on how many nodes were
 * made.
 */
#include "Game/Objects/UI/DailyRewardItem.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace
{
// Set on the sprite inside a node, not on the node, so ArrangeIcons can scale the node without
// overwriting this value.
constexpr float ItemIconScale = 0.8f;
const CRGBA ItemMoneyColour(94, 214, 0, 255);
const CRGBA ItemTokenColour(255, 180, 0, 255);
const CRGBA ItemColour(255, 255, 255, 255);
const CRGBA ItemMultiplierColour(233, 0, 0, 255);

// Where each icon of a cluster of two or three moves, and the cluster's scale.
struct SItemClusterLayout
{
    float scale;
    CVec2 offsets[3];
};
// The pair leaves its third offset empty; ArrangeIcons reads only as many offsets as there are
// icons.
constexpr SItemClusterLayout ItemPairLayout{0.7f, {{-10.0f, -10.0f}, {10.0f, 10.0f}, {}}};
constexpr SItemClusterLayout ItemTriangleLayout{0.6f, {{0.0f, -10.0f}, {-15.0f, 15.0f}, {15.0f, 15.0f}}};
} // namespace

CDailyRewardItem::CDailyRewardItem(CGameSystemPointers* systems, std::shared_ptr<CFont> font, CGameRewardData reward)
{
    if (reward.ZedezoMoney > 0)
    {
        const float modifier = CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
        // The scaled amount is cut, not rounded: 25 at a modifier of 1.5 gives 37.5 and shows as
        // $37. The step through int32_t matters because C++ leaves the conversion of a negative
        // float straight to an unsigned type undefined.
        const auto shown = static_cast<uint32_t>(static_cast<int32_t>(modifier * static_cast<float>(reward.ZedezoMoney)));
        AddIcon(CreateRewardIcon(systems, font, "shared_sheet", "zedezo_money_icon_shared",
                                 StringHelper::Format("$%d", shown), "", ItemMoneyColour));
    }
    if (reward.Tokens > 0)
        AddIcon(CreateRewardIcon(systems, font, "shared_sheet", "tokens_icon_shared",
                                 StringHelper::Format("%d", reward.Tokens), "", ItemTokenColour));
    CTowerFactory* towers = systems ? systems->m_pTowerFactory : nullptr;
    for (const auto& [type, count] : reward.Agents)
    {
        // The avatar is looked up by the type returned here, while the count stays that of the
        // record's own entry.
        const uint64_t shown = CGameRewardData::GetProAgentIfUnlocked(type, systems);
        const STowerInfo* info = towers ? towers->GetTowerInfo(shown) : nullptr;
        // An unknown agent is skipped after the assert and takes no place in the cluster: three
        // parts with one unknown are laid out as a pair.
        if (!info)
        {
            SKY_ASSERT(false, "agent not found for daily reward display! ");
            continue;
        }
        AddIcon(CreateRewardIcon(systems, font, "special_agent_hut_avatars_icons", info->FE_Avatar,
                                 StringHelper::Format("x%d", count), "", ItemColour));
    }
    for (const auto& [type, count] : reward.Towers)
    {
        if (!towers || !towers->GetTowerInfo(type))
        {
            SKY_ASSERT(false, "tower not found for daily reward display! ");
            continue;
        }
        // Towers have no avatar field read here; the sprite name is built from the type's flag
        // name plus "_avatar".
        AddIcon(CreateRewardIcon(systems, font, "basic_avatars", towers->FlagToString(0, type) + "_avatar",
                                 StringHelper::Format("x%d", count), "", ItemColour));
    }
    // A multiplier of 1 would change nothing, so it gets no icon.
    if (reward.MultiplyZedezoMoney_Multiplier > 1)
        AddIcon(CreateRewardIcon(systems, font, "shared_sheet", "zedezo_money_icon_shared",
                                 StringHelper::Format("x%d", reward.MultiplyZedezoMoney_Multiplier), "",
                                 ItemMultiplierColour));
    ArrangeIcons();
}

void CDailyRewardItem::AddIcon(CBasePositionableObject* icon)
{
    icon->SetXY(0.0f, 0.0f);
    AddChild(icon);
    m_Icons.push_back(icon);
}

void CDailyRewardItem::ArrangeIcons()
{
    const size_t count = m_Icons.size();
    // A lone icon stays at the centre with its node unscaled.
    if (count != 2 && count != 3)
        return;
    const SItemClusterLayout& layout = count == 2 ? ItemPairLayout : ItemTriangleLayout;
    for (size_t index = 0; index < count; ++index)
    {
        m_Icons[index]->SetScale(layout.scale, layout.scale);
        // AddIcon put each node at (0, 0), so the offset is also the final position: the second
        // icon of a pair ends at (10, 10).
        m_Icons[index]->SetXY(m_Icons[index]->GetXY() + layout.offsets[index]);
    }
}

CBasePositionableObject* CDailyRewardItem::CreateRewardIcon(CGameSystemPointers* systems,
                                                            const std::shared_ptr<CFont>& font,
                                                            const std::string& sheet, const std::string& sprite,
                                                            const std::string& text, const std::string& prefix,
                                                            const CRGBA& colour)
{
    // The node is returned even when no sprite is found, so AddIcon can use the result without a
    // null check.
    auto* node = new CBasePositionableObject();
    CTextureManager* textures = systems ? systems->m_pTextureManager : nullptr;
    SSpriteInfo* frame = textures ? textures->GetSpriteInfoPtr(sheet, sprite) : nullptr;
    if (frame)
    {
        auto* icon = new CSprite(frame, false, 0.0f, 0.0f);
        icon->SetScale(ItemIconScale, ItemIconScale);
        node->AddChild(icon);
    }
    else
        SKY_LOG("Couldnt find the icon for the daily quest reward (%s)!!", sprite.c_str());
    // Without a text the prefix is ignored too, as it only accompanies an amount.
    if (text.empty())
        return node;
    float textX = -24.0f;
    if (!prefix.empty())
    {
        if (SSpriteInfo* prefixFrame = textures ? textures->GetSpriteInfoPtr("quest_icons", prefix) : nullptr)
        {
            node->AddChild(new CSprite(prefixFrame, false, 16.0f, 2.0f));
            // The text moves 10 to the right only once the prefix sprite exists; with a missing
            // prefix it keeps its usual start at -24.
            textX = -14.0f;
        }
        else
            SKY_LOG("Couldnt find the icon prefix for the daily quest reward (%s)!!", prefix.c_str());
    }
    auto* label = new CTextObject(CVec2(textX, 24.0f), font, text);
    label->SetXAlignment(SPRITE_ALIGN_LEFT);
    label->SetColour(colour, 0);
    node->AddChild(label);
    return node;
}
