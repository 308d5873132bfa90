/*
 * Builds the unlock announcement in Init, records it in the profile, and ties sound, title wave
 * and sparkles to the popup's state changes. Init reads the tower type and level from the screen
 * data, hangs the flare, rank line and texts under one content object, and calls RecordUnlock
 * last. The level chooses both the wording and the profile entry. SetPopupState then starts the
 * effects on opening and resumes the game on closing.
 */
#include "Game/Screens/Unlocks/TowerUnlockScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/Unlocks/UnlockPopupParts.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace
{
// Text ids for the localisation lookup. The level-4 description is one shared text, used instead
// of the tower's own.
enum eUnlockText : uint32_t
{
    UnlockTitle = 342,
    Level4Description = 345,
    RankLine = 416,
};
const CSparkleLayer::SSettings FlareSparkles{3, 0.8f, 0.3f, 75.0f, 20.0f};
} // namespace

CTowerUnlockScreen::CTowerUnlockScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CTowerUnlockScreen::~CTowerUnlockScreen() = default;

void CTowerUnlockScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, UnlockPopupParts::Sheet);
    StartUsingAsset(CAssetBag::Texture, "InGame");
    for (const char* font :
         {UnlockPopupParts::TitleFont, UnlockPopupParts::NameFont, UnlockPopupParts::DescriptionFont})
        StartUsingAsset(CAssetBag::Font, font);
}

void CTowerUnlockScreen::Init(const IScreenData* data)
{
    using namespace UnlockPopupParts;
    CPopupScreenBase::Init(data);
    int32_t level = 0;
    // With other data, or none, the popup is still built: the level stays 0, so the texts follow
    // the ordinary tower path.
    if (const auto* unlock = dynamic_cast<const STowerUnlockScreenData*>(data))
    {
        m_uTowerType = unlock->TowerType;
        level = unlock->Level;
    }
    else
        SKY_LOG("The tower unlock popup was opened without its tower");
    m_bProcessLayers = true;
    m_bCloseOnTouch = true;
    // Font and colour are set before the title is created, so that they are in place when it is
    // built.
    if (m_pFontManager)
        m_pTitleFont = m_pFontManager->GetFont(TitleFont);
    m_TitleColour = TitleGreen;
    CreateTitleFromLoc(UnlockTitle);
    CreateCloseButton("");

    m_pContent = new CBasePositionableObject();
    m_pContent->SetXY(0.0f, PageY);
    AddObject(m_pContent, nullptr, true, 1);
    // The flare is already a child of its group, so the sparkles and then the avatar follow it in
    // child order.
    const SFlareGroup flare = MakeFlareGroup(m_pTextureManager, m_pEventManager);
    m_pContent->AddChild(flare.Group);

    auto* rankLine = new CBasePositionableObject();
    rankLine->SetXY(0.0f, HeadingY);
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // The profile's rank fills the placeholder of the localised line; without a profile it shows
    // 0.
    m_pRankText = new CTextObject(CVec2(), m_pFontManager ? m_pFontManager->GetFont(TitleFont) : nullptr,
                                  StringHelper::Format(m_pLoc ? m_pLoc->GetText(RankLine) : std::string(),
                                                       profile ? profile->Rank : 0));
    m_pRankText->SetColour(NameBlue, 0);
    rankLine->AddChild(m_pRankText);
    m_pContent->AddChild(rankLine);

    m_pSparkles = MakeSparkles(m_pTextureManager, FlareSparkles);
    if (m_pSparkles)
        flare.Group->AddChild(m_pSparkles);
    flare.Group->AddChild(MakeTowerAvatar(m_pTextureManager, m_uTowerType));

    CTowerFactory* towers = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    // Level 3 means the level-4 upgrades: the name is left empty and the shared description is
    // used. Another level, such as 0, takes name and description from the tower factory, or leaves
    // both empty when there is no factory.
    const bool level4 = level == Level4Upgrades;
    const std::string name = level4 || !towers ? std::string() : towers->GetTowerName(m_uTowerType);
    std::string description;
    if (level4)
        description = m_pLoc ? m_pLoc->GetText(Level4Description) : std::string();
    else if (towers)
        description = towers->GetTowerDescription(m_uTowerType);
    const STowerTexts texts = AddTowerTexts(m_pContent, m_pFontManager, name, description);
    m_pNameText = texts.Name;
    m_pDescriptionText = texts.Description;

    RecordUnlock(level);
    if (m_pInput)
        m_pInput->Reset();
}

// The choice must match the one Init makes for the texts, or the profile would record something
// other than what was announced. The profile is changed before it is saved, so the save includes
// the unlock.
void CTowerUnlockScreen::RecordUnlock(int32_t level)
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    if (level == Level4Upgrades)
        profile->UnlockLevel4Upgrade(m_uTowerType);
    else
        profile->UnlockTower(m_uTowerType);
    SavePlayerProfileOf(m_pSystemPointers);
}

void CTowerUnlockScreen::SetPopupState(int32_t state)
{
    // Read before the base call, which changes the state. Comparing old and new makes each
    // reaction follow a real change: setting POPUP_CLOSED twice resumes the game once, and a
    // repeated POPUP_OPENING does not replay the cue.
    const int32_t previous = GetPopupState();
    CPopupScreenBase::SetPopupState(state);
    if (state == POPUP_CLOSED && previous != POPUP_CLOSED)
        ResumeGameAfterPopup(m_pSystemPointers);
    if (state != POPUP_OPENING || previous == POPUP_OPENING)
        return;
    C_GameSFXManager::GetInstance()->PlayCue(SoundCue::TOWER_UNLOCK);
    if (m_pTitle)
        m_pTitle->PlayWave();
    // The layer is null when the sprite sheet lacks the sparkle, and the popup then opens without
    // it.
    if (m_pSparkles)
        m_pSparkles->SwitchOn();
}

void CTowerUnlockScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (button && button == m_pCloseButton)
        ClosePopup();
}

void CTowerUnlockScreen::BackButtonPressed()
{
    // The back button counts only while the popup stands still, so it cannot interrupt the opening
    // or start a second close during the closing.
    if (GetPopupState() == POPUP_STATIC && !AreButtonsHidden())
        ClosePopup();
}

void CTowerUnlockScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    // These pointers only refer to objects in the content tree; clearing them makes the getters
    // return null once the screen is taken down.
    m_pContent = nullptr;
    m_pRankText = m_pNameText = m_pDescriptionText = nullptr;
    m_pSparkles = nullptr;
}
