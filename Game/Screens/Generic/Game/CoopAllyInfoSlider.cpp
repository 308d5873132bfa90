/*
 * Runs the co-op panel as a small state machine driven by transitions. The constructor builds the
 * widgets, creates the transitions paused and then subscribes to the network events. Event
 * handlers and button presses only start things or change texts; Process, called each frame, reads
 * the transition values, moves or fades the widgets and settles the state when a transition ends.
 * A paused transition means "idle" throughout, and both the handlers and the Process steps rely on
 * that. The widgets belong to the child tree, and the member pointers merely refer into it.
 */
#include "Game/Screens/Generic/Game/CoopAllyInfoSlider.h"

#include "Game/Objects/UI/MainButton.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
constexpr const char* AllySheet = "in_game_hud";
constexpr const char* AllyFont = "oetztype_24";
constexpr const char* AllyOutlinedFont = "oetztype_24_black_stroke";
constexpr uint32_t AllyGiveText = 473;
constexpr uint32_t AllyRequestText = 474;
constexpr float AllyGiftRise = 48.0f;
constexpr float AllyGiftFadeSeconds = 0.2f;
constexpr float AllyGiftHoldSeconds = 0.3f;
constexpr float AllyAlertPauseSeconds = 0.2f;
constexpr float AllyAlertFlashSeconds = 0.2f;
constexpr int32_t AllyAlertFlashes = 5;

CVec2 AllyRoundedXY(float x, float y)
{
    return {MathHelper::Round(x), MathHelper::Round(y)};
}
} // namespace

double CCoopAllyInfoSlider::SendAmount(double cash)
{
    // The fraction is dropped before the limits are applied: 320.7 gives 320, 4999.5 gives 500 and
    // 5000 gives 5000.
    const auto whole = static_cast<int64_t>(static_cast<float>(cash));
    if (whole > 4999)
        return 5000.0;
    // The profile never holds negative cash; nothing below 0 is ever given.
    return static_cast<double>(std::clamp<int64_t>(whole, 0, 500));
}

CCoopAllyInfoSlider::CCoopAllyInfoSlider(CGameSystemPointers* pointers, float slideDistance)
    : m_pPointers(pointers), m_fSlideDistance(slideDistance)
{
    CFontManager* fonts = m_pPointers->m_pFontManager;
    // The font and texture managers may be absent; the fonts and frames are then passed on as
    // null.
    const std::shared_ptr<CFont> font = fonts ? fonts->GetFont(AllyFont) : nullptr;
    const std::shared_ptr<CFont> outlined = fonts ? fonts->GetFont(AllyOutlinedFont) : nullptr;
    CTextureManager* textures = m_pPointers->m_pTextureManager;
    auto frame = [textures](const char* sprite) { return textures ? textures->GetSpriteInfoPtr(AllySheet, sprite) : nullptr; };

    m_pContainer = new CBasePositionableObject();
    AddChild(m_pContainer);
    auto* background = new CSprite(frame("ally_info"), false, 0.0f, 0.0f);
    m_pContainer->AddChild(background);
    SetWH(background->GetScaledW(), background->GetScaledH());
    // The panel itself stays at this offset. Only the container inside it moves, from 0 when
    // closed to the slide distance when open.
    SetXY(m_fSlideDistance, 0.0f);

    m_pToggleButton = MakeButton(ToggleName, "ally_info_face", background, 58.0f, -38.0f);
    auto* cashIcon = new CSprite(frame("cash_icon"), false, 0.0f, 0.0f);
    cashIcon->SetXY(AllyRoundedXY(-70.0f, -37.0f));
    cashIcon->SetScale(1.2f, 1.2f);
    background->AddChild(cashIcon);
    m_pAllyCashText = new CTextObject(AllyRoundedXY(cashIcon->GetW() + 5.0f, 0.0f), font, "0");
    m_pAllyCashText->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_CENTRE);
    cashIcon->AddChild(m_pAllyCashText);
    // Takes its place from the toggle button, so that button has to exist already. Both are
    // children of the background, which makes their coordinates comparable here and in
    // ProcessGift.
    m_pGiftText = new CTextObject(m_pToggleButton->GetXY(), outlined, "0");
    m_pGiftText->SetVisible(false);
    background->AddChild(m_pGiftText);

    BuildButtons(background);
    // Left empty on purpose: m_LabelAmount holds no value yet, so the first Process sees a change
    // and writes the text.
    m_pGiveLabel = new CTextObject(AllyRoundedXY(0.0f, -3.0f), font, "");
    m_pGiveButton->AddChild(m_pGiveLabel);
    const std::string request = m_pPointers->m_pLoc ? m_pPointers->m_pLoc->GetText(AllyRequestText) : std::string();
    m_pRequestButton->AddChild(
        new CTextObject(AllyRoundedXY(0.0f, -3.0f), font, StringHelper::Format(request, PlayerCash())));

    // A child of the toggle button, so it travels with the face while the panel slides. It stays
    // hidden until the ally asks for cash.
    m_pAlert = new CSprite(frame("ally_info_alert"), false, 0.0f, 0.0f);
    m_pAlert->SetAlpha(0.0f, AllCorners);
    m_pAlert->SetVisible(false);
    m_pToggleButton->AddChild(m_pAlert);
    MakeTransitions();

    // Subscribing comes last, so that no handler runs before the widgets and transitions it uses
    // are in place.
    CEventManager* events = m_pPointers->m_pEventManager;
    CObserver<CGameNetworkEvent<eNET_AllySentMoneyUpdate>>::Subscribe(events);
    CObserver<CGameNetworkEvent<eNET_AllyRequestCash>>::Subscribe(events);
    CObserver<CGameNetworkEvent<eNET_AllyGaveMoney>>::Subscribe(events);
    CObserver<CDisconnectGameEvent>::Subscribe(events);
}

CCoopAllyInfoSlider::~CCoopAllyInfoSlider()
{
    // The transitions live in the shared manager and are kept after they end, so they would
    // outlive the panel if they were not deleted here.
    if (CTransitions* transitions = m_pPointers->m_pTransitions)
        for (TRANS_ID id : {m_SlideTransition, m_AlertTransition, m_GiftRiseTransition, m_GiftFadeTransition})
            transitions->DeleteTransition(id);
    // Called while the object is still a CCoopAllyInfoSlider; after this destructor, virtual calls
    // no longer reach its PreDestroyChildren.
    DestroyChildren();
}

// The parent takes the button into its child tree, and the pointer returned is for use only. All
// buttons made here report to the same ButtonPressed, which tells them apart by name, so the names
// must differ.
CSpriteButton* CCoopAllyInfoSlider::MakeButton(const char* name, const char* sprite, CBasePositionableObject* parent,
                                               float x, float y)
{
    CTextureManager* textures = m_pPointers->m_pTextureManager;
    auto* button = new CSpriteButton(m_pPointers->m_pInput, name,
                                     textures ? textures->GetSpriteInfoPtr(AllySheet, sprite) : nullptr, false, 0.0f,
                                     0.0f);
    button->SetXY(AllyRoundedXY(x, y));
    RegisterButtonTapDelegate(*button, this);
    parent->AddChild(button);
    return button;
}

void CCoopAllyInfoSlider::BuildButtons(CBasePositionableObject* background)
{
    // Both cash buttons start disabled because the panel starts closed. ProcessSlide enables them
    // once an opening slide has ended.
    m_pGiveButton = MakeButton(GiveName, "ally_button", background, -30.0f, 0.0f);
    m_pGiveButton->SetDisabled(true);
    m_pRequestButton = MakeButton(RequestName, "ally_button", background, -30.0f, 38.0f);
    m_pRequestButton->SetDisabled(true);
}

// Every transition is kept when it ends, so that it can be replayed, and waits paused.
void CCoopAllyInfoSlider::MakeTransitions()
{
    CTransitions* transitions = m_pPointers->m_pTransitions;
    if (!transitions)
        return;
    m_GiftRiseTransition = transitions->AddTransition(TRANSITION_QUAD_IN_OUT, 0, true, 0.0f, AllyGiftRise, AllyGiftFadeSeconds);
    // Fade in, hold, fade out: 0.2 + 0.3 + 0.2 = 0.7 seconds. The rise takes just the first 0.2 of
    // them, so the fade is the one that tells when a gift is over.
    m_GiftFadeTransition = transitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, AllyGiftFadeSeconds);
    transitions->AddStep(m_GiftFadeTransition, TRANSITION_LINEAR, 1.0f, 1.0f, AllyGiftHoldSeconds);
    transitions->AddStep(m_GiftFadeTransition, TRANSITION_LINEAR, 1.0f, 0.0f, AllyGiftFadeSeconds);
    // Slide restarts this transition with its own start and end for each run, so the direction
    // given here does not bind later slides.
    m_SlideTransition =
        transitions->AddTransition(TRANSITION_QUAD_IN_OUT, 0, true, m_fSlideDistance, 0.0f, SlideSeconds);
    // A pause at alpha 0, then five flashes of 0.2 seconds up and 0.2 down: 0.2 + 5 * 0.4 = 2.2
    // seconds in all.
    m_AlertTransition = transitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 0.0f, AllyAlertPauseSeconds);
    for (int32_t i = 0; i < AllyAlertFlashes; ++i)
    {
        transitions->AddStep(m_AlertTransition, TRANSITION_QUAD_IN_OUT, 0.0f, 1.0f, AllyAlertFlashSeconds);
        transitions->AddStep(m_AlertTransition, TRANSITION_QUAD_IN_OUT, 1.0f, 0.0f, AllyAlertFlashSeconds);
    }
    // Pausing marks them as idle. A transition left running here would be taken for a slide, a
    // flash or a gift in progress by the Process steps.
    for (TRANS_ID id : {m_GiftRiseTransition, m_GiftFadeTransition, m_SlideTransition, m_AlertTransition})
        transitions->PauseTransition(id);
}

void CCoopAllyInfoSlider::PreDestroyChildren()
{
    // These pointers refer to children about to be destroyed. Process and the event handlers test
    // them, so clearing them turns later calls into no-ops.
    m_pContainer = nullptr;
    m_pToggleButton = m_pGiveButton = m_pRequestButton = nullptr;
    m_pAlert = nullptr;
    m_pAllyCashText = m_pGiveLabel = m_pGiftText = nullptr;
}

double CCoopAllyInfoSlider::PlayerCash() const
{
    const CGameProfile* record = m_pPointers->m_pGameProfile;
    return record ? record->m_Cash : 0.0;
}

// The frame time is not used: the transitions are not advanced here, only read. Each of the last
// three steps returns at once while its own transition is paused, so they can overlap freely.
void CCoopAllyInfoSlider::Process(const GameTime&)
{
    UpdateGiveLabel();
    if (m_pToggleButton)
        m_pToggleButton->UpdateMatrix(false);
    ProcessAlert();
    ProcessGift();
    ProcessSlide();
}

void CCoopAllyInfoSlider::UpdateGiveLabel()
{
    // Compares the amount to give, not the cash. When the cash goes from 900 to 1200 the amount
    // stays 500 and the text is not formatted again.
    const double amount = SendAmount(PlayerCash());
    if (!m_pGiveLabel || m_LabelAmount == amount)
        return;
    m_LabelAmount = amount;
    const std::string format = m_pPointers->m_pLoc ? m_pPointers->m_pLoc->GetText(AllyGiveText) : std::string();
    m_pGiveLabel->SetText(StringHelper::Format(format, amount));
    ++m_GiveLabelWrites;
}

void CCoopAllyInfoSlider::ProcessAlert()
{
    CTransitions* transitions = m_pPointers->m_pTransitions;
    if (!transitions || !m_pAlert || transitions->IsPaused(m_AlertTransition))
        return;
    m_pAlert->SetAlpha(transitions->GetValue(m_AlertTransition), AllCorners);
    if (!transitions->IsEnded(m_AlertTransition))
        return;
    // Rewinding makes the flash ready to be replayed by the next request; the face is then hidden
    // until that request arrives.
    transitions->RewindTransition(m_AlertTransition);
    m_pAlert->SetAlpha(0.0f, AllCorners);
    m_pAlert->SetVisible(false);
}

void CCoopAllyInfoSlider::ProcessGift()
{
    CTransitions* transitions = m_pPointers->m_pTransitions;
    if (!transitions || !m_pGiftText || !m_pToggleButton || transitions->IsPaused(m_GiftFadeTransition))
        return;
    m_pGiftText->SetAlpha(transitions->GetValue(m_GiftFadeTransition));
    m_pGiftText->SetXY(m_pToggleButton->GetX() + transitions->GetValue(m_GiftRiseTransition),
                       m_pGiftText->GetY());
    if (!transitions->IsEnded(m_GiftFadeTransition))
        return;
    // The fade is the longer of the two, so the rise has finished by now and both can be rewound
    // together for the next gift.
    transitions->RewindTransition(m_GiftFadeTransition);
    transitions->RewindTransition(m_GiftRiseTransition);
    m_pGiftText->SetAlpha(0.0f);
    m_pGiftText->SetVisible(false);
}

void CCoopAllyInfoSlider::ProcessSlide()
{
    CTransitions* transitions = m_pPointers->m_pTransitions;
    // PreDestroyChildren clears the container together with the buttons, so this one test also
    // covers the buttons used below.
    if (!transitions || !m_pContainer)
        return;
    if (transitions->IsPaused(m_SlideTransition))
    {
        // A lost partner is dealt with only between slides. If the loss comes while the panel is
        // opening, the slide ends first, the next call starts a closing slide, and once that has
        // ended the panel is hidden and its toggle disabled.
        if (!m_bDisconnected)
            return;
        if (m_iState == Open)
            Slide(Closing, m_fSlideDistance, 0.0f);
        else if (m_iState == Closed)
        {
            SetVisible(false);
            m_pToggleButton->SetDisabled(true);
        }
        return;
    }
    m_pContainer->SetXY(transitions->GetValue(m_SlideTransition), m_pContainer->GetY());
    if (!transitions->IsEnded(m_SlideTransition))
        return;
    // Read before m_iState is overwritten, since Opening or Closing is all that tells which end
    // was reached. The cash buttons are enabled only at the open end.
    const bool opened = m_iState == Opening;
    m_pToggleButton->SetDisabled(false);
    m_pGiveButton->SetDisabled(!opened);
    m_pRequestButton->SetDisabled(!opened);
    m_iState = opened ? Open : Closed;
    transitions->PauseTransition(m_SlideTransition);
}

// The state has to be Opening or Closing, because ProcessSlide derives the final state from it.
// The toggle stays disabled until the slide ends, so a second slide cannot start from halfway.
void CCoopAllyInfoSlider::Slide(eState state, float from, float to)
{
    m_pToggleButton->SetDisabled(true);
    m_pGiveButton->SetDisabled(true);
    if (CTransitions* transitions = m_pPointers->m_pTransitions)
    {
        // The restart sets the direction of this run. The resume is needed because a finished
        // slide is left paused, and ProcessSlide moves nothing while it is.
        transitions->RestartTransition(m_SlideTransition, TRANSITION_QUAD_IN_OUT, 0, true, from, to, SlideSeconds);
        transitions->ResetTransition(m_SlideTransition);
        transitions->ResumeTransition(m_SlideTransition);
    }
    m_iState = state;
}

void CCoopAllyInfoSlider::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // Presses are dropped while the panel moves and after the partner is lost, whatever the
    // buttons' own disabled flags say at that moment.
    if (!button || m_iState == Opening || m_iState == Closing || m_bDisconnected)
        return;
    const std::string& name = button->GetName();
    SKY_LOG("Ally panel: %s pressed while %s", name, m_iState == Open ? "open" : "closed");
    if (name == ToggleName)
    {
        if (m_iState == Closed)
            Slide(Opening, 0.0f, m_fSlideDistance);
        else
            Slide(Closing, m_fSlideDistance, 0.0f);
    }
    else if (name == GiveName)
        GiveCash();
    else if (name == RequestName)
        RequestCash();
}

// No cooldown: every press gives again, nothing at all when the player has nothing.
void CCoopAllyInfoSlider::GiveCash()
{
    // Worked out afresh from the current cash rather than taken from the label. The same amount is
    // sent and removed, so 320.7 sends 320 and leaves 0.7.
    const double amount = SendAmount(PlayerCash());
    if (CGameScreen* game = m_pPointers->m_pGameScreen)
        game->SendNetworkEvent(SAllyGaveMoney{amount});
    if (CGameProfile* record = m_pPointers->m_pGameProfile)
        record->RemoveMoney(amount);
}

void CCoopAllyInfoSlider::RequestCash()
{
    if (CGameScreen* game = m_pPointers->m_pGameScreen)
        game->SendNetworkEvent(SAllyRequestCash{});
}

void CCoopAllyInfoSlider::HandleEvent(CGameNetworkEvent<eNET_AllySentMoneyUpdate>* event)
{
    // Shown without decimals, so 319.6 reads "320". An event without a record leaves the last
    // figure in place.
    if (m_pAllyCashText && event && event->m_pRecord)
        m_pAllyCashText->SetText(StringHelper::Format("%.0f", event->m_pRecord->Cash));
}

// A request while the face still flashes changes nothing.
void CCoopAllyInfoSlider::HandleEvent(CGameNetworkEvent<eNET_AllyRequestCash>*)
{
    CTransitions* transitions = m_pPointers->m_pTransitions;
    if (!transitions || !m_pAlert || !transitions->IsPaused(m_AlertTransition))
        return;
    transitions->ResumeTransition(m_AlertTransition);
    // The alpha is cleared before the sprite is shown, so it appears dark and the flash alone
    // brings it up.
    m_pAlert->SetAlpha(0.0f, AllCorners);
    m_pAlert->SetVisible(true);
}

// A gift while the last one still shows only replaces its text; the cash is the game screen's.
void CCoopAllyInfoSlider::HandleEvent(CGameNetworkEvent<eNET_AllyGaveMoney>* event)
{
    // An amount of 0 shows nothing, so a gift made with no cash does not raise an empty "+$0".
    if (!event || !event->m_pRecord || event->m_pRecord->Amount == 0.0 || !m_pGiftText)
        return;
    m_pGiftText->SetText(StringHelper::Format("+$%.0f", event->m_pRecord->Amount));
    CTransitions* transitions = m_pPointers->m_pTransitions;
    if (!transitions || !transitions->IsPaused(m_GiftFadeTransition))
        return;
    // Fade and rise are resumed together because they share one start; ProcessGift watches just
    // the fade.
    transitions->ResumeTransition(m_GiftFadeTransition);
    transitions->ResumeTransition(m_GiftRiseTransition);
    m_pGiftText->SetVisible(true);
}

void CCoopAllyInfoSlider::HandleEvent(CDisconnectGameEvent*)
{
    // Only a flag is set, since a slide may be running. ProcessSlide closes and hides the panel,
    // and ButtonPressed ignores presses from now on.
    m_bDisconnected = true;
}
