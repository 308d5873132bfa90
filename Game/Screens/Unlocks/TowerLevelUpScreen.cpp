/*
 * Builds one scrolling page for each tower level-up in the packet and records each of them in the
 * profile as its page is made. Init prepares the title and the scroller first, since AddPage puts
 * its finished item into that scroller. A page shows either an upgrade, with its icon, name and
 * description, or a pro tower, with the tower's own name and description. m_Pages keeps the items
 * at hand so that Process can run their sparkles and Uninit can clean them up before the base
 * class takes the popup down.
 */
#include "Game/Screens/Unlocks/TowerLevelUpScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/Unlocks/TowerLevelUpScrollerItem.h"
#include "Game/Screens/Unlocks/UnlockPopupParts.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr uint32_t LevelUpTitle = 341;
constexpr float UpgradeFlareAlpha = 0.25f;
constexpr float PageGap = 10.0f;
} // namespace

CTowerLevelUpScreen::CTowerLevelUpScreen(CGameSystemPointers* pointers)
    : CBaseUnlockPopup(ScreenName, pointers)
{
}

CTowerLevelUpScreen::~CTowerLevelUpScreen() = default;

void CTowerLevelUpScreen::LoadAssets()
{
    CBaseUnlockPopup::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, UnlockPopupParts::Sheet);
    StartUsingAsset(CAssetBag::Texture, "InGame");
    // The upgrades' icons.
    StartUsingAsset(CAssetBag::Texture, "upgrade_icons");
    for (const char* font :
         {UnlockPopupParts::DescriptionFont, UnlockPopupParts::NameFont, UnlockPopupParts::TitleFont})
        StartUsingAsset(CAssetBag::Font, font);
}

void CTowerLevelUpScreen::Init(const IScreenData* data)
{
    CBaseUnlockPopup::Init(data);
    const auto* bundle = dynamic_cast<const STowerLevelUpBundleData*>(data);
    // A missing or foreign packet still opens the popup, with its title and an empty scroller.
    if (!bundle)
        SKY_LOG("The tower level-up popup was opened without its level-ups");
    if (m_pFontManager)
        m_pTitleFont = m_pFontManager->GetFont(UnlockPopupParts::TitleFont);
    m_TitleColour = UnlockPopupParts::TitleGreen;
    CreateTitleFromLoc(LevelUpTitle);
    // A single page leaves nothing to turn to, so it gets no arrows.
    if (bundle && bundle->LevelUps.size() > 1)
        CreatePageArrows();
    CDynamicScroller* scroller = CreatePageScroller();
    // Pages lie a full screen width plus the gap apart, 490 on a screen 480 wide, so a neighbour
    // stays outside the view while a page is centred.
    scroller->SetItemSpacing(CVec2(static_cast<float>(CScreenInfo::GetInstance()->width) + PageGap, 0.0f));
    if (bundle)
        for (const STowerLevelUpData& levelUp : bundle->LevelUps)
            AddPage(levelUp);
    // Set after the pages are added, so the popup starts at the first one.
    scroller->SetScrollPosition(0.0f);
}

void CTowerLevelUpScreen::AddPage(const STowerLevelUpData& levelUp)
{
    using namespace UnlockPopupParts;
    const uint64_t type = levelUp.TowerType;
    const bool pro = CTowerFactory::IsProVersion(type);
    const STowerUpgradeId upgrade{static_cast<uint32_t>(levelUp.Path), static_cast<uint32_t>(levelUp.Level)};
    if (CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr)
    {
        // Recorded when the page is built and not when it is looked at, so closing the popup early
        // loses no level-up. The profile is saved once for each page.
        profile->UnlockTowerLevelUp(type, upgrade.Path, upgrade.Level);
        SavePlayerProfileOf(m_pSystemPointers);
    }
    CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;

    auto* page = new CBasePositionableObject();
    page->SetXY(0.0f, PageY);
    AddToAnimationGroup(page, 1);
    const SFlareGroup flare = MakeFlareGroup(m_pTextureManager, m_pEventManager);
    // The flare is at full strength for a pro tower and at a quarter for an ordinary upgrade.
    flare.Flare->SetAlphaRecursive(pro ? 1.0f : UpgradeFlareAlpha, CColouredQuad::AllCorners);
    page->AddChild(flare.Group);

    // A pro tower is headed by the name of the tower it comes from. Its own name goes in the texts
    // below.
    auto* heading =
        new CTextObject(CVec2(0.0f, HeadingY), m_pFontManager ? m_pFontManager->GetFont(TitleFont) : nullptr,
                        towers ? towers->GetTowerNameCaps(pro ? CTowerFactory::GetNonProVersion(type) : type)
                               : std::string());
    heading->SetColour(NameBlue, 0);
    const float room = static_cast<float>(CScreenInfo::GetInstance()->width) * 0.5f;
    // Only shrinks, never enlarges: on a screen 480 wide the room is 240, so a heading 300 wide is
    // scaled by 0.8 and one 200 wide stays as it is.
    if (heading->GetScaledW() > room)
        heading->SetUniformScale(room / heading->GetScaledW(), false);
    page->AddChild(heading);

    // The upgrade's icon pulses over the avatar.
    flare.Group->AddChild(MakeTowerAvatar(m_pTextureManager, type));
    // Null for a pro tower, without the factory, or when the factory gives no icon. The page then
    // has no icon sprite, and the scroller item is given null.
    const SSpriteInfo* frame = pro || !towers ? nullptr : towers->GetUpgradeIcon(type, upgrade);
    CSprite* icon = frame ? new CSprite(const_cast<SSpriteInfo*>(frame), false,
                                        CTowerLevelUpScrollerItem::IconX, CTowerLevelUpScrollerItem::IconY)
                          : nullptr;
    if (icon)
        flare.Group->AddChild(icon);

    std::string name;
    std::string description;
    if (towers)
    {
        name = pro ? towers->GetTowerName(type) : towers->GetUpgradeName(type, upgrade);
        description = pro ? towers->GetTowerDescription(type) : towers->GetUpgradeDescription(type, upgrade);
    }
    AddTowerTexts(page, m_pFontManager, name, description);
    if (m_pInput)
        m_pInput->Reset();
    auto* item =
        new CTowerLevelUpScrollerItem(page, flare.Group, icon, pro, m_pTransitions, m_pTextureManager);
    GetPageScroller()->AddItem(item);
    // A second reference for this class's own loops; the scroller holds the item as well.
    m_Pages.push_back(item);
}

void CTowerLevelUpScreen::Process(const GameTime& time)
{
    CBaseUnlockPopup::Process(time);
    for (CTowerLevelUpScrollerItem* page : m_Pages)
        page->ProcessSparkles(time);
}

void CTowerLevelUpScreen::SetPopupState(int32_t state)
{
    // Taken before the base call, so the tests below see real changes of state: setting the same
    // state twice neither resumes the game again nor repeats the sound.
    const int32_t previous = GetPopupState();
    CBaseUnlockPopup::SetPopupState(state);
    if (state == POPUP_CLOSED && previous != POPUP_CLOSED)
        ResumeGameAfterPopup(m_pSystemPointers);
    if (state != POPUP_OPENING || previous == POPUP_OPENING)
        return;
    // Tied to the popup's opening and not to a page, so several level-ups share one sound and one
    // wave of the title.
    C_GameSFXManager::GetInstance()->PlayCue(SoundCue::TOWER_LEVEL_UP);
    if (m_pTitle)
        m_pTitle->PlayWave();
}

void CTowerLevelUpScreen::Uninit()
{
    // The items are cleaned up while they and the popup's shared objects still exist, so this has
    // to come before the base Uninit. Clearing the list then leaves Process no page to touch.
    for (CTowerLevelUpScrollerItem* page : m_Pages)
        page->CleanUp();
    m_Pages.clear();
    CBaseUnlockPopup::Uninit();
}
