/*
 * Shows one hint on a plank placed from the play area's rectangle and closes it by time, tap or
 * round start. LoadAssets requests the sheet and font that Init then fetches by the same names.
 * Init settles text and duration, builds the plank and subscribes to round starts; Uninit undoes
 * the subscription. The three ways of closing act only in the static state, so none interrupts the
 * popup while it is in another state.
 */
#include "Game/Screens/Hints/HintsScreen.h"

#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Hints/HintsData.h"
#include "Game/Screens/Hints/PlayAreaOnScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderSystem.h"
#include "Utilities/ScreenInfo.h"

namespace
{
const CRGBA HintBrown(39, 27, 10, 255);
constexpr const char* HintFont = "oetztype_20";
constexpr float PlankLift = 5.0f;
constexpr float HintWrap = 0.8f;
} // namespace

CHintsScreen::CHintsScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    // The game goes on under the hint and keeps its touches.
    m_bDimBackground = false;
    m_bKeepInput = true;
}

CHintsScreen::~CHintsScreen() = default;

bool CHintsScreen::AcceptsHint(int32_t round, int32_t difficulty) const
{
    // The sign test comes first because the cast would turn -1 into round 4294967295. A hint whose
    // text localises to nothing is refused as well.
    return round >= 0 &&
           !CHintsData::GetInstance()->GetHint(static_cast<uint32_t>(round), difficulty).empty();
}

void CHintsScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, CHintsData::TipSheet);
    StartUsingAsset(CAssetBag::Font, HintFont);
}

void CHintsScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // Without a packet of this type the text stays empty and the default duration holds.
    if (const auto* hint = dynamic_cast<const SHintsPopupData*>(data))
    {
        if (!hint->Text.empty())
            m_Text = hint->Text;
        else if (hint->HintId >= 0)
        {
            const CGameProfile* record = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
            m_Text = CHintsData::GetInstance()->GetHint(static_cast<uint32_t>(hint->HintId),
                                                        record ? record->m_Difficulty : 0);
        }
        if (hint->Seconds > 0.0f)
            m_fDuration = hint->Seconds;
    }
    auto* container = new CBasePositionableObject();
    auto* plank = new CSprite(
        m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(CHintsData::TipSheet, "planks_01") : nullptr,
        false, 0.0f, 0.0f);
    container->AddChild(plank);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const SScreenRect area = GetPlayAreaOnScreen(m_pSystemPointers);
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    // Offsets from the screen centre. On a 1000 x 800 screen with Right 800, Bottom 700 and a
    // plank 100 high, x is -100 and y is (600 - 100) * 0.5 - 5 = 245, which leaves the plank's
    // foot 5 above the play area's bottom.
    container->SetXY((width - area.Right) * -0.5f,
                     ((area.Bottom - plank->GetScaledH()) - (height - area.Bottom)) * 0.5f - PlankLift);
    AddObject(container, nullptr, true, 1);
    m_pTextObject = new CTextObject(CVec2(0.0f, 0.0f),
                                    m_pFontManager ? m_pFontManager->GetFont(HintFont) : nullptr, m_Text);
    m_pTextObject->SetWrapWidth(true, plank->GetScaledW() * HintWrap);
    m_pTextObject->SetColour(HintBrown, 0);
    plank->AddChild(m_pTextObject);
    if (m_pEventManager)
        CObserver<CRoundStartedEvent>::Subscribe(m_pEventManager);
}

void CHintsScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (GetPopupState() != POPUP_STATIC)
        return;
    // Only static time counts, so the reader gets the full duration.
    m_fElapsed += time.deltaSeconds;
    if (m_fElapsed > m_fDuration)
        ClosePopup();
}

void CHintsScreen::ProcessInput(const GameTime& time)
{
    if (GetPopupState() != POPUP_STATIC)
        return;
    CPopupScreenBase::ProcessInput(time);
    if (GetStateTime() > TapGuardSeconds && m_pInput && m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        ClosePopup();
}

void CHintsScreen::HandleEvent(CRoundStartedEvent*)
{
    if (GetPopupState() == POPUP_STATIC)
        ClosePopup();
}

void CHintsScreen::Draw()
{
    const SScreenRect area = GetPlayAreaOnScreen(m_pSystemPointers);
    // Clips the plank to the play area; the scissor takes a width and height, hence the
    // differences. Each push needs its pop, or later drawing stays clipped.
    RenderSystem::PushScissor(area.Left, area.Top, area.Right - area.Left, area.Bottom - area.Top);
    CPopupScreenBase::Draw();
    RenderSystem::PopScissor();
}

void CHintsScreen::Uninit()
{
    if (m_pEventManager)
        CObserver<CRoundStartedEvent>::Unsubscribe(m_pEventManager);
    // Cleared so that GetTextObject gives null once the screen is torn down.
    m_pTextObject = nullptr;
    CPopupScreenBase::Uninit();
}
