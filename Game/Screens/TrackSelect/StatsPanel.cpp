/*
 * Builds and runs a drawer that slides out over the left side of the screen. Build hangs its
 * objects under one root; before that, Refresh, Process and Draw do nothing. Process moves a slide
 * value between 0 and 1 towards the open flag, and the root's position and the page's fade both
 * come from that value. Taps arrive in ButtonPressed, which flips the flag, swaps the two pages or
 * passes a pack jump to the owner. Percentages are stored here and medal counts are read from the
 * owner, but both reach the texts only through Refresh.
 */
#include "Game/Screens/TrackSelect/StatsPanel.h"

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/Input.h"
#include "Game/Screens/TrackSelect/TrackUnlockRules.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/TransitionHelper.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr const char* LayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* BackgroundLayout = "map_select_stats_panel.json";
constexpr const char* Sheet = "map_select";
constexpr const char* ArrowSprite = "scroll_arrow_right";
constexpr float RootRaise = 102.0f;
constexpr CVec2 BackgroundPosition{236.0f, 8.0f};
constexpr CVec2 TabPosition{210.0f, 33.0f};
constexpr float TabSize = 45.0f;
constexpr CVec2 LeftButtonPosition{20.0f, 30.0f};
constexpr CVec2 RightButtonPosition{160.0f, 30.0f};
constexpr CVec2 TitlePosition{90.0f, 28.0f};
constexpr CVec2 RowsPosition{15.0f, 75.0f};
constexpr float FirstRowY = 4.0f;
constexpr float RowSpacing = 27.0f;
constexpr float PackJumpX = 180.0f;
constexpr float PackJumpScale = 0.7f;
constexpr float MedalX[] = {3.0f, 43.0f, 83.0f, 123.0f};
constexpr CVec2 CountOffset{2.0f, -2.0f}; // from the medal's right edge
// In slide units: the slide runs from 0 to 1, so a full opening or closing takes a quarter of a
// second.
constexpr float SlidePerSecond = 4.0f;
constexpr float OpeningEase = 1.3333333f;
constexpr float ClosingEase = -0.5714286f;
constexpr float SlideDistance = 185.0f;
constexpr uint32_t CompletionTitle = 1128;
constexpr uint32_t MedalsTitle = 1129;
constexpr uint32_t PackNames[] = {1118, 1119, 1120, 1121, 1122};
const CRGBA TitleColour(167, 139, 91, 255);

struct SMedalSprites
{
    const char* normal;
    const char* mastery;
};
// Indexed by eMedal, so the rows must keep the order of that enum; MedalX runs in the same order.
constexpr SMedalSprites MedalSprites[] = {{"stats_bronze", "stats_bronze_mastery"},
                                          {"stats_silver", "stats_silver_mastery"},
                                          {"stats_gold", "stats_gold_mastery"},
                                          {"stats_zarodazeze", "stats_zarodazeze_mastery"}};
} // namespace

CStatsPanel::CStatsPanel(IBasePointers* systems, IStatsPanelOwner* owner) : m_systems(systems), m_owner(owner)
{
}

// Everything Build creates hangs under the root, so destroying the root's children frees the
// buttons, texts and sprites too. The member pointers to them must not be deleted separately.
CStatsPanel::~CStatsPanel()
{
    if (!m_root)
        return;
    m_root->DestroyChildren();
    delete m_root;
}

// Call once, before any use of the tab, labels or counts. The order inside matters: the counts
// layer must already be a child of the rows object when BuildPackRow runs, because that method
// finds the rows through the layer's parent.
void CStatsPanel::Build(const std::shared_ptr<CFont>& titleFont, const std::shared_ptr<CFont>& labelFont,
                        const std::vector<CRGBA>& packColours)
{
    m_root = new CBasePositionableObject();
    m_root->SetXY(GetRootX(), static_cast<float>(CScreenInfo::GetInstance()->height) / 2.0f - RootRaise);
    if (SCompoundSprite* layout =
            m_systems->m_pTextureManager->LoadCompound(LayoutFolder, BackgroundLayout, false))
    {
        m_background = new CCompoundSprite(BackgroundPosition, layout, nullptr);
        m_background->SetXAlignment(SPRITE_ALIGN_RIGHT);
        m_background->SetYAlignment(SPRITE_ALIGN_TOP);
        m_root->AddChild(m_background);
    }
    else
        SKY_LOG("Statistics panel: no \"%s\"; the panel has no background", BackgroundLayout);

    m_tab = new CColouredButton(m_systems->m_pInput, TabName, false, TabPosition.x, TabPosition.y, TabSize,
                                TabSize);
    // With its four corners at alpha 0 the tab takes taps without showing a face of its own.
    for (int32_t corner = 0; corner < 4; ++corner)
        m_tab->SetAlpha(static_cast<uint8_t>(0), corner);
    m_tab->AddDelegate({.touchMask = 0xF, .eventMask = BUTTON_EVENT_TAPPED, .delegate = this});
    m_root->AddChild(m_tab);

    m_pageLayer = new CBasePositionableObject();
    m_root->AddChild(m_pageLayer);
    BuildPageButtons(titleFont);
    auto* rows = new CBasePositionableObject();
    rows->SetXY(RowsPosition);
    m_pageLayer->AddChild(rows);
    m_countsLayer = new CBasePositionableObject();
    m_countsLayer->SetVisible(false);
    rows->AddChild(m_countsLayer);
    for (int32_t pack = 0; pack < Packs; ++pack)
    {
        // A pack beyond the end of the given colours falls back to the title colour. The alpha is
        // forced to 255 in both cases.
        const CRGBA colour = static_cast<size_t>(pack) < packColours.size() ? packColours[pack] : TitleColour;
        BuildPackRow(pack, titleFont, labelFont, CRGBA(colour.r, colour.g, colour.b, 255));
    }
    // Fills the texts that BuildPackRow left empty, which already asks the owner for its counters,
    // so the owner must be able to answer while Build runs.
    Refresh(false);
}

CSpriteButton* CStatsPanel::MakeArrowButton(const std::string& name, float x, float y, float scale)
{
    auto* button =
        new CSpriteButton(m_systems->m_pInput, name,
                          m_systems->m_pTextureManager->GetSpriteInfoPtr(Sheet, ArrowSprite), true, x, y);
    // One sprite serves both directions: a negative scale mirrors it in x, while the absolute
    // value keeps it upright. A scale of -1 becomes (-1, 1), the left arrow.
    button->SetScale(scale, std::fabs(scale));
    button->AddDelegate({.touchMask = 0xF, .eventMask = BUTTON_EVENT_TAPPED, .delegate = this});
    return button;
}

void CStatsPanel::BuildPageButtons(const std::shared_ptr<CFont>& titleFont)
{
    m_pageButtons = {MakeArrowButton(LeftButtonName, LeftButtonPosition.x, LeftButtonPosition.y, -1.0f),
                     MakeArrowButton(RightButtonName, RightButtonPosition.x, RightButtonPosition.y, 1.0f)};
    for (CSpriteButton* button : m_pageButtons)
        m_pageLayer->AddChild(button);
    const CLoc* loc = m_systems->m_pLoc;
    m_completionTitle = new CTextObject(TitlePosition, titleFont, loc ? loc->GetText(CompletionTitle) : "");
    m_medalsTitle = new CTextObject(TitlePosition, titleFont, loc ? loc->GetText(MedalsTitle) : "");
    for (CTextObject* title : {m_completionTitle, m_medalsTitle})
    {
        title->SetColour(TitleColour, 0);
        m_pageLayer->AddChild(title);
    }
    m_medalsTitle->SetVisible(false);
}

// The label and the jump button go into the rows object, the medals and counts into the counts
// layer. Hiding that layer therefore removes the medals in one step, while the jump buttons stay
// on both pages. Rows are 27 apart: pack 0 lies at y 4 and pack 4 at 4 + 4 * 27 = 112.
void CStatsPanel::BuildPackRow(int32_t pack, const std::shared_ptr<CFont>& titleFont,
                               const std::shared_ptr<CFont>& labelFont, const CRGBA& colour)
{
    const float y = FirstRowY + RowSpacing * static_cast<float>(pack);
    CBasePositionableObject* rows = m_countsLayer->GetParent();
    m_labels[pack] = new CTextObject(CVec2(0.0f, y), labelFont, "");
    m_labels[pack]->SetXAlignment(SPRITE_ALIGN_LEFT);
    m_labels[pack]->SetColour(colour, 0);
    rows->AddChild(m_labels[pack]);

    m_packJumps[pack] = MakeArrowButton(PackJumpName, PackJumpX, y, PackJumpScale);
    // Matches the closed state the panel starts in; opening by the tab enables the jump buttons.
    m_packJumps[pack]->SetDisabled(true);
    rows->AddChild(m_packJumps[pack]);

    for (int32_t medal = 0; medal < Medals; ++medal)
    {
        auto* sprite =
            new CSprite(m_systems->m_pTextureManager->GetSpriteInfoPtr(Sheet, MedalSprites[medal].normal),
                        false, MedalX[medal], y);
        m_medalSprites[pack][medal] = sprite;
        m_countsLayer->AddChild(sprite);
        const CVec2 at(MedalX[medal] + sprite->GetHalfW() + CountOffset.x, y + CountOffset.y);
        m_counts[pack][medal] = new CTextObject(at, titleFont, "");
        m_counts[pack][medal]->SetXAlignment(SPRITE_ALIGN_LEFT);
        m_counts[pack][medal]->SetColour(colour, 0);
        m_countsLayer->AddChild(m_counts[pack][medal]);
    }
}

// The labels keep their old figures until the next Refresh.
void CStatsPanel::SetCategoryPercentages(const std::array<int32_t, Packs>& percentages)
{
    m_percentages = percentages;
}

std::string CStatsPanel::GetLabelText(int32_t pack) const
{
    const CLoc* loc = m_systems->m_pLoc;
    const std::string name = loc ? loc->GetText(PackNames[pack]) : std::string();
    return name + " (" + StringHelper::Format("%d", m_percentages[pack]) + "%)";
}

std::string CStatsPanel::GetCountText(int32_t pack, int32_t medal) const
{
    const SDifficultyCounters& counters = m_owner->GetDifficultyCounters(pack);
    switch (medal)
    {
    case BronzeMedal:
        return StringHelper::Format("%d", counters.bronze);
    case SilverMedal:
        return StringHelper::Format("%d", counters.silver);
    case GoldMedal:
        return StringHelper::Format("%d", counters.gold);
    // The impoppable column shows its medals out of the pack's maps, so 7 medals on 20 maps read
    // "7/20".
    default:
        return StringHelper::Format("%d/%d", counters.impoppable, counters.tracks);
    }
}

void CStatsPanel::Refresh(bool mastery)
{
    if (!m_root)
        return;
    for (int32_t pack = 0; pack < Packs; ++pack)
    {
        m_labels[pack]->SetText(GetLabelText(pack));
        for (int32_t medal = 0; medal < Medals; ++medal)
        {
            m_counts[pack][medal]->SetText(GetCountText(pack, medal));
            const char* sprite = mastery ? MedalSprites[medal].mastery : MedalSprites[medal].normal;
            m_medalSprites[pack][medal]->SetSpriteInfo(
                m_systems->m_pTextureManager->GetSpriteInfoPtr(Sheet, sprite), false);
        }
    }
}

void CStatsPanel::ProcessInput()
{
    ProcessButtons();
}

float CStatsPanel::GetRootX() const
{
    // The two easings mirror each other, so the drawer starts slowly and ends fast both ways.
    // Halfway through opening, 0.5 / (1 + 1.3333 * 0.5) gives 0.3 of the way out, x = -129.5
    // before centring. Halfway through closing, 0.5 / (1 - 0.5714 * 0.5) gives 0.7, so 0.3 of the
    // way back is done.
    const float eased = m_slide / (1.0f + (m_open ? OpeningEase : ClosingEase) * (1.0f - m_slide));
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Without insets the root moves out into the side margin: a width of 480 in a full width of
    // 568 gives -44.
    const float centring =
        screen.hasInsets ? 0.0f : static_cast<float>(screen.width - screen.fullWidth) / 2.0f;
    return SlideDistance * eased - SlideDistance + centring;
}

void CStatsPanel::Process(float deltaSeconds)
{
    if (!m_root)
        return;
    GameTime time;
    time.deltaSeconds = deltaSeconds;
    m_tab->Process(time);
    for (CSpriteButton* button : m_pageButtons)
        button->Process(time);
    for (CSpriteButton* button : m_packJumps)
        button->Process(time);
    m_slide = std::clamp(m_slide + (m_open ? SlidePerSecond : -SlidePerSecond) * deltaSeconds, 0.0f, 1.0f);
    m_root->SetX(GetRootX());
    // The page is fully opaque from half the slide on. The stored alpha starts at -1, which no
    // clamped value equals, so the first Process applies the fade even to a closed drawer; later
    // the tree is walked only on a change.
    const float alpha = std::clamp(2.0f * m_slide, 0.0f, 1.0f);
    if (alpha != m_pageAlpha)
    {
        m_pageAlpha = alpha;
        SetTreeAlpha(m_pageLayer, alpha);
    }
}

void CStatsPanel::Draw()
{
    if (m_root)
        m_root->Draw(true);
}

// Flips the flag only; Process then slides the drawer shut over the next frames.
void CStatsPanel::Close()
{
    m_open = false;
    SetPackJumpButtonsEnabled(false);
}

void CStatsPanel::SetPackJumpButtonsEnabled(bool enabled)
{
    for (CSpriteButton* button : m_packJumps)
        if (button)
            button->SetDisabled(!enabled);
}

// The background's bounds are relative to its position, so the result follows the drawer as it
// slides. It is also all 0 when the background layout could not be loaded.
std::array<float, 4> CStatsPanel::GetBounds() const
{
    if (!m_background)
        return {0.0f, 0.0f, 0.0f, 0.0f};
    const CVec3 at = m_background->GetAbsolutePosition();
    const float* bounds = m_background->GetBounds();
    return {at.x + bounds[0], at.y + bounds[1], at.x + bounds[2], at.y + bounds[3]};
}

bool CStatsPanel::IsCountsPageShown() const
{
    return m_countsLayer && m_countsLayer->IsVisible();
}

void CStatsPanel::TogglePage()
{
    const bool showCounts = !IsCountsPageShown();
    m_countsLayer->SetVisible(showCounts);
    m_medalsTitle->SetVisible(showCounts);
    m_completionTitle->SetVisible(!showCounts);
    // The pack labels sit outside the counts layer, so they have to be hidden one by one.
    for (CTextObject* label : m_labels)
        label->SetVisible(!showCounts);
}

void CStatsPanel::ResetInput()
{
    if (m_systems->m_pInput)
        m_systems->m_pInput->Reset();
}

// Buttons are told apart by pointer, not by name, because the five jump buttons share one name.
// The position in the array is the difficulty class: the third button asks the owner for class 2.
void CStatsPanel::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (button == m_tab)
    {
        m_open = !m_open;
        ResetInput();
        SetPackJumpButtonsEnabled(m_open);
        return;
    }
    if (std::find(m_pageButtons.begin(), m_pageButtons.end(), button) != m_pageButtons.end())
    {
        TogglePage();
        ResetInput();
        return;
    }
    const auto jump = std::find(m_packJumps.begin(), m_packJumps.end(), button);
    if (jump != m_packJumps.end() && m_open)
    {
        m_owner->JumpToDifficulty(static_cast<int32_t>(jump - m_packJumps.begin()));
        ResetInput();
    }
}
