/*
 * Fills a scrolling column with one button per language and switches the game over when one is
 * pressed. The language code is the key throughout: it names the button, finds its sprite and
 * comes back through ButtonPressed to PickLanguage. Only when the language has loaded does that
 * store it in the profile and open a fresh main menu; the new fonts wait for Uninit. Init has a
 * fixed order: the title comes before the column, which is measured from it, and the arranging of
 * the buttons comes last.
 */
#include "Game/Screens/MainMenu/LanguageScreen.h"

#include "BaseApplication/Input.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/MainMenu/MainMenuScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <array>
#include <utility>

namespace
{
constexpr uint32_t LanguageTitleText = 186;
constexpr const char* ButtonSprite = "newshared_button_wide";

// The column's height is this share of the room beneath the title; the row of the close button
// stands this far below it.
constexpr float ColumnShare = 0.8f;
constexpr float ButtonRowGap = 30.0f;
// How far the column may scroll past its first and last items, in items.
constexpr float ScrollMargin = -2.25f;
constexpr float ScrollOverscroll = 0.5f;

// The codes are compared exactly, so the separators matter: "zh_hans" has an underscore, "pt-br" a
// hyphen. The length is part of the array's type, so a new language has to raise the 17 as well.
constexpr std::array<std::pair<const char*, const char*>, 17> LanguageSprites = {{
    {"ar", "language_arabic"},
    {"zh_hans", "language_chinese_simplified"},
    {"zh_hant", "language_chinese_traditional"},
    {"da", "language_danish"},
    {"en", "language_english"},
    {"fi", "language_finnish"},
    {"fr", "language_french"},
    {"de", "language_german"},
    {"it", "language_italian"},
    {"ja", "language_japanese"},
    {"ko", "language_korean"},
    {"no", "language_norwegian"},
    {"pt-br", "language_brazilian_portuguese"},
    {"ru", "language_russian"},
    {"es", "language_spanish"},
    {"sv", "language_swedish"},
    {"tr", "language_turkish"},
}};
} // namespace

// The base and m_pButton hold the same button; the second pointer keeps its full type, so
// GetButton needs no cast.
CLanguageScrollerItem::CLanguageScrollerItem(CMainButton* button)
    : CObjectScrollerItem(button), m_pButton(button)
{
    clipToScroller = true;
}

CLanguageScreen::CLanguageScreen(CGameSystemPointers* pointers) : CPopupScreenBase(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CLanguageScreen::~CLanguageScreen() = default;

std::string CLanguageScreen::GetLanguageSprite(const std::string& code)
{
    for (const auto& [tableCode, sprite] : LanguageSprites)
        if (code == tableCode)
            return sprite;
    // FillColumn still adds a button for such a code, with whatever frame FindButtonFrame gives
    // for an empty name.
    return {};
}

void CLanguageScreen::LoadAssets()
{
    CPopupScreenBase::LoadAssets();
    StartUsingAsset(CAssetBag::Texture, Sheet);
    StartUsingAsset(CAssetBag::Font, ButtonFont);
    StartUsingAsset(CAssetBag::Font, "oetztype_44");
}

void CLanguageScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_ButtonRowLayout.centre = CVec2(0.0f, 30.0f);
    m_ButtonRowLayout.spacing = CVec2(150.0f, 50.0f);
    m_ButtonRowLayout.perRow = 3;
    // FillColumn hands this style to every language button, so it has to be complete before that
    // call.
    m_ButtonStyle.buttonSheet = "newshared";
    m_ButtonStyle.iconSheet = Sheet;
    m_ButtonStyle.colour = CRGBA(255, 255, 255, 255);
    m_ButtonStyle.labelOffset = CVec2(20.0f, 0.0f);
    m_ButtonStyle.font = m_pFontManager ? m_pFontManager->GetFont(ButtonFont) : nullptr;
    CreateTitleFromLoc(LanguageTitleText);
    CreateCloseButton(CloseName);
    CreateScroller();
    FillColumn();
    AddButton(m_pScroller, m_pButtonLayer);
    ArrangeButtons();
}

void CLanguageScreen::CreateScroller()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float titleY = m_pTitle ? m_pTitle->GetY() : 0.0f;
    const float width = MathHelper::Round(static_cast<float>(screen.width));
    // The room runs from the title down to y = height / 2. A screen 640 high with its title at
    // -200 leaves 520, and the column takes 416 of it.
    const float height = MathHelper::Round((static_cast<float>(screen.height / 2) - titleY) * ColumnShare);
    m_pScroller = new CDynamicScroller(this, 0.0f, 0.0f, width, height);
    // One item's share of the column: a height of 440 gives 80. The same step sets the spacing,
    // the item length and the wheel, so these stay in line with each other.
    const float step = m_pScroller->GetScaledH() / ItemsInView;
    m_pScroller->SetItemSpacing(CVec2(0.0f, step));
    m_pScroller->SetItemLength(step);
    m_pScroller->SetScrollLimits(SCROLL_LIMIT_ITEM_COUNT, ScrollMargin, ScrollOverscroll);
    m_pScroller->SetDragEnabled(true);
    m_pScroller->SetWheel(step, true);
    m_pScroller->AddDelegate(this);
    m_ButtonRowLayout.centre.y = titleY + height / 2.0f + ButtonRowGap;
}

void CLanguageScreen::FillColumn()
{
    if (m_pLoc)
        m_Languages = m_pLoc->GetLanguageNames();
    const std::string current = m_pLoc ? m_pLoc->GetCurrentLanguageCode() : std::string();
    // Stays 0 when the current language is not in the list, and the column then starts at its
    // first item.
    int32_t currentIndex = 0;
    for (const auto& [code, name] : m_Languages)
    {
        // Read before the button is added, the count is the index this button is about to get.
        if (code == current)
            currentIndex = m_pScroller->GetItemCount();
        auto* button = new CMainButton(m_pInput, this, code, "", FindButtonFrame("newshared", ButtonSprite),
                                       FindButtonFrame(Sheet, GetLanguageSprite(code)), m_ButtonStyle);
        m_pScroller->AddItem(new CLanguageScrollerItem(button));
    }
    // The position counts in items and runs negative: if the list begins ar, da, de, en and
    // English is current, its index 3 gives -3. The layout comes after it, so the buttons are
    // placed for that position.
    m_pScroller->SetScrollPosition(-static_cast<float>(currentIndex));
    m_pScroller->LayoutItems();
    m_pScroller->UpdateMatrix(false);
}

CMainButton* CLanguageScreen::FindLanguageButton(const std::string& code) const
{
    for (int32_t i = 0; m_pScroller && i < m_pScroller->GetItemCount(); ++i)
        if (auto* item = dynamic_cast<CLanguageScrollerItem*>(m_pScroller->GetItem(i));
            item && item->GetButton()->GetName() == code)
            return item->GetButton();
    return nullptr;
}

void CLanguageScreen::Uninit()
{
    CPopupScreenBase::Uninit();
    // Dropped once the base has taken the screen down; ProcessInput and FindLanguageButton test
    // this pointer.
    m_pScroller = nullptr;
    // New fonts are needed only after a pick. They wait until here because m_ButtonStyle holds a
    // font fetched in Init for as long as the chooser is up.
    if (!m_bLanguageChanged || !m_pLoc || !m_pFontManager)
        return;
    if (const std::vector<SLocalisedFontInfo>* fonts = m_pLoc->GetFontInfo())
        m_pFontManager->SetLocalisedFonts(*fonts);
}

void CLanguageScreen::BackButtonPressed()
{
    if (GetPopupState() == POPUP_STATIC && !AreButtonsHidden())
        ClosePopup();
}

void CLanguageScreen::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    if (GetPopupState() == POPUP_STATIC && m_pScroller)
        m_pScroller->ProcessTouches(time);
}

void CLanguageScreen::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    // The close button is told by its pointer, the languages by name. A name that is no listed
    // code does nothing.
    if (button == m_pCloseButton)
        ClosePopup();
    else if (m_Languages.count(button->GetName()))
        PickLanguage(button->GetName());
}

void CLanguageScreen::PickLanguage(const std::string& code)
{
    if (!SwitchLanguage(code))
        return;
    // Picking the language already in use comes here too once it has loaded: it is saved and the
    // menu is rebuilt.
    m_bLanguageChanged = true;
    // The rebuild below kills the open screens instead of closing popup after popup, so the count
    // is set back here.
    ResetOpenPopupCount();
    if (CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr)
    {
        profile->SetLanguage(code);
        SavePlayerProfileOf(m_pSystemPointers);
    }
    RebuildMainMenu();
}

bool CLanguageScreen::SwitchLanguage(const std::string& code)
{
    if (!m_pLoc)
        return false;
    const std::string previous = m_pLoc->GetCurrentLanguageCode();
    // The order of the two calls matters: the language becomes current only after its file has
    // loaded.
    if (!m_pLoc->LoadLanguage(code, true) || !m_pLoc->SetLanguage(code, true))
    {
        SKY_LOG("The language %s could not be loaded; %s stays and nothing is saved", code, previous);
        return false;
    }
    // Unloaded last, when nothing current depends on it. An equal code is spared because it is the
    // language now in use, and the default language stays loaded.
    if (previous != code && previous != CLoc::DefaultLanguageCode)
        m_pLoc->UnloadLanguage(previous, true);
    return true;
}

void CLanguageScreen::RebuildMainMenu()
{
    CBaseScreen* root = m_pSystemPointers ? m_pSystemPointers->m_pScreenManager : nullptr;
    STransitionScreenData settings;
    // The chooser goes with the other screens, and its Uninit then sets the new fonts.
    settings.killOthers = true;
    if (!OpenThroughLoadingScreen(root, m_pSystemPointers, CMainMenuScreen::ScreenName, nullptr,
                                  std::move(settings)))
        SKY_LOG("The main menu could not be rebuilt in the new language");
}
