#include "Game/Screens/EndOfGame/WinScreen.h"

#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"

#include <cmath>

namespace
{
// The special whose modifier multiplies the zedezo money an event pays.
constexpr uint32_t ZedezoMoneySpecial = 101;
constexpr const char* EventImageSheet = "newshared";
// Where the info text stands once an event image shows under it.
constexpr float InfoYOverImage = -20.0f;

// The info texts: the crucible's, then mix-and-match's plain, Halloween and Christmas ones.
constexpr uint32_t CrucibleWin = 3178, MixNMatchWin = 3186, HalloweenMixNMatchWin = 3192, ChristmasMixNMatchWin = 3198;
} // namespace

CWinScreen::SCycleEventLook CWinScreen::GetCycleEventLook() const
{
    switch (GetGameType())
    {
    case TheCrucibleGame:
        return {CrucibleWin, "crucible_image", 35.0f};
    case MixNMatchGame:
    {
        // The season of the event the game was played in, as its record holds it.
        const CGameProfile* record = GetGameRecord();
        const CMixNMatchInfo* mix = record ? record->GetMixNMatchInfo() : nullptr;
        if (mix && mix->halloweenMode)
            return {HalloweenMixNMatchWin, "trick_or_treat_image", 40.0f};
        if (mix && mix->christmasMode)
            return {ChristmasMixNMatchWin, "stocking_fillers_image", 42.0f};
        return {MixNMatchWin, "mix_n_match_image", 40.0f};
    }
    default:
        return {};
    }
}

// The reward of the event game just won stands in for the packet's money and tokens, the money
// multiplied as the specials have it; the bonus packet keeps what the game paid.
void CWinScreen::ApplyCycleEventReward()
{
    if (!m_pSystemPointers)
        return;
    CGameRewardData reward;
    switch (GetGameType())
    {
    case TheCrucibleGame:
        if (!m_pSystemPointers->m_pCrucibleManager)
            return;
        reward = m_pSystemPointers->m_pCrucibleManager->GetRewardDataForCurrentGame();
        break;
    case MixNMatchGame:
        if (!m_pSystemPointers->m_pMixNMatchManager)
            return;
        reward = m_pSystemPointers->m_pMixNMatchManager->GetRewardDataForCurrentGame();
        break;
    default:
        return;
    }
    const CSpecialsManager* specials = CSpecialsManager::GetInstance();
    const float modifier = specials ? specials->GetModifier(ZedezoMoneySpecial) : 1.0f;
    m_Packet.ZedezoMoney = static_cast<uint32_t>(
        std::max(0.0, std::trunc(static_cast<double>(reward.ZedezoMoney) * static_cast<double>(modifier))));
    m_Packet.Tokens = static_cast<uint32_t>(std::max(0, reward.Tokens));
}

void CWinScreen::AddCycleEventImage()
{
    const SCycleEventLook look = GetCycleEventLook();
    SSpriteInfo* image = look.image && m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(EventImageSheet, look.image)
                                                          : nullptr;
    if (!image)
        return;
    m_pCycleEventImage = new CSprite(image, false, 0.0f, look.imageY);
    m_pRewardsContainer->AddChild(m_pCycleEventImage);
    if (m_pGameInfo)
        m_pGameInfo->SetXY(0.0f, InfoYOverImage);
}
