/*
 * Builds a card for one completed achievement and lets the player dismiss it. Init takes the
 * achievement's id from its packet, turns it into a title text with GetAchievementName, hangs the
 * award, heading and title on the card and then records the id in the profile. Closing runs
 * through SetPopupState, which sets the game going again at the moment the popup becomes closed.
 * The id and the title are handled apart, so an id without a title still opens the popup and is
 * still recorded.
 */
#include "Game/Screens/Unlocks/AchievementPopupScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Factories/AchievementTypes.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/Social/HallOfFameScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

namespace
{
constexpr const char* AchievementSheet = "upgrades_popup";
constexpr const char* AchievementHeadingFont = "oetztype_30";
constexpr const char* AchievementTitleFont = "oetztype_24";
constexpr const char* AchievementCard = "wooden_card_centre.json";
const CRGBA AchievementHeadingColour(255, 255, 255, 255);
const CRGBA AchievementTitleColour(39, 27, 10, 255);
// The title wraps this far inside the card's width.
constexpr float AchievementTitleMargin = 58.0f;
} // namespace

CAchievementPopupScreen::CAchievementPopupScreen(CGameSystemPointers* pointers)
    : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CAchievementPopupScreen::~CAchievementPopupScreen() = default;

void CAchievementPopupScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, AchievementSheet);
    StartUsingAsset(CAssetBag::Texture, "InGame");
    StartUsingAsset(CAssetBag::Font, AchievementHeadingFont);
    StartUsingAsset(CAssetBag::Font, AchievementTitleFont);
}

std::string CAchievementPopupScreen::GetAchievementName(CBaseFileIO* fileIO, const std::string& achievementId)
{
    // Read anew at each call; nothing is kept between calls, so the caller should ask once for
    // each popup.
    const json_spirit::mObject file = CJSONWrapper(fileIO).ReadObject(CHallOfFameScreen::File, false);
    try
    {
        JSON_PropertyReader reader;
        reader.PropertyObject = &file;
        json_spirit::mArray entries;
        reader.Read(entries, "Achievements");
        for (int32_t index = 0; index < static_cast<int32_t>(entries.size()); ++index)
        {
            json_spirit::mObject entry;
            // Two readers are needed: this one picks the entry at an index of the array, the next
            // one reads named fields of that entry.
            JSON_PropertyReader list;
            list.PropertyArray = &entries;
            list.ReadAt(entry, index);
            JSON_PropertyReader fields;
            fields.PropertyObject = &entry;
            std::string type;
            std::string title;
            fields.Read(type, "Type");
            fields.Read(title, "BackupTitle");
            // IdOf is asked only about types the table knows, so an unknown type can't be taken
            // for a match.
            if (AchievementTypes::IndexOf(type) < 0)
            {
                SKY_LOG("Unknown achievement info: %s", type.c_str());
                continue;
            }
            if (AchievementTypes::IdOf(type) == achievementId)
                return title;
        }
        // Reached only when the loop has gone through the entries without a match. A read that
        // throws skips this line and logs its own message instead.
        SKY_LOG("Could not find matching type '%s'.", achievementId.c_str());
    }
    catch (const JSON_PropertyException& error)
    {
        SKY_LOG("%s", error.what());
    }
    return std::string();
}

void CAchievementPopupScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    const auto* achievement = dynamic_cast<const SAchievementPopupData*>(data);
    // The cast gives null both for a null packet and for a packet of another type. The popup then
    // still opens, with an empty title, and records nothing.
    if (!achievement)
        SKY_LOG("The achievement popup was opened without its achievement");
    const std::string id = achievement ? achievement->Id : std::string();
    // The file is read only when there is an id to look for.
    const std::string titleId = id.empty() ? std::string() : GetAchievementName(m_pFileIO, id);
    m_bCloseOnTouch = true;
    m_bProcessLayers = true;
    CreateTitleFromLoc(TitleText);
    CreateCloseButton("");

    CCompoundSprite* card = LoadLayout(AchievementCard);
    SSpriteInfo* award = m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(AchievementSheet, "completion_award")
                                           : nullptr;
    // The award, heading and title become children of the card, so their positions are offsets
    // from it and only the card has to join the animation group.
    m_pAward = new CSprite(award, false, 0.0f, -12.0f);
    card->AddChild(m_pAward);
    m_pHeading = new CTextObject(CVec2(0.0f, -82.0f),
                                 m_pFontManager ? m_pFontManager->GetFont(AchievementHeadingFont) : nullptr,
                                 m_pLoc ? m_pLoc->GetText(HeadingText) : std::string());
    m_pHeading->SetColour(AchievementHeadingColour, 0);
    card->AddChild(m_pHeading);
    m_pAchievementTitle = new CTextObject(CVec2(0.0f, 37.0f),
                                          m_pFontManager ? m_pFontManager->GetFont(AchievementTitleFont) : nullptr,
                                          m_pLoc && !titleId.empty() ? m_pLoc->GetText(titleId) : std::string());
    m_pAchievementTitle->SetColour(AchievementTitleColour, 0);
    // For example, a card 358 wide wraps the title at 300. A card of 58 or less leaves no room,
    // and the title then keeps its unwrapped form.
    if (const float width = card->GetScaledWH().x - AchievementTitleMargin; width > 0.0f)
        m_pAchievementTitle->SetWrapWidth(false, width);
    card->AddChild(m_pAchievementTitle);
    AddToAnimationGroup(card, 1);

    // The test is on the id and not on the title, so an achievement whose title was not found is
    // recorded too.
    if (!id.empty())
        RecordViewed(id);
    if (m_pInput)
        m_pInput->Reset();
}

void CAchievementPopupScreen::RecordViewed(const std::string& achievementId)
{
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    // Marked before saving, so that the saved profile holds the mark.
    profile->SetAchievementViewed(achievementId, true);
    SavePlayerProfileOf(m_pSystemPointers);
}

// The game goes on as the popup closes, not when it goes: the game's next popup may hold it again.
void CAchievementPopupScreen::SetPopupState(int32_t state)
{
    // Read before the base call changes the state. Comparing the two lets the game resume once, on
    // the step into closed, even if closed is set again.
    const int32_t previous = GetPopupState();
    CPopupScreenBase::SetPopupState(state);
    if (state == POPUP_CLOSED && previous != POPUP_CLOSED)
        ResumeGameAfterPopup(m_pSystemPointers);
}

void CAchievementPopupScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    // The null test matters when there is no close button: a null button would otherwise equal it.
    if (button && button == m_pCloseButton)
        ClosePopup();
}

void CAchievementPopupScreen::BackButtonPressed()
{
    // Back is ignored while the popup is still moving in or out, or while its buttons are hidden.
    if (GetPopupState() == POPUP_STATIC && !AreButtonsHidden())
        ClosePopup();
}

void CAchievementPopupScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    // These pointers don't own their objects, which were handed to the card. They are cleared so
    // that the getters give null after this.
    m_pHeading = m_pAchievementTitle = nullptr;
    m_pAward = nullptr;
}
