/*
 * Shows an odyssey in two layers: a path layer that scrolls sideways, with the sea and the path
 * display, and a fixed overlay with texts, icons and rewards. The constructor builds the parts
 * that suit the odyssey's status, and Refresh then fills them from its data. ShowPath and HidePath
 * start transitions whose values Process copies into the icon scales until m_AnimationState
 * returns to 0, and dragging waits until then. ProcessInput shares touches between the path
 * display and ScrollBy, which keeps the layer within its limits.
 */
#include "Game/Objects/UI/OdysseyInfoPanel.h"

#include "BaseApplication/BasePointers.h"
#include "BaseApplication/Input.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Objects/UI/OdysseyPathDisplay.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>

namespace
{
// Text ids that the Text method looks up through CLoc.
enum eInfoPanelText : uint32_t
{
    TimeLeftText = 302,
    SubtitleText = 304,
    LivesText = 305,
    MapsToPlayText = 306,
    MapOfText = 307,
    PathCompleteText = 308,
    OpenChestText = 309,
    RewardClaimedText = 310,
};
constexpr const char* PanelSheet = "odyssey_assets";
constexpr const char* LivesSprite = "odyssey_lives";
constexpr float IconPopSeconds = 0.15f;
constexpr float IconPopStagger = 0.1f;
constexpr float NoteFadeSeconds = 0.5f;
constexpr float NoteDelaySeconds = 1.0f;
constexpr float RewardGroupStep = 80.0f;
constexpr float RewardGroupY = 46.0f;
constexpr float RewardCaptionY = 10.0f;
constexpr float RewardCaptionScale = 0.6f;
constexpr float TimeLeftScale = 0.7f;
constexpr float FirstScrollX = -100.0f;
constexpr float DragMargin = 150.0f;

int32_t ScreenW()
{
    return CScreenInfo::GetInstance()->width;
}

int32_t ScreenH()
{
    return CScreenInfo::GetInstance()->height;
}

// The full screen is wider than the layout area.
bool IsWideDisplay()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    return screen.fullWidth > screen.width;
}
} // namespace

COdysseyInfoPanel::COdysseyInfoPanel(CGameSystemPointers* game, IBasePointers* systems,
                                     const std::shared_ptr<CFont>& fontA, const std::shared_ptr<CFont>& fontB,
                                     bool animateCurrent)
    : m_pGame(game), m_pSystems(systems), m_pOdyssey(game ? game->m_pOdysseyManager : nullptr),
      m_pTransitions(systems ? systems->m_pTransitions : nullptr), m_pFontA(fontA), m_pFontB(fontB),
      m_bAnimateCurrent(animateCurrent)
{
    const int32_t w = ScreenW();
    const int32_t h = ScreenH();
    m_pPathLayer = new CBasePositionableObject();
    AddChild(m_pPathLayer);
    // The overlay is not added to the panel's tree, so Process, DrawOverlay and the destructor
    // each handle it by hand. Its origin is the screen's centre, which is why the parts on it use
    // offsets of half the screen size.
    m_pOverlay = std::make_unique<CBasePositionableObject>();
    m_pOverlay->SetXY(static_cast<float>(w / 2), static_cast<float>(h / 2));

    m_pSea = MakeCompound("odyssey_sea.json", m_pPathLayer, 0.0f, 0.0f, true);
    if (m_pSea)
    {
        m_pSea->CalculateBounds(false);
        // The fraction is cut towards zero: a height of 320 gives -41.6 and so a y of -41.
        m_pSea->SetXY(190.0f, std::trunc(static_cast<float>(h) * -0.13f));
    }
    MakeCompound("odyssey_header.json", m_pOverlay.get(), 0.0f, static_cast<float>(-(h / 2)), true);
    m_pSundial = MakeCompound("odyssey_sundail.json", m_pOverlay.get(), static_cast<float>(w / 2 - 50),
                              static_cast<float>(20 - h / 2), true);
    if (m_pSundial)
    {
        m_pSundial->CalculateBounds(false);
        // The mirrored copy is a child of the sundial, one sundial width to the right, so moving
        // the sundial in ScreenSizeChanged moves both.
        CCompoundSprite* copy = MakeCompound("odyssey_sundail.json", m_pSundial, m_pSundial->GetScaledW(), 0.0f, false);
        if (copy)
            copy->SetScale(-1.0f, 1.0f);
    }
    // The same height as TextY but cut to whole points, so that border and texts stay together: a
    // height of 320 gives 96, or 88 on a wide display. Change both together.
    const float borderY = std::trunc(static_cast<float>(h) * 0.3f) - (IsWideDisplay() ? 8.0f : 0.0f);
    m_pBorder = MakeCompound("odyssey_border.json", m_pOverlay.get(), 0.0f, borderY, true);
    // The row hangs on the border, or on the overlay when the border's layout is missing, so
    // BuildRewardIcons has a parent for its groups either way.
    m_pRewardsRow = new CBasePositionableObject();
    m_pRewardsRow->SetXY(0.0f, -2.0f);
    (m_pBorder ? static_cast<CBasePositionableObject*>(m_pBorder) : m_pOverlay.get())->AddChild(m_pRewardsRow);
    MakeCompound("odyssey_ship_icon.json", m_pOverlay.get(), static_cast<float>(100 - w / 2),
                 std::trunc(static_cast<float>(h) * 0.4f), true);
    RebuildChestIcon();
    // RebuildChestIcon leaves the icon at scale 0 for ShowPath to pop up; a new panel shows it at
    // full size at once.
    if (m_pChestIcon)
        m_pChestIcon->SetScale(1.0f, 1.0f);

    // Refresh must come last: it writes to m_pTitle without a test and takes the scroll width from
    // the path display.
    ClearDynamicParts();
    BuildTexts();
    RebuildPathDisplay();
    Refresh();
}

COdysseyInfoPanel::~COdysseyInfoPanel()
{
    // Transitions belong to the shared manager and not to the tree, so destroying the parts would
    // leave them behind.
    DeleteRewardTransitions();
    if (m_pTransitions)
    {
        m_pTransitions->DeleteTransition(m_ChestTransition);
        m_pTransitions->DeleteTransition(m_NoteTransition);
    }
    m_pOverlay->DestroyChildren();
    DestroyChildren();
}

std::string COdysseyInfoPanel::Text(uint32_t id) const
{
    const CLoc* loc = m_pGame ? m_pGame->m_pLoc : nullptr;
    return loc ? loc->GetText(id) : std::string();
}

float COdysseyInfoPanel::TextY() const
{
    return static_cast<float>(ScreenH()) * 0.3f - (IsWideDisplay() ? 8.0f : 0.0f);
}

// Loads a layout and hands the new sprite to the parent. Without a texture manager or the layout
// it logs and returns null, so callers must test the result before use. With loopRecursive false
// no animation is started here.
CCompoundSprite* COdysseyInfoPanel::MakeCompound(const char* file, CBasePositionableObject* parent, float x, float y,
                                                 bool loopRecursive)
{
    CTextureManager* textures = m_pGame ? m_pGame->m_pTextureManager : nullptr;
    SCompoundSprite* layout = textures ? textures->LoadCompound(COdysseyManager::LayoutFolder, file, false) : nullptr;
    if (!layout)
    {
        SKY_LOG("Odyssey panel: no layout %s", file);
        return nullptr;
    }
    auto* sprite = new CCompoundSprite(CVec2(x, y), layout, m_pSystems ? m_pSystems->m_pEventManager : nullptr);
    if (loopRecursive && sprite->GetAnimation())
        sprite->GetAnimation()->PlayLooping(true);
    parent->AddChild(sprite);
    return sprite;
}

void COdysseyInfoPanel::RebuildChestIcon()
{
    if (m_pChestIcon)
    {
        // Taken out of the overlay before the delete, so that the overlay does not keep a pointer
        // to a deleted child.
        m_pOverlay->RemoveChild(m_pChestIcon);
        delete m_pChestIcon;
        m_pChestIcon = nullptr;
    }
    // Without a chosen path the index is -1, which the clamp turns into 0, so the first badge is
    // shown.
    const int32_t path = m_pOdyssey ? std::clamp(m_pOdyssey->PathIndex, 0, COdysseyManager::PathCount - 1) : 0;
    m_pChestIcon = MakeCompound(COdysseyManager::OdysseyPathBadgeLayouts[path], m_pOverlay.get(),
                                static_cast<float>(ScreenW() / 2 - 100),
                                std::trunc(static_cast<float>(ScreenH()) * 0.4f), false);
    if (m_pChestIcon)
        m_pChestIcon->SetScale(0.0f, 0.0f);
}

void COdysseyInfoPanel::ClearDynamicParts()
{
    // These are the parts BuildTexts makes. The pointers are set to null afterwards because other
    // methods take null to mean that the part does not exist for the current status.
    for (CBasePositionableObject* part :
         {static_cast<CBasePositionableObject*>(m_pTitle), static_cast<CBasePositionableObject*>(m_pStatusLine),
          static_cast<CBasePositionableObject*>(m_pSubtitle), static_cast<CBasePositionableObject*>(m_pLivesText),
          static_cast<CBasePositionableObject*>(m_pTimeLeftText), static_cast<CBasePositionableObject*>(m_pNote),
          static_cast<CBasePositionableObject*>(m_pLivesIcons[0]),
          static_cast<CBasePositionableObject*>(m_pLivesIcons[1])})
        if (part)
        {
            m_pOverlay->RemoveChild(part);
            delete part;
        }
    m_pTitle = m_pStatusLine = m_pSubtitle = m_pLivesText = m_pTimeLeftText = m_pNote = nullptr;
    m_pLivesIcons[0] = m_pLivesIcons[1] = nullptr;
}

CTextObject* COdysseyInfoPanel::MakeText(const std::shared_ptr<CFont>& font, float x, float y)
{
    auto* text = new CTextObject(CVec2(x, y), font, "");
    m_pOverlay->AddChild(text);
    return text;
}

void COdysseyInfoPanel::BuildTexts()
{
    const int32_t status = m_pOdyssey ? m_pOdyssey->Status : OdysseyNotStarted;
    const float w = static_cast<float>(ScreenW());
    const float t = TextY();
    const float top = static_cast<float>(-(ScreenH() / 2));
    m_pTitle = MakeText(m_pFontA, 0.0f, t);
    // The status chooses one of two sets of texts. Before completion there are a subtitle and
    // lives but no note; from completion on there is a note, and the subtitle and lives pointers
    // stay null, which Refresh and ShowNote test for.
    if (status < OdysseyPathComplete)
    {
        m_pStatusLine = MakeText(m_pFontB, 0.0f, t - 20.0f);
        m_pSubtitle = MakeText(m_pFontB, 0.0f, t + 20.0f);
        m_pSubtitle->SetVisible(false);
        m_pLivesText = MakeText(m_pFontB, 0.0f, 36.0f + top);
        CTextureManager* textures = m_pGame ? m_pGame->m_pTextureManager : nullptr;
        for (int32_t i = 0; i < 2; ++i)
        {
            // The 90 point offsets are only a start: Refresh moves the icons to fit the width of
            // the lives text.
            m_pLivesIcons[i] = new CSprite(textures ? textures->GetSpriteInfoPtr(PanelSheet, LivesSprite) : nullptr,
                                           false, i == 0 ? -90.0f : 90.0f, 36.0f + top);
            m_pOverlay->AddChild(m_pLivesIcons[i]);
        }
    }
    else
    {
        m_pStatusLine = MakeText(m_pFontA, 0.0f, t + 20.0f);
        m_pStatusLine->SetText(Text(PathCompleteText));
        m_pNote = MakeText(m_pFontA, 0.0f, t - 40.0f);
        m_pNote->SetWrapWidth(false, w - 140.0f);
        m_pNote->SetVisible(false);
        // After the award the note contains the remaining time, so it starts empty and
        // UpdateTimeTexts writes it. Before that it is the fixed text about opening the chest.
        m_bRewardsGrantedNote = status == OdysseyRewardsAwarded;
        m_pNote->SetText(m_bRewardsGrantedNote ? std::string() : Text(OpenChestText));
    }
    m_pTimeLeftText = MakeText(m_pFontB, w / 2.0f - 10.0f, 20.0f - static_cast<float>(ScreenH() / 2));
    m_pTimeLeftText->SetAlignment(SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE);
    m_pTimeLeftText->SetScale(TimeLeftScale, TimeLeftScale);
}

void COdysseyInfoPanel::RebuildPathDisplay()
{
    if (m_pPathDisplay)
    {
        m_pPathLayer->RemoveChild(m_pPathDisplay);
        delete m_pPathDisplay;
        m_pPathDisplay = nullptr;
    }
    const int32_t path = m_pOdyssey ? m_pOdyssey->PathIndex : 0;
    // An index of -1 also lands here; the clamp below then picks path 0.
    if (path < 0 || path >= COdysseyManager::PathCount)
    {
        SKY_LOG("Odyssey panel: path %d is not one of the three; path 0 is shown", path);
    }
    m_pPathDisplay = new COdysseyPathDisplay(m_pGame, m_pSystems, std::clamp(path, 0, COdysseyManager::PathCount - 1),
                                             m_pFontB);
    const int32_t width = m_pPathDisplay->GetDisplayWidth();
    m_pPathDisplay->SetXY(static_cast<float>(width / 2), -20.0f);
    m_pPathLayer->AddChild(m_pPathDisplay);
}

float COdysseyInfoPanel::InitialScrollX() const
{
    const int32_t path = m_pOdyssey ? m_pOdyssey->PathIndex : -1;
    const int32_t status = m_pOdyssey ? m_pOdyssey->Status : OdysseyNotStarted;
    // A finished path starts at its far end; Refresh calls ScrollBy afterwards to bring this value
    // within the limits.
    if (status >= OdysseyPathComplete)
        return static_cast<float>(-m_DisplayWidth);
    float x = FirstScrollX;
    const int32_t progress = path >= 0 && path < COdysseyManager::PathCount ? m_pOdyssey->Progress[path] : 0;
    // Progress counts from 1: at 1 or less the layer stays at the first position, and at 3 it
    // moves two item steps to the left.
    if (path != -1 && progress > 1)
        x -= ItemStep * static_cast<float>(progress - 1);
    return x;
}

void COdysseyInfoPanel::Refresh()
{
    const int32_t path = m_pOdyssey ? m_pOdyssey->PathIndex : -1;
    const int32_t status = m_pOdyssey ? m_pOdyssey->Status : OdysseyNotStarted;
    // True when a path is chosen and the status has not gone beyond completion.
    const bool valid = path != -1 && status <= OdysseyPathComplete;
    const SOdysseyPath* chosen = m_pOdyssey ? m_pOdyssey->ChosenPath() : nullptr;
    const int32_t maps = chosen ? static_cast<int32_t>(chosen->Maps.size()) : 0;
    const int32_t progress = m_pOdyssey ? m_pOdyssey->ChosenProgress() : 0;
    if (valid && status != OdysseyPathComplete && m_pSubtitle)
    {
        m_pSubtitle->SetText(Text(SubtitleText));
        m_pSubtitle->SetVisible(true);
    }
    const CLoc* loc = m_pGame ? m_pGame->m_pLoc : nullptr;
    // The text keys count from 1: path 0 reads LOC_ODYSSEY_PATH_1, and no path (-1) reads
    // LOC_ODYSSEY_PATH_0.
    m_pTitle->SetText(loc ? loc->GetText(StringHelper::Format("LOC_ODYSSEY_PATH_%d", path + 1)) : std::string());
    if (status <= OdysseyInProgress && m_pLivesText)
    {
        m_pLivesText->SetVisible(valid);
        for (CSprite* icon : m_pLivesIcons)
            icon->SetVisible(valid);
        // Without an odyssey the status is OdysseyNotStarted and the path -1, so this block, which
        // reads m_pOdyssey without a test, is not entered.
        if (status == OdysseyInProgress || path != -1)
        {
            m_pLivesText->SetText(StringHelper::FormatDataPattern(Text(LivesText), m_pOdyssey->Health));
            // The vertices are refreshed before the width is read, so that the icons fit the new
            // text. A width of 61 gives a half of 30 and icons at -50 and 50.
            m_pLivesText->RefreshVertices();
            const float half = std::trunc(m_pLivesText->GetScaledW() * 0.5f);
            m_pLivesIcons[0]->SetX(-half - 20.0f);
            m_pLivesIcons[1]->SetX(half + 20.0f);
            // Before the start the line gives the number of maps; afterwards it gives the current
            // map and that number.
            m_pStatusLine->SetText(status <= OdysseyNotStarted
                                       ? StringHelper::FormatDataPattern(Text(MapsToPlayText), maps)
                                       : StringHelper::FormatDataPattern(Text(MapOfText), progress, maps));
        }
    }
    if (path != -1 && m_pPathDisplay)
        m_pPathDisplay->SetCurrentMap(progress, m_bAnimateCurrent);
    // Must be set before InitialScrollX and ScrollBy, which both read it.
    m_DisplayWidth = m_pPathDisplay ? m_pPathDisplay->GetDisplayWidth() : 0;
    m_pPathLayer->SetXY(InitialScrollX(), 0.0f);
    // A step of zero applies the limits to the start position. With dragging on and a width of
    // 900, -900 becomes -750 and -100 becomes -150.
    ScrollBy(0.0f);
    BuildRewardIcons();
}

void COdysseyInfoPanel::ScrollBy(float dx)
{
    const float upper = m_bDragEnabled ? -DragMargin : 0.0f;
    const float lower = (m_bDragEnabled ? DragMargin : 0.0f) - static_cast<float>(m_DisplayWidth);
    // The lower limit is applied last and wins where the two cross: with dragging on and a width
    // of 200 they are -150 and -50, and x becomes -50.
    const float x = std::max(std::min(m_pPathLayer->GetX() + dx, upper), lower);
    // The flag is only ever set here, so scrolling back does not clear it.
    if (x < ScrolledBelow)
        m_bScrolled = true;
    m_pPathLayer->SetX(x);
}

void COdysseyInfoPanel::DeleteRewardTransitions()
{
    if (m_pTransitions)
        for (TRANS_ID id : m_RewardTransitions)
            m_pTransitions->DeleteTransition(id);
    // The ids are dropped together with their transitions, so that no later call uses an id that
    // was already deleted.
    m_RewardTransitions.clear();
}

void COdysseyInfoPanel::BuildRewardIcons()
{
    for (CBasePositionableObject* group : m_RewardGroups)
    {
        m_pRewardsRow->RemoveChild(group);
        // The group is deleted directly and not through the tree, so its icon and caption have to
        // be destroyed first.
        group->DestroyChildren();
        delete group;
    }
    m_RewardGroups.clear();
    if (m_bRewardIconsHidden || !m_pOdyssey)
        return;
    const std::vector<std::string> icons = m_pOdyssey->GetRewardIconList();
    // The list alternates layout file and caption, two entries to a reward; an odd last entry is
    // left out.
    const auto pairs = static_cast<int32_t>(icons.size() / 2);
    // Centres the row around 0: three rewards stand at -80, 0 and 80.
    float x = -40.0f * static_cast<float>(pairs) + 40.0f;
    for (int32_t i = 0; i < pairs; ++i, x += RewardGroupStep)
    {
        auto* group = new CBasePositionableObject();
        group->SetXY(x, RewardGroupY);
        m_pRewardsRow->AddChild(group);
        if (CCompoundSprite* icon = MakeCompound(icons[static_cast<size_t>(2 * i)].c_str(), group, 0.0f, 0.0f, false))
            if (CAnimationSystem* animation = icon->GetAnimation())
                animation->PlayLooping(false);
        auto* caption = new CTextObject(CVec2(0.0f, RewardCaptionY), m_pFontA, icons[static_cast<size_t>(2 * i + 1)]);
        caption->SetScale(RewardCaptionScale, RewardCaptionScale);
        group->AddChild(caption);
        // Groups start at scale 0 and stay unseen until ShowPath starts their transitions.
        group->SetScale(0.0f, 0.0f);
        m_RewardGroups.push_back(group);
    }
}

void COdysseyInfoPanel::StartIconTransitions(int32_t state, float from, float to, TRANSITION_TYPE easing)
{
    m_AnimationState = state;
    DeleteRewardTransitions();
    // The icons follow one another: with three groups the delays are 0, 0.1 and 0.2 seconds, and
    // the chest comes last at 0.3.
    float delay = 0.0f;
    for (CBasePositionableObject* group : m_RewardGroups)
    {
        // The start scale is set now, so that a group does not keep its old size until Process
        // next runs.
        group->SetScale(from, from);
        if (!m_pTransitions)
            continue;
        const TRANS_ID id = m_pTransitions->AddTransition(easing, 0, true, from, to, IconPopSeconds);
        m_pTransitions->SetDelay(id, TRANSITION_DELAY_TIMED, delay);
        m_RewardTransitions.push_back(id);
        delay += IconPopStagger;
    }
    if (m_pTransitions)
    {
        m_pTransitions->DeleteTransition(m_ChestTransition);
        m_ChestTransition = m_pTransitions->AddTransition(easing, 0, true, from, to, IconPopSeconds);
        m_pTransitions->SetDelay(m_ChestTransition, TRANSITION_DELAY_TIMED, delay);
    }
    if (m_pChestIcon)
        m_pChestIcon->SetScale(from, from);
}

void COdysseyInfoPanel::ShowPath()
{
    // The icon is rebuilt first because the chosen path may have changed, and the transition
    // started next must scale the new one.
    RebuildChestIcon();
    StartIconTransitions(1, 0.0f, 1.0f, TRANSITION_BACK_OUT);
    if (m_pPathDisplay)
        m_pPathDisplay->ShowItems();
}

void COdysseyInfoPanel::HidePath()
{
    // The sign records the direction, but Process, IsBusy and ProcessInput only ask whether the
    // state is 0.
    StartIconTransitions(-1, 1.0f, 0.0f, TRANSITION_BACK_IN);
    if (m_pPathDisplay)
        m_pPathDisplay->HideItems();
}

bool COdysseyInfoPanel::IsBusy() const
{
    return m_AnimationState != 0 || (m_pPathDisplay && m_pPathDisplay->IsAnimatingItems());
}

void COdysseyInfoPanel::FocusChest(bool immediate)
{
    if (m_pPathDisplay)
        m_pPathDisplay->FocusChest(immediate);
}

bool COdysseyInfoPanel::IsChestBusy() const
{
    return m_pPathDisplay && m_pPathDisplay->IsChestBusy();
}

void COdysseyInfoPanel::ShowNote(bool delayed)
{
    // The id is kept after the fade has ended, so further calls return here and the note does not
    // fade in again.
    if (m_NoteTransition != InvalidTransition || !m_pNote || !m_pTransitions)
        return;
    m_NoteTransition = m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, NoteFadeSeconds);
    if (delayed)
        m_pTransitions->SetDelay(m_NoteTransition, TRANSITION_DELAY_TIMED, NoteDelaySeconds);
    // Alpha goes to 0 before the note becomes visible, so that it is not drawn at full strength
    // before the fade.
    m_pNote->SetAlpha(0.0f);
    m_pNote->SetVisible(true);
}

void COdysseyInfoPanel::LockPathLayer()
{
    m_pPathLayer->SetY(-50.0f);
    // This also changes the limits in ScrollBy: without the margins x may run from minus the
    // display width to 0.
    m_bDragEnabled = false;
}

void COdysseyInfoPanel::Process(const GameTime& time)
{
    // Groups and transitions are paired by index, so the two lists must be equally long. Two empty
    // lists also pass, and then only the chest is animated.
    if (m_AnimationState != 0 && m_pTransitions && m_RewardTransitions.size() == m_RewardGroups.size())
    {
        bool allEnded = true;
        for (size_t i = 0; i < m_RewardGroups.size(); ++i)
        {
            const float v = m_pTransitions->GetValue(m_RewardTransitions[i]);
            m_RewardGroups[i]->SetScale(v, v);
            allEnded = allEnded && m_pTransitions->IsEnded(m_RewardTransitions[i]);
        }
        if (!m_pTransitions->IsEnded(m_ChestTransition))
        {
            if (m_pChestIcon)
                m_pChestIcon->SetScale(m_pTransitions->GetValue(m_ChestTransition),
                                       m_pTransitions->GetValue(m_ChestTransition));
        }
        else if (allEnded)
        {
            // The value is written once more after the end, so that the icon rests on the final
            // scale and not on the last one in between. The state returns to 0 only when the chest
            // and all groups have ended.
            if (m_pChestIcon)
                m_pChestIcon->SetScale(m_pTransitions->GetValue(m_ChestTransition),
                                       m_pTransitions->GetValue(m_ChestTransition));
            m_AnimationState = 0;
        }
    }
    if (m_NoteTransition != InvalidTransition && m_pNote && m_pTransitions &&
        !m_pTransitions->IsEnded(m_NoteTransition))
        m_pNote->SetAlpha(m_pTransitions->GetValue(m_NoteTransition));
    if (m_pSea)
        m_pSea->Process(time);
    m_pOverlay->ProcessRecursive(time);
    if (m_pPathDisplay)
        m_pPathDisplay->Process(time);
    UpdateTimeTexts();
}

void COdysseyInfoPanel::SetTimeText(CTextObject* text, const std::string& value)
{
    // Process comes here on each call, so an unchanged text is left alone to save a new layout;
    // m_TimeTextLayouts counts the changes that were made.
    if (!text || text->GetText() == value)
        return;
    text->SetText(value);
    ++m_TimeTextLayouts;
}

void COdysseyInfoPanel::UpdateTimeTexts()
{
    if (!m_pOdyssey)
        return;
    const std::string left = m_pOdyssey->GetTimeLeftText();
    // The localised text is itself the format pattern and receives the remaining time as its
    // argument.
    SetTimeText(m_pTimeLeftText, StringHelper::Format(Text(TimeLeftText), left.c_str()));
    if (m_bRewardsGrantedNote && m_pNote)
    {
        // Wider than the wrap set in BuildTexts: on a screen 480 wide, 460 instead of 340.
        m_pNote->SetWrapWidth(false, static_cast<float>(ScreenW()) - 20.0f);
        SetTimeText(m_pNote, StringHelper::Format(Text(RewardClaimedText), left.c_str()));
    }
}

void COdysseyInfoPanel::ProcessInput(const GameTime& time)
{
    if (!m_pPathDisplay)
        return;
    CInput* input = m_pSystems ? m_pSystems->m_pInput : nullptr;
    // While the layer cannot be dragged, the path display gets the input without the tap test
    // below.
    if (!input || !m_bDragEnabled || m_AnimationState != 0 || m_pPathDisplay->IsAnimatingItems())
    {
        m_pPathDisplay->ProcessScrollerInput(time);
        return;
    }
    const bool down = input->TouchHasFlags(0, TOUCH_DOWN);
    const bool ended = input->TouchHasFlags(0, TOUCH_ENDED);
    const CVec2 start = ToVec2(input->GetTouchPosition(0, TOUCH_SAMPLE_BEGAN));
    // A held touch is measured at its current position, a released one where it ended.
    const CVec2 at = ToVec2(input->GetTouchPosition(0, down ? TOUCH_SAMPLE_CURRENT : TOUCH_SAMPLE_ENDED));
    const CVec2 moved = at - start;
    // Squares are compared to avoid a square root: a move of 3 by 4 counts as 25 against
    // TapDistance squared.
    const bool tap = (down || ended) && moved.x * moved.x + moved.y * moved.y < TapDistance * TapDistance;
    // The path display gets touches that are still short enough for a tap, and frames without a
    // touch. A longer move belongs to the layer, so a drag does not also act on the items.
    if (tap || (!down && !ended))
        m_pPathDisplay->ProcessScrollerInput(time);
    if (down)
    {
        m_bReleaseHandled = false;
        // In a touch's first frame m_LastTouch still holds the previous touch. Going from an old x
        // of 300 to a new one of 100 would make the layer jump by -200.
        if (!input->TouchHasFlags(0, TOUCH_BEGAN))
            ScrollBy(at.x - m_LastTouch.x);
        m_LastTouch = at;
    }
    if (ended && !m_bReleaseHandled)
    {
        // One release is handled once, until the next touch down clears the flag. The reset comes
        // after the path display has had its input, so a tap is passed on first.
        m_bReleaseHandled = true;
        input->Reset();
    }
}

void COdysseyInfoPanel::DrawOverlay()
{
    m_pOverlay->Draw(true);
}

void COdysseyInfoPanel::ScreenSizeChanged()
{
    const int32_t w = ScreenW();
    const int32_t h = ScreenH();
    // These positions repeat the formulas of the constructor and BuildTexts and must change with
    // them. The sundial uses whole numbers, the text does not: a width of 481 gives 190 and 230.5.
    if (m_pSundial)
        m_pSundial->SetXY(static_cast<float>(w / 2 - 50), static_cast<float>(20 - h / 2));
    if (m_pTimeLeftText)
        m_pTimeLeftText->SetXY(static_cast<float>(w) / 2.0f - 10.0f, static_cast<float>(20 - h / 2));
}
