#include "Game/Screens/Hints/HintsScreen.h"

#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Application/GameSystemPointers.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hints/HintsData.h"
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
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    GetPlayArea(left, top, right, bottom);
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    container->SetXY((width - right) * -0.5f,
                     ((bottom - plank->GetScaledH()) - (height - bottom)) * 0.5f - PlankLift);
    AddObject(container, nullptr, true, 1);
    m_pTextObject = new CTextObject(CVec2(0.0f, 0.0f),
                                    m_pFontManager ? m_pFontManager->GetFont(HintFont) : nullptr, m_Text);
    m_pTextObject->SetWrapWidth(true, plank->GetScaledW() * HintWrap);
    m_pTextObject->SetColour(HintBrown, 0);
    plank->AddChild(m_pTextObject);
    if (m_pEventManager)
        CObserver<CRoundStartedEvent>::Subscribe(m_pEventManager);
}

void CHintsScreen::GetPlayArea(float& left, float& top, float& right, float& bottom) const
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    left = 0.0f;
    top = 0.0f;
    right = static_cast<float>(screen.width);
    bottom = static_cast<float>(screen.height);
    const CGameScreen* game = m_pSystemPointers ? m_pSystemPointers->m_pGameScreen : nullptr;
    if (!game || !game->GetMap())
        return;
    const SPlayArea area = game->GetPlayAreaBounds(0);
    left = area.MinX + game->GetPlayAreaOffsetX();
    right = area.MaxX + game->GetPlayAreaOffsetX();
    top = area.MinY;
    bottom = area.MaxY;
}

void CHintsScreen::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (GetPopupState() != POPUP_STATIC)
        return;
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
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;
    GetPlayArea(left, top, right, bottom);
    RenderSystem::PushScissor(left, top, right - left, bottom - top);
    CPopupScreenBase::Draw();
    RenderSystem::PopScissor();
}

void CHintsScreen::Uninit()
{
    if (m_pEventManager)
        CObserver<CRoundStartedEvent>::Unsubscribe(m_pEventManager);
    m_pTextObject = nullptr;
    CPopupScreenBase::Uninit();
}
