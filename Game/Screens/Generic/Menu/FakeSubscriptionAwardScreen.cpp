/*
 * Shows the reward the subscription manager has pending and pays it out when the player confirms.
 * Init asks for the pending reward only to draw it; the confirm button's press is what calls
 * CollectAwards. With no manager the popup still opens, on a default reward, and confirming simply
 * closes it.
 */
#include "Game/Screens/Generic/Menu/FakeSubscriptionAwardScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/GameRewardData.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Loc/Loc.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr uint32_t AwardTitleText = 1351;
constexpr uint32_t AwardConfirmText = 2917;
} // namespace

CFakeSubscriptionAwardScreen::CFakeSubscriptionAwardScreen(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers)
{
    SetFlags(GetFlags() | FLAG_HOLD_INPUT);
    m_bInputToLayers = true;
}

void CFakeSubscriptionAwardScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    for (const char* sheet : {"shared_sheet", "newshared", "achievements", "quest_icons", "premium_store_building"})
        StartUsingAsset(CAssetBag::Texture, sheet);
    SetBackgroundCornerSprite("newshared", "newshared_vines", 0, 1, 1, 0);
    SetBackgroundCornerSprite("newshared", "newshared_vines", 1, 1, 1, 1);
    CreateTitleFromLoc(AwardTitleText);
    const CFakeSubscriptionManager* plans = m_pSystemPointers ? m_pSystemPointers->m_pFakeSubscriptions : nullptr;
    // Held by value for the display alone. Confirming passes no reward back, so the manager
    // decides by itself what it pays.
    const CGameRewardData reward = plans ? plans->GetPendingReward() : CGameRewardData();

    auto* container = new CBasePositionableObject();
    auto* saver = new CSprite(
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr("premium_store_building", "zedezo_money_saver_icon")
                          : nullptr,
        false, 0.0f, -20.0f);
    saver->SetScale(0.7f, 0.7f);
    container->AddChild(saver);
    AddObject(container, nullptr, true, 1);
    CBasePositionableObject* display =
        CGameRewardData::CreateRewardDisplay(1.0f, reward, m_pSystemPointers, m_pBodyFont);
    display->SetXY(display->GetX(), 60.0f);
    AddObject(display, nullptr, true, 1);

    // The button sits 50 units above the bottom edge, with y counted from the screen's centre: a
    // height of 640 gives 320 - 50 = 270.
    const int32_t height = CScreenInfo::GetInstance()->height;
    m_ButtonStyle.buttonSheet = "newshared";
    m_pConfirmButton = CreateButton(ConfirmName, "newshared_button_wide", "",
                                    m_pLoc ? m_pLoc->GetText(AwardConfirmText) : std::string(), 0.0f,
                                    static_cast<float>(height / 2 - 50));
    AddButton(m_pConfirmButton, m_pButtonLayer);
}

void CFakeSubscriptionAwardScreen::ProcessInput(const GameTime& time)
{
    // Presses are dropped while the popup is in any state but static, so the award cannot be
    // collected halfway through opening or closing.
    if (m_iState == POPUP_STATIC)
        CPopupScreenBase::ProcessInput(time);
}

void CFakeSubscriptionAwardScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (button != m_pConfirmButton)
        return;
    if (CFakeSubscriptionManager* plans = m_pSystemPointers ? m_pSystemPointers->m_pFakeSubscriptions : nullptr)
        plans->CollectAwards();
    ClosePopup();
    if (m_pInput)
        m_pInput->Reset();
}

void CFakeSubscriptionAwardScreen::ChildScreenClosed(const std::string& name, bool hidden)
{
    // A child that was merely hidden may come back, so the buttons return only once it has really
    // closed.
    if (!hidden)
        ShowAllButtons();
}
