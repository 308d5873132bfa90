/*
 * Runs the Sandbox panel that spawns puffets, with shared behaviour in a base class and two
 * layouts on top. A layout's Init builds the background, the two toggles and a button per offered
 * type, reapplies the static toggle states to the previews, and last records the sprites that Draw
 * replays. ProcessInput feeds the buttons, whose presses come back through ButtonPressed to close
 * the panel, flip a toggle or hand a new puffet to the puffet manager. The hanging layout moves
 * its whole container with one transition that is paused at rest; the side column neither slides
 * nor has a close button.
 */
#include "Game/Screens/Hud/PuffetSpawningScreen.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Hud/PuffetSelectionButton.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace
{
constexpr const char* InGameSheet = "InGame";
constexpr const char* ToggleFrame = "puffet_type_toggle";
// Matched by exact, case-sensitive name. A type listed here gets no button in either layout.
constexpr const char* NotSpawnable[] = {"TestPuffet",     "Golden", "Vedezidozav",
                                        "Vurizodivuzido", "Vortex", "Raruzerizev"};
// A preview's height is kept within these shares of the box's.
constexpr float PreviewLowest = 0.5f;
// Above 1, so a tall preview may stick out of its box a little: a box 60 high takes previews from
// 30 to 66 high.
constexpr float PreviewHighest = 1.1f;

CVec2 ScreenSize()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    return {static_cast<float>(screen.width), static_cast<float>(screen.height)};
}
} // namespace

// Static, so both toggles outlive the screen: the next panel opened, in either layout, starts with
// the choices of the last one.
bool CPuffetSpawningScreen::s_CamoOn = false;
bool CPuffetSpawningScreen::s_RegenOn = false;

CPuffetSpawningScreen::CPuffetSpawningScreen(CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(ScreenName, pointers)
{
}

CPuffetSpawningScreen::~CPuffetSpawningScreen() = default;

bool CPuffetSpawningScreen::IsSpawnablePuffetType(const std::string& name)
{
    return std::find(std::begin(NotSpawnable), std::end(NotSpawnable), name) == std::end(NotSpawnable);
}

// Both Inits call this before they look up their first frame, since Frame reads from the panel's
// sheet.
void CPuffetSpawningScreen::KeepSheets()
{
    StartUsingAsset(CAssetBag::Texture, InGameSheet);
    StartUsingAsset(CAssetBag::Texture, Sheet);
}

SSpriteInfo* CPuffetSpawningScreen::Frame(const char* name) const
{
    return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(Sheet, name) : nullptr;
}

// The tick is a child of the button but belongs to the caller's pointer, so the two must be
// released together, as Uninit does. Its visibility is not set here; ApplyToggle does that later
// in Init.
std::unique_ptr<CSpriteButton> CPuffetSpawningScreen::MakeToggle(const char* name,
                                                                 std::unique_ptr<CSprite>& tick)
{
    auto button = std::make_unique<CSpriteButton>(m_pInput, name, Frame(BoxFrame), true, 0.0f, 0.0f);
    button->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    tick = std::make_unique<CSprite>(Frame(ToggleFrame), false, 0.0f, 0.0f);
    button->AddChild(tick.get());
    return button;
}

std::unique_ptr<CSprite> CPuffetSpawningScreen::MakeLabel(const char* frame) const
{
    return std::make_unique<CSprite>(Frame(frame), false, 0.0f, 0.0f);
}

// Pairs each offered name with its index in the factory's category, counted before filtering,
// because the hanging layout breaks its row by that index. Without a factory or a category the
// list is empty and the panel simply has no puffet buttons.
std::vector<std::pair<size_t, std::string>> CPuffetSpawningScreen::OfferedTypes() const
{
    std::vector<std::pair<size_t, std::string>> offered;
    const CPuffetFactory* factory = m_pSystemPointers ? m_pSystemPointers->m_pPuffetFactory : nullptr;
    const CFlagStringConvertor::tCategory* types = factory ? factory->GetCategoryPtr(0) : nullptr;
    if (!types)
        return offered;
    for (size_t index = 0; index < types->Names.size(); ++index)
        if (IsSpawnablePuffetType(types->Names[index]))
            offered.emplace_back(index, types->Names[index]);
    return offered;
}

// Uses the factory unchecked: callers pass only types from OfferedTypes, which is empty without a
// factory. The returned reference stays valid while more buttons are added, because the vector
// moves the owning pointers and not the buttons.
CPuffetSelectionButton& CPuffetSpawningScreen::MakePuffetButton(const std::string& type, float x, float y)
{
    SSpriteInfo* box = Frame(BoxFrame);
    // A throwaway sprite measures the box, because the height limits are needed before the button
    // exists.
    const float boxHeight = CSprite(box, false, 0.0f, 0.0f).GetH();
    std::unique_ptr<CPuffet> preview =
        m_pSystemPointers->m_pPuffetFactory->InstantiateByName(type + CPuffetFactory::Extension, 0);
    // The button is still made, so the types after it keep their places. Spawn asks the factory
    // for the same name and returns when it gets nothing.
    if (!preview)
        SKY_LOG("The Sandbox panel has no puffet \"%s\" to show; its button spawns nothing", type);
    auto button = std::make_unique<CPuffetSelectionButton>(
        m_pInput, box, type, std::move(preview), x, y, boxHeight * PreviewLowest, boxHeight * PreviewHighest);
    button->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    m_PuffetButtons.push_back(std::move(button));
    return *m_PuffetButtons.back();
}

// Lays the types out in two rows. With a box 60 wide and 50 high, x starts at 80 and steps by 75,
// and y goes from 27 to 82 for the second row.
void CPuffetSpawningScreen::CreatePuffetButtons()
{
    const CSprite box(Frame(BoxFrame), false, 0.0f, 0.0f);
    const float startX = std::trunc(box.GetW() + 20.0f);
    float x = startX;
    float y = std::trunc(box.GetH() * 0.5f + 2.0f);
    for (const auto& [index, type] : OfferedTypes())
    {
        MakePuffetButton(type, x, y);
        // Compares the factory's index and not the count of buttons placed, so the row breaks only
        // if the type at FirstRowEnd is itself offered.
        if (index == FirstRowEnd)
        {
            x = startX;
            y += box.GetH() + 5.0f;
        }
        else
            x += box.GetW() + 15.0f;
    }
}

void CPuffetSpawningScreen::Uninit()
{
    // The recording and the background pointer refer to objects they do not own, so they are
    // emptied before those objects are freed below.
    m_PanelSprites.Clear();
    m_pUnrecordedBackground = nullptr;
    m_PuffetButtons.clear();
    m_pCamoTick.reset();
    m_pRegenTick.reset();
    m_pCamoButton.reset();
    m_pRegenButton.reset();
    m_pCloseButton.reset();
    m_pCamoLabel.reset();
    m_pRegenLabel.reset();
    m_pBackground.reset();
    CPuffetsBaseScreen::Uninit();
}

// Sets one toggle everywhere it shows: the static state, the tick and the previews. It must run
// after the buttons are made, as it reaches only the previews that exist by then. Turning on adds
// an effect without looking for an earlier one, so it is meant for previews that lack it: new ones
// in Init, or all of them when a press flips the state.
void CPuffetSpawningScreen::ApplyToggle(bool on, bool& state, CSprite* tick, uint32_t effectType,
                                        CStatusEffect* (*makeEffect)())
{
    if (!tick)
        return;
    state = on;
    tick->SetVisible(on);
    for (const std::unique_ptr<CPuffetSelectionButton>& button : m_PuffetButtons)
    {
        CPuffet* preview = button->GetPreview();
        if (!preview)
            continue;
        // Called once per preview, so that no two previews share an effect object.
        if (on)
            preview->AddStatusEffect(makeEffect(), false);
        else
            preview->RemoveStatusEffects(effectType);
    }
}

void CPuffetSpawningScreen::SetCamo(bool on)
{
    ApplyToggle(on, s_CamoOn, m_pCamoTick.get(), StatusEffect::Camo,
                []() -> CStatusEffect* { return new CCamoStatusEffect(); });
}

void CPuffetSpawningScreen::SetRegen(bool on)
{
    ApplyToggle(on, s_RegenOn, m_pRegenTick.get(), StatusEffect::Regen,
                []() -> CStatusEffect* { return new CRegenStatusEffect(); });
}

// Builds a new puffet and leaves the button's preview alone. The toggles are read at the moment of
// the press, so changing one later does not touch puffets already spawned.
void CPuffetSpawningScreen::Spawn(const std::string& type) const
{
    std::unique_ptr<CPuffet> puffet =
        m_pSystemPointers->m_pPuffetFactory->InstantiateByName(type + CPuffetFactory::Extension, 0);
    if (!puffet)
        return;
    if (s_CamoOn)
        puffet->AddStatusEffect(new CCamoStatusEffect(), false);
    if (s_RegenOn)
        puffet->AddStatusEffect(new CRegenStatusEffect(), false);
    // The manager receives a raw pointer; release gives up ownership here, so the puffet is not
    // deleted when this method returns.
    m_pSystemPointers->m_pPuffetManager->Add(puffet.release());
}

void CPuffetSpawningScreen::ButtonPressed(CBaseButton* button, SButtonCB& /*callback*/)
{
    // Without this check a null button would equal the missing close button of the side column and
    // close the panel.
    if (!button)
        return;
    if (button == static_cast<CBaseButton*>(m_pCloseButton.get()))
        Close();
    else if (button == static_cast<CBaseButton*>(m_pRegenButton.get()))
        SetRegen(!s_RegenOn);
    else if (button == static_cast<CBaseButton*>(m_pCamoButton.get()))
        SetCamo(!s_CamoOn);
    else if (const auto* puffetButton = dynamic_cast<const CPuffetSelectionButton*>(button))
        Spawn(puffetButton->GetTypeName());
}

CSpriteButton* CPuffetSpawningScreen::GetButton(const std::string& name) const
{
    for (CSpriteButton* button : {m_pCloseButton.get(), m_pCamoButton.get(), m_pRegenButton.get()})
        if (button && button->GetName() == name)
            return button;
    for (const std::unique_ptr<CPuffetSelectionButton>& button : m_PuffetButtons)
        if (button->GetName() == name)
            return button.get();
    return nullptr;
}

void CPuffetSpawningScreen::Close()
{
    KillScreen(this);
}

// The close button is null in the side column, hence the check. Presses arrive in ButtonPressed.
void CPuffetSpawningScreen::ProcessButtons()
{
    for (CSpriteButton* button : {m_pCloseButton.get(), m_pRegenButton.get(), m_pCamoButton.get()})
        if (button)
            button->ProcessInput();
    for (const std::unique_ptr<CPuffetSelectionButton>& button : m_PuffetButtons)
        button->ProcessInput();
}

void CPuffetSpawningScreen::ProcessInput(const GameTime& /*time*/)
{
    ProcessButtons();
    // Asked after the buttons have run, because a press may just have called Close. Only the frame
    // in which the first touch ends goes on to the test below.
    if (IsStopped() || !m_pInput || !m_pBackground || !m_pInput->TouchHasFlags(0, TOUCH_ENDED))
        return;
    const CVec2 start = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
    const CVec2 end = ToVec2(m_pInput->GetTouchPosition(0, TOUCH_SAMPLE_ENDED));
    // Closes only when the touch both began and ended off the background, so a drag that starts or
    // finishes on the panel leaves it open.
    if (!m_pBackground->HitTest(start, 1.0f) && !m_pBackground->HitTest(end, 1.0f))
        Close();
}

void CPuffetSpawningScreen::Process(const GameTime& time)
{
    for (CSpriteButton* button : {m_pCloseButton.get(), m_pRegenButton.get(), m_pCamoButton.get()})
        if (button)
            button->Process(time);
    for (const std::unique_ptr<CPuffetSelectionButton>& button : m_PuffetButtons)
        button->Process(time);
}

// Has to run after every button, tick, label and preview is made, and again if any is replaced,
// because the recording keeps what it is given here. The order of the Add calls is the drawing
// order.
void CPuffetSpawningScreen::RecordPanelSprites()
{
    m_PanelSprites.Clear();
    m_pUnrecordedBackground = nullptr;
    // The hanging layout's background is a sprite and joins the recording. The side column's is a
    // plain positionable object, which Draw handles separately, before the recording.
    if (auto* background = dynamic_cast<CSprite*>(m_pBackground.get()))
        m_PanelSprites.Add(background, false);
    else
        m_pUnrecordedBackground = m_pBackground.get();
    for (CSpriteButton* button : {m_pCloseButton.get(), m_pRegenButton.get(), m_pCamoButton.get()})
        if (button)
            m_PanelSprites.Add(button, false);
    for (CSprite* sprite : {m_pRegenTick.get(), m_pCamoTick.get(), m_pRegenLabel.get(), m_pCamoLabel.get()})
        if (sprite)
            m_PanelSprites.Add(sprite, true);
    // Every box before every preview: the boxes share the panel's sheet, the previews the puffets'.
    for (const std::unique_ptr<CPuffetSelectionButton>& button : m_PuffetButtons)
        m_PanelSprites.Add(button.get(), false);
    // A preview draws as CPuffet::DrawWithEffects draws it: its only effects are the toggles',
    // which draw nothing of their own.
    for (const std::unique_ptr<CPuffetSelectionButton>& button : m_PuffetButtons)
        if (CPuffet* preview = button->GetPreview())
        {
            m_PanelSprites.AddTree(preview->GetHolder());
            m_PanelSprites.AddTree(preview);
        }
}

void CPuffetSpawningScreen::Draw()
{
    if (m_pUnrecordedBackground)
        m_pUnrecordedBackground->Draw(false);
    m_PanelSprites.Draw();
}

// ---- the panel hanging from the top ----

CPuffetSpawningScreen_Phone::CPuffetSpawningScreen_Phone(CGameSystemPointers* pointers)
    : CPuffetSpawningScreen(pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CPuffetSpawningScreen_Phone::~CPuffetSpawningScreen_Phone() = default;

void CPuffetSpawningScreen_Phone::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    KeepSheets();
    const CVec2 screen = ScreenSize();
    m_pContainer = std::make_unique<CBasePositionableObject>();
    auto background = std::make_unique<CSprite>(Frame("lower_hud_bg"), false, 0.0f, 0.0f);
    background->SetXY(background->GetHalfW(), background->GetHalfH());
    // The negative y scale mirrors the frame top to bottom.
    background->SetScale(1.0f, -1.0f);
    m_pContainer->AddChild(background.get());
    // Centres the panel across the screen and parks it one screen height above. On a screen 480
    // wide, a background 400 wide puts the container at x = 40 and the background's centre at 240.
    m_pContainer->SetXY(std::trunc(screen.x / 2.0f) - background->GetHalfW(), -screen.y);
    const CVec2 bg = background->GetXY();
    const float bgHalfW = background->GetHalfW();
    const float bgHalfH = background->GetHalfH();

    m_pCloseButton =
        std::make_unique<CSpriteButton>(m_pInput, "Close", Frame("close_button"), true, 0.0f, 0.0f);
    m_pCloseButton->AddDelegate({ButtonTouchMask, ButtonEventMask, this});
    const float closeHalfW = m_pCloseButton->GetHalfW();
    // A background wider than the screen would take the button off the left edge with it, so the
    // button is then set against the screen's edge. Screen 480 and background 568 put the
    // container at -44; the button's x is its half width plus 44, which lands its left side at 0.
    const float closeX = background->GetScaledW() > screen.x ? closeHalfW - std::trunc(screen.x / 2.0f) + bg.x
                                                             : closeHalfW - bgHalfW + bg.x;
    m_pCloseButton->SetXY(closeX, bgHalfH + bg.y);

    m_pCamoButton = MakeToggle("Camo", m_pCamoTick);
    const float toggleX = bg.x + bgHalfW - m_pCamoButton->GetHalfW() - 8.0f;
    // Camo sits above the background's middle and Regen below it: Camo's lower edge is 6 above the
    // middle and Regen's upper edge 2 above, leaving a gap of 4.
    m_pCamoButton->SetXY(toggleX, bg.y - 6.0f - m_pCamoButton->GetHalfH());
    m_pCamoLabel = MakeLabel("sandbox_camo");
    const float labelX = toggleX - m_pCamoLabel->GetScaledW() - 7.0f;
    m_pCamoLabel->SetXY(labelX, m_pCamoButton->GetY());
    m_pRegenButton = MakeToggle("Regen", m_pRegenTick);
    m_pRegenButton->SetXY(toggleX, bg.y + m_pRegenButton->GetHalfH() - 2.0f);
    m_pRegenLabel = MakeLabel("sandbox_regen");
    m_pRegenLabel->SetXY(labelX, m_pRegenButton->GetY());
    for (CBasePositionableObject* part : {static_cast<CBasePositionableObject*>(m_pCloseButton.get()),
                                          static_cast<CBasePositionableObject*>(m_pCamoButton.get()),
                                          static_cast<CBasePositionableObject*>(m_pRegenButton.get()),
                                          static_cast<CBasePositionableObject*>(m_pCamoLabel.get()),
                                          static_cast<CBasePositionableObject*>(m_pRegenLabel.get())})
        m_pContainer->AddChild(part);
    // The member takes over only now because the local pointer, which still has the sprite type,
    // was needed for the measurements above. The container keeps its child pointer to the same
    // object.
    m_pBackground = std::move(background);

    CreatePuffetButtons();
    for (const std::unique_ptr<CPuffetSelectionButton>& button : m_PuffetButtons)
        m_pContainer->AddChild(button.get());
    // Passes the kept states back in, which shows or hides the ticks and gives the new previews
    // their effects.
    SetCamo(IsCamoOn());
    SetRegen(IsRegenOn());

    // The value runs from 0 (above the screen) to 1 (fully open). It is paused at once so that the
    // slide does not begin before Start.
    m_SlideTransition = m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, SlideSeconds);
    m_pTransitions->PauseTransition(m_SlideTransition);
    m_pContainer->UpdateMatrixRecursive();
    RecordPanelSprites();
}

void CPuffetSpawningScreen_Phone::Uninit()
{
    CPuffetSpawningScreen::Uninit();
    if (m_pTransitions)
        m_pTransitions->DeleteTransition(m_SlideTransition);
    m_SlideTransition = InvalidTransition;
    // Released last: the parts that hang from the container are freed by the base Uninit first.
    m_pContainer.reset();
}

void CPuffetSpawningScreen_Phone::Start()
{
    CPuffetSpawningScreen::Start();
    m_pTransitions->ResumeTransition(m_SlideTransition);
}

// A paused transition means that no slide is under way: the panel is open, or has not been started
// yet.
bool CPuffetSpawningScreen_Phone::IsAtRest() const
{
    return m_pTransitions->IsPaused(m_SlideTransition);
}

void CPuffetSpawningScreen_Phone::Process(const GameTime& time)
{
    CPuffetSpawningScreen::Process(time);
    if (IsAtRest() || !m_pContainer)
        return;
    const float height = ScreenSize().y;
    // On a screen 320 high, a value of 0.25 puts the container at y = -240, and a value of 1 at 0.
    m_pContainer->SetY(MathHelper::Lerp(-height, 0.0f, m_pTransitions->GetValue(m_SlideTransition)));
    m_pContainer->UpdateMatrixRecursive();
    if (!m_pTransitions->IsEnded(m_SlideTransition))
        return;
    m_pTransitions->PauseTransition(m_SlideTransition);
    // Both slides end here and the position tells them apart: opening ends at 0 and the panel
    // stays, closing ends at minus the screen height and the screen goes.
    if (m_pContainer->GetY() < 0.0f)
        KillScreen(this);
}

void CPuffetSpawningScreen_Phone::ProcessInput(const GameTime& time)
{
    // Input waits for the slide to finish. Close restarts the transition from 1, so a press
    // halfway through opening would make the panel jump to fully open before it left.
    if (IsAtRest())
        CPuffetSpawningScreen::ProcessInput(time);
}

// Only starts the slide back up; Process kills the screen once that slide has ended.
void CPuffetSpawningScreen_Phone::Close()
{
    m_pTransitions->RestartTransition(m_SlideTransition, TRANSITION_LINEAR, 0, true, 1.0f, 0.0f,
                                      SlideSeconds);
    m_pTransitions->ResumeTransition(m_SlideTransition);
}

// ---- the wide phone's side column ----

CPuffetSpawningScreen_Phone5::CPuffetSpawningScreen_Phone5(CGameSystemPointers* pointers)
    : CPuffetSpawningScreen(pointers)
{
}

CPuffetSpawningScreen_Phone5::~CPuffetSpawningScreen_Phone5() = default;

void CPuffetSpawningScreen_Phone5::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    KeepSheets();
    const CVec2 screen = ScreenSize();
    const float side = GetSideHudWidth();
    const CSprite column(Frame("side_hud_bg"), false, 0.0f, 0.0f);
    // The column sprite is only measured. The background is a plain object of the same size, which
    // gives the layout its edges.
    m_pBackground = std::make_unique<CBasePositionableObject>();
    m_pBackground->SetWH(column.GetW(), column.GetH());
    // Pushes the column past the right edge by the side width. With screen 568, column 140 and
    // side 40 the centre is 538, and 468 to 568 stays visible.
    m_pBackground->SetXY(screen.x - m_pBackground->GetHalfW() + side, m_pBackground->GetHalfH());
    const float centre = m_pBackground->GetX();
    const float width = m_pBackground->GetScaledW();
    // Both columns are set out from the middle of the visible part. In the same example that
    // middle is 518, so Camo's column is at 496 and Regen's at 542. The puffet buttons below reuse
    // both values, so these must be set before CreatePuffetButtons.
    m_fCamoColumnX = centre + (width - side) * -0.22f - side / 2.0f;
    m_fRegenColumnX = centre + (width - side) * 0.24f - side / 2.0f;

    m_pCamoButton = MakeToggle("Camo", m_pCamoTick);
    m_pCamoButton->SetXY(m_fCamoColumnX, screen.y - m_pCamoButton->GetHalfH() - 3.0f);
    m_pCamoLabel = MakeLabel("sandbox_camo");
    const float labelY = m_pCamoButton->GetY() - m_pCamoLabel->GetScaledH() + 4.0f;
    m_pCamoLabel->SetXY(m_pCamoButton->GetX(), labelY);
    m_pRegenButton = MakeToggle("Regen", m_pRegenTick);
    m_pRegenButton->SetXY(m_fRegenColumnX, screen.y - m_pRegenButton->GetHalfH() - 3.0f);
    m_pRegenLabel = MakeLabel("sandbox_regen");
    m_pRegenLabel->SetXY(m_pRegenButton->GetX(), labelY);

    CreatePuffetButtons();
    SetCamo(IsCamoOn());
    SetRegen(IsRegenOn());
    RecordPanelSprites();
}

// Leaves out the base's test for touches off the panel, so a tap on the map does not close the
// column.
void CPuffetSpawningScreen_Phone5::ProcessInput(const GameTime& /*time*/)
{
    ProcessButtons();
}

// Fills rows of two, left then right, and moves down after the right one. A box 40 high gives rows
// at y = 23, 66 and 109; an odd last type stands alone on the left.
void CPuffetSpawningScreen_Phone5::CreatePuffetButtons()
{
    const CSprite box(Frame(BoxFrame), false, 0.0f, 0.0f);
    float y = std::trunc(box.GetH() * 0.5f + 3.0f);
    bool first = true;
    for (const auto& [index, type] : OfferedTypes())
    {
        MakePuffetButton(type, first ? m_fCamoColumnX : m_fRegenColumnX, y);
        if (!first)
            y += box.GetH() + 3.0f;
        first = !first;
    }
}
