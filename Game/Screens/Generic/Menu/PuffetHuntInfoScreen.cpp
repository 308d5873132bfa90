/*
 * Explains a running hunt event in a popup and lets the game go on when it closes. Init makes the
 * close button, heading and check box in any case, while CreateEventParts adds the puffet, rules
 * and property layouts only if it finds an active hunt. Closing through the button reads the check
 * box and may store the help id in the profile. SetPopupState resumes the game on the change to
 * the closed state, whatever caused the closing.
 */
#include "Game/Screens/Generic/Menu/PuffetHuntInfoScreen.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
// CreateEventParts walks the ids from HuntFirstRule to HuntLastRule, so 2976 is shown too although
// it has no name here. The three must stay consecutive.
enum eHuntText : uint32_t
{
    HuntTitle = 2972,
    HuntBody = 2973,
    HuntRounds = 2974,
    HuntFirstRule = 2975,
    HuntLastRule = 2977,
    HuntShowAgain = 2978,
};
constexpr const char* HuntSheet = "puffethunt_sheet";
constexpr const char* HuntBulletFont = "oetztype_22_black_stroke";
constexpr const char* HuntLayouts = "Assets/JSON/UILayout/";
constexpr const char* HuntGlowFolder = "Assets/JSON/ScreenDefinitions/MapSelectScreen/";
const CRGBA HuntBodyColour(255, 255, 255, 255);
// The puffet's properties, each a layout beside the puffet.
struct SHuntProperty
{
    const char* Layout;
    // Measured on the main layer, not in the puffet's group, so the group's shift of -50 does not
    // apply to it.
    float Y;
};
constexpr SHuntProperty HuntProperties[] = {{"puffet_hunt_properties_camo.json", 90.0f},
                                            {"puffet_hunt_properties_ceramic.json", 115.0f},
                                            {"puffet_hunt_properties_lead.json", 140.0f}};
} // namespace

CPuffetHuntInfoScreen::CPuffetHuntInfoScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CPuffetHuntInfoScreen::~CPuffetHuntInfoScreen() = default;

void CPuffetHuntInfoScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, HuntSheet);
    StartUsingAsset(CAssetBag::Texture, "map_select");
    // CreateEventParts asks the font manager for this same font to draw the bullet lines.
    StartUsingAsset(CAssetBag::Font, HuntBulletFont);
}

void CPuffetHuntInfoScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_bInputToLayers = true;
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = "newshared";
    m_ButtonStyle.colour = CRGBA(255, 255, 255, 255);
    SetAnimationGroupSettings(1, false, false, -1.0f);
    CreateCloseButton("");
    CreateHeader();
    CreateEventParts();
    m_pShowAgainToggle = AddToggleButton(ToggleName, "newshared_box", "", "newshared_box_selected",
                                         m_pLoc ? m_pLoc->GetText(HuntShowAgain) : std::string(), false, -100.0f,
                                         120.0f);
    // On from the start, so a player who just closes the popup will have the help id stored.
    m_pShowAgainToggle->SetToggled(true);
}

void CPuffetHuntInfoScreen::CreateHeader()
{
    CBuildingName* title = CreateTitle(m_pLoc ? m_pLoc->GetText(HuntTitle) : std::string());
    // For a title 200 wide the icons stand at -130 and 130, which is half the width plus a gap of
    // 30 on each side.
    const float halfWidth = title ? title->GetScaledWH().x / 2.0f : 0.0f;
    SSpriteInfo* warning = FindButtonFrame("newshared", "warning_icon");
    if (title)
        for (const float x : {-(halfWidth + 30.0f), halfWidth + 30.0f})
            title->AddChild(new CSprite(warning, false, x, 0.0f));
    CTextObject* body = CreateBodyText(m_pLoc ? m_pLoc->GetText(HuntBody) : std::string(), HuntBodyColour);
    if (body)
        body->SetScale(0.95f, 0.95f);
}

void CPuffetHuntInfoScreen::CreateEventParts()
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // The clock's value is signed but the event lookup takes an unsigned time. A negative value is
    // raised to 0 first, since the cast would turn -1 into an enormous time. Without a profile the
    // time is 0 as well.
    const uint64_t now =
        profile ? static_cast<uint64_t>(std::max<int64_t>(profile->GetClock().GetServerTimeMs(), 0)) : 0;
    // The cast gives null both when no event is active and when the active one is of another type.
    const auto* hunt = events ? dynamic_cast<const CZLT5SpecialEvents::PuffetHuntEvent*>(events->FindActiveEvent(
                                    SpecialEventType::Keys[SpecialEventType::PuffetHunt], now))
                              : nullptr;
    // A hunt that ended since the game began leaves only the heading and the check box.
    if (!hunt)
        return;
    auto* group = new CBasePositionableObject();
    group->SetXY(0.0f, -50.0f);
    AddObject(group, nullptr, true, 1);
    // Without a texture manager the layout is null, and the compound sprites are still created
    // with it.
    const auto layout = [this](const std::string& folder, const std::string& file)
    { return m_pTextureManager ? m_pTextureManager->LoadCompound(folder, file, false) : nullptr; };
    auto* glow = new CCompoundSprite(CVec2(), layout(HuntGlowFolder, "unlock_rotating_glow_compoundsprite.json"),
                                     m_pEventManager);
    glow->SetScale(0.6f, 0.6f);
    glow->PlayLooping(0.0f);
    group->AddChild(glow);
    // The layout's name comes from the event: a puffetType of "gold" would load
    // "collection_gold.json".
    group->AddChild(new CCompoundSprite(CVec2(), layout(HuntLayouts, "collection_" + hunt->puffetType + ".json"),
                                        m_pEventManager));

    const std::shared_ptr<CFont> font = m_pFontManager ? m_pFontManager->GetFont(HuntBulletFont) : nullptr;
    const auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    // Assigning replaces lines from an earlier call. The round range comes first, with its limits
    // put into the text, and the three rules follow, which makes four lines.
    m_BulletTexts = {StringHelper::FormatDataPattern(text(HuntRounds), hunt->roundRangeMin, hunt->roundRangeMax)};
    for (uint32_t id = HuntFirstRule; id <= HuntLastRule; ++id)
        m_BulletTexts.push_back(text(id));
    // On a screen 480 wide, x is -160 and the line width -2 * x is 320: two thirds of the screen,
    // centred. The four lines start at y 0, 20, 40 and 60.
    const float x = -static_cast<float>(CScreenInfo::GetInstance()->width) / 3.0f;
    for (size_t line = 0; line < m_BulletTexts.size(); ++line)
        CreateBulletPoint(nullptr, font, m_BulletTexts[line], HuntBodyColour, x, 20.0f * static_cast<float>(line),
                          -2.0f * x);
    group->AddChild(new CCompoundSprite(CVec2(), layout(HuntLayouts, "puffet_hunt_popup.json"), m_pEventManager));
    for (const SHuntProperty& property : HuntProperties)
    {
        auto* part = new CCompoundSprite(CVec2(-30.0f, property.Y), layout(HuntLayouts, property.Layout), m_pEventManager);
        AddObject(part, nullptr, true, 1);
    }
}

void CPuffetHuntInfoScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    if (button == m_pShowAgainToggle)
    {
        // The press itself does not change the check box, so it is flipped here, and the popup
        // stays open.
        m_pShowAgainToggle->SetToggled(!m_pShowAgainToggle->IsToggled());
        return;
    }
    if (button != m_pCloseButton)
        return;
    ClosePopup();
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    // The check box is read after ClosePopup; its pointer is dropped in Uninit, not by the press.
    // If it is off, nothing is written and the popup can come again.
    if (profile && m_pShowAgainToggle->IsToggled())
    {
        profile->SetViewedScreenHelp(HelpId);
        SavePlayerProfileOf(m_pSystemPointers);
    }
}

// The game goes on as the popup closes, not when it goes: the game's next popup may hold it again.
void CPuffetHuntInfoScreen::SetPopupState(int32_t state)
{
    // Read before the base class changes the state, so that setting POPUP_CLOSED a second time
    // does not resume the game twice.
    const int32_t previous = GetPopupState();
    CPopupScreenBase::SetPopupState(state);
    if (state == POPUP_CLOSED && previous != POPUP_CLOSED)
        ResumeGameAfterPopup(m_pSystemPointers);
}

void CPuffetHuntInfoScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    // After this GetShowAgainToggle returns null rather than a pointer into the screen that was
    // taken down.
    m_pShowAgainToggle = nullptr;
}
