/*
 * Builds the buttons and texts that screens share, passes touches down a layer tree, counts
 * unbeaten tracks and opens shop popups. A button builder looks up a sprite frame, makes the
 * button around it and sets its position from the button's own size. Currency buttons also read
 * the player's balance from the profile and draw it with the font fetched in Init, so Init has to
 * run before they are built. The shop methods first ask the store whether its shop is available,
 * then make either the shop page or a notice by name from m_ScreenTable and add it as a child of
 * the given parent.
 */
#include "Game/Screens/PuffetsBaseScreen.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/GameColours.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Popups/BuyPopupData.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/ShopPopUpData.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Platform/Core.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <exception>
#include <vector>

namespace
{
constexpr const char* NewSharedSheet = "newshared";
constexpr const char* SharedSheet = "shared_sheet";
constexpr const char* AddBadgeSprite = "newshared_button _small"; // the name holds a space
constexpr const char* AddPlusSprite = "add_symbol_green";
constexpr const char* LeavesSprite = "newshared_leaves";
// A longer zedezo-money text is drawn smaller to stay beside its icon.
constexpr size_t LongCurrencyText = 9;
constexpr float LongCurrencyTextScale = 0.75f;

// Gives the buttons of the Create methods the same touch and event masks. The delegate is passed
// on as it came, without a null check.
SButtonDelegateInfo TapDelegate(IButtonDelegate* delegate)
{
    return {CPuffetsBaseScreen::ButtonTouchMask, CPuffetsBaseScreen::ButtonEventMask, delegate};
}

CVec2 RoundedPosition(float x, float y)
{
    return {MathHelper::Round(x), MathHelper::Round(y)};
}
} // namespace

// The registry is kept as a plain pointer that the defaulted destructor does not delete, so it has
// to outlive the screen.
CPuffetsBaseScreen::CPuffetsBaseScreen(const std::string& name, CGameSystemPointers* pointers)
    : CBaseScreen(name), m_pSystemPointers(pointers)
{
}

CPuffetsBaseScreen::~CPuffetsBaseScreen() = default;

void CPuffetsBaseScreen::Init(const IScreenData* data)
{
    CBaseScreen::Init(data);
    if (m_pFontManager)
        m_pMainFont = m_pFontManager->GetFont(MainFontName);
    // Registered by name whether or not a font manager was there to hand out the font. Without a
    // manager m_pMainFont stays as it was, which is empty on a first Init.
    StartUsingAsset(CAssetBag::Font, MainFontName);
}

void CPuffetsBaseScreen::Uninit()
{
    // m_pMainFont is not cleared here; the screen holds its share of the font until it is
    // destroyed or Init fetches the font again.
    CBaseScreen::Uninit();
}

// Walks the tree depth first and handles a node after its children, siblings in list order. A root
// R with children A and B, where A holds C, is handled as C, A, B, R.
void CPuffetsBaseScreen::ProcessButtonsInput(CBasePositionableObject* root, const GameTime& time)
{
    if (!root)
        return;
    // A copy: a button's delegate may change the tree.
    std::vector<CBasePositionableObject*> children;
    // The copy keeps the loop valid when the child list changes, but it holds plain pointers. A
    // delegate must therefore not delete a node still to be visited, and that includes the
    // parents, which come last.
    for (const CBasePositionableObject& child : root->GetChildren())
        children.push_back(const_cast<CBasePositionableObject*>(&child));
    for (CBasePositionableObject* child : children)
        ProcessButtonsInput(child, time);
    // Plain group nodes match neither cast and only pass the walk on to their children.
    if (auto* button = dynamic_cast<CBaseButton*>(root))
        button->ProcessInput();
    else if (auto* deck = dynamic_cast<CDeck*>(root))
        deck->ProcessTouches(time);
}

CSpriteButton* CPuffetsBaseScreen::CreateCloseButton(IButtonDelegate* delegate, const std::string& name,
                                                     bool back)
{
    // Only the picture depends on back; the size of the chosen frame then decides the position.
    SSpriteInfo* frame =
        m_pTextureManager->GetSpriteInfoPtr(NewSharedSheet, back ? "newshared_back" : "newshared_close");
    auto* button = new CSpriteButton(m_pInput, name, frame, true, 0.0f, 0.0f);
    button->AddDelegate(TapDelegate(delegate));
    // The position is the button's centre, so half its size is added to the margin. A button 60
    // wide and 40 high lands at (35, 25). It is returned without a parent, and the caller has to
    // attach it.
    button->SetXY(button->GetHalfW() + 5.0f, button->GetHalfH() + 5.0f);
    return button;
}

CSpriteButton* CPuffetsBaseScreen::CreateHelpButton(IButtonDelegate* delegate, const std::string& name)
{
    auto* button = new CSpriteButton(m_pInput, name,
                                     m_pTextureManager->GetSpriteInfoPtr(NewSharedSheet, "newshared_help"),
                                     true, 0.0f, 0.0f);
    button->AddDelegate(TapDelegate(delegate));
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Both margins come from the screen's height, so a wider screen does not push the button
    // further in. On a 1200 by 600 screen the anchor is 100 - 600 = -500 across and 60 - 300 =
    // -240 down; a button 50 wide then sits at x = -445.
    const int32_t anchorX = screen.height / 6 - screen.width / 2;
    const int32_t anchorY = screen.height / 10 - screen.height / 2;
    button->SetXY(static_cast<float>(anchorX) + button->GetScaledW() + 5.0f, static_cast<float>(anchorY));
    return button;
}

CPlayerCurrencyButton* CPuffetsBaseScreen::CreateCurrencyButton(IButtonDelegate* delegate,
                                                                const std::string& name, const char* icon,
                                                                bool showAddSymbol, float addX, float addY)
{
    auto* button =
        new CPlayerCurrencyButton(m_pSystemPointers, m_pInput, name,
                                  m_pTextureManager->GetSpriteInfoPtr(SharedSheet, icon), false, 0.0f, 0.0f);
    button->AddDelegate(TapDelegate(delegate));
    // Doubles the touch area in both directions without changing the drawn icon.
    button->SetHitAreaScale(CVec2(2.0f, 2.0f));
    // The group is made and attached even when no add symbol is wanted, so SetAddSymbolGroup gets
    // a real object, just an empty one.
    auto* addGroup = new CBasePositionableObject();
    button->AddChild(addGroup);
    if (showAddSymbol)
    {
        // addX and addY are shares of the icon's half size, measured from its centre. With a half
        // width of 40, 0.8 puts the symbol 32 to the right, and a negative addY moves it up. Both
        // sprites share this spot.
        const float x = button->GetHalfW() * addX;
        const float y = button->GetHalfH() * addY;
        for (auto [sheet, sprite] :
             {std::pair{NewSharedSheet, AddBadgeSprite}, std::pair{SharedSheet, AddPlusSprite}})
            addGroup->AddChild(new CSprite(m_pTextureManager->GetSpriteInfoPtr(sheet, sprite), false, x, y));
        button->SetPressLook(true);
    }
    button->SetAddSymbolGroup(addGroup);
    return button;
}

CPlayerCurrencyButton* CPuffetsBaseScreen::CreateTokensButton(IButtonDelegate* delegate, bool showAddSymbol,
                                                              int32_t side)
{
    // Every value but 0 means the right side, which also picks the symbol's offset, the leaves'
    // direction and the side the amount is written on.
    const bool right = side != 0;
    CPlayerCurrencyButton* button =
        CreateCurrencyButton(delegate, "Tokens", "tokens_icon_shared", showAddSymbol, right ? 0.8f : -0.75f,
                             right ? -0.6f : -0.75f);
    button->SetCorner(side, !CScreenInfo::GetInstance()->hasInsets);
    button->SetExtraSprite(m_pTextureManager->GetSpriteInfoPtr(NewSharedSheet, LeavesSprite), 0.0f, 0.0f,
                           right ? 1.0f : -1.0f, -1.0f);
    const float halfWidth = button->GetHalfW();
    // Tokens are written as bare digits, without the separator that zedezo money gets.
    const std::string amount = std::to_string(m_pSystemPointers->m_pPlayerProfile->Tokens);
    // The amount runs from the icon towards the middle of the screen. With a half width of 40, on
    // the right it ends 32 left of the icon's centre and grows leftwards; on the left it starts at
    // 45, just past the icon's edge, and grows rightwards.
    if (right)
        button->SetupAmountText(m_pMainFont, amount, GameColours::Gold, SPRITE_ALIGN_RIGHT,
                                SPRITE_ALIGN_CENTRE, MathHelper::Round(halfWidth * -0.8f), 0.0f);
    else
        button->SetupAmountText(m_pMainFont, amount, GameColours::Gold, SPRITE_ALIGN_LEFT,
                                SPRITE_ALIGN_CENTRE, MathHelper::Round(halfWidth + 5.0f), 0.0f);
    return button;
}

CPlayerCurrencyButton* CPuffetsBaseScreen::CreateZedezoMoneyButton(IButtonDelegate* delegate,
                                                                   bool showAddSymbol,
                                                                   const std::string& name, bool inset)
{
    CPlayerCurrencyButton* button =
        CreateCurrencyButton(delegate, name, "zedezo_money_icon_shared", showAddSymbol, 0.8f, -0.6f);
    button->SetCorner(1, !CScreenInfo::GetInstance()->hasInsets && inset);
    button->SetExtraSprite(m_pTextureManager->GetSpriteInfoPtr(NewSharedSheet, LeavesSprite), 0.0f, 0.0f,
                           1.0f, -1.0f);
    const std::string separator = ThousandsSeparator();
    const std::string amount = "$" + StringHelper::FormatNumberWithSeparator(
                                         m_pSystemPointers->m_pPlayerProfile->ZedezoMoney, separator);
    // The text is right-aligned here and grows leftwards as the amount gains digits. With a half
    // width of 40 its right end is 26 right of the icon's centre.
    const CVec2 at = RoundedPosition(button->GetHalfW() * 0.65f, 0.0f);
    button->SetupAmountText(m_pMainFont, amount, GameColours::Green, SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_CENTRE,
                            at.x, at.y);
    // The length counts bytes, including the dollar sign and separators. With a comma, "$999,999"
    // has 8 and stays full size, while "$1,234,567" has 10 and is shrunk.
    if (amount.size() >= LongCurrencyText)
        button->GetAmountText()->SetScale(LongCurrencyTextScale, LongCurrencyTextScale);
    return button;
}

uint32_t CPuffetsBaseScreen::CountUnbeatenTracks(const std::string& trackListFile,
                                                 TrackKeyFunction progressKey) const
{
    // The list reader logs and leaves out a row without its id or is-new flag.
    CTrackList list;
    list.Load(m_pFileIO, trackListFile);
    // Dereferenced without a check, so the registry and its player profile must be set before
    // counting.
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    const CTowerFactory* towers = m_pSystemPointers->m_pTowerFactory;
    uint32_t count = 0;
    for (const auto& [id, track] : list.Tracks)
    {
        if (!track.IsNew)
            continue;
        bool playable = true;
        // Required towers matter only for tracks that are hidden while locked; a locked track that
        // stays visible is still counted. One locked tower rules a hidden track out, as does a
        // missing tower factory, while an empty list of towers leaves it playable.
        if (track.HiddenWhenLocked)
            for (const std::string& tower : track.RequiredTowers)
                if (!towers || !profile.IsTowerUnlocked(towers->GetFlagFromString(0, tower)))
                {
                    playable = false;
                    break;
                }
        if (!playable)
            continue;
        // A missing record and a record at round 0 both count as unbeaten. Of three new playable
        // tracks, one without a record, one at round 0 and one at round 12, two are counted.
        const SMapProgress* progress = profile.GetMapProgress(progressKey ? progressKey(id) : id);
        if (!progress || progress->HighestRound == 0)
            ++count;
    }
    return count;
}

void CPuffetsBaseScreen::SetupButtonCentered(const std::string& name, CSpriteButton** out,
                                             CBasePositionableObject* parent, CVec2 position,
                                             const std::string& sheet, const std::string& sprite,
                                             SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical,
                                             bool looks)
{
    // No delegate is attached here, unlike in the Create methods, so the caller adds one through
    // out to hear taps. out itself must not be null.
    auto* button = new CSpriteButton(m_pInput, name, m_pTextureManager->GetSpriteInfoPtr(sheet, sprite),
                                     looks, 0.0f, 0.0f);
    *out = button;
    // The scale is included so that the edge as drawn, not the unscaled frame, meets the requested
    // position.
    const float halfWidth = button->GetHalfW() * button->GetScale().x;
    const float halfHeight = button->GetHalfH() * button->GetScale().y;
    // Turns an edge position into the centre position the button needs. With left alignment, x =
    // 10 and a scaled half width of 30, the centre goes to 40 and the left edge stays at 10. An
    // alignment that belongs to the other axis is logged and leaves the coordinate unchanged, and
    // the button is still made.
    switch (horizontal)
    {
    case SPRITE_ALIGN_CENTRE:
        break;
    case SPRITE_ALIGN_LEFT:
        position.x += halfWidth;
        break;
    case SPRITE_ALIGN_RIGHT:
        position.x -= halfWidth;
        break;
    default:
        SKY_LOG("Unhandled case in horizontal SetupButtonCentered alignment.");
        break;
    }
    switch (vertical)
    {
    case SPRITE_ALIGN_CENTRE:
        break;
    case SPRITE_ALIGN_TOP:
        position.y += halfHeight;
        break;
    case SPRITE_ALIGN_BOTTOM:
        position.y -= halfHeight;
        break;
    default:
        SKY_LOG("Unhandled case in vertical SetupButtonCentered alignment.");
        break;
    }
    button->SetXY(position);
    if (parent)
        parent->AddChild(button);
}

void CPuffetsBaseScreen::SetupFontObject(CTextObject** out, CBasePositionableObject* parent,
                                         const std::shared_ptr<CFont>& font, CVec2 position,
                                         SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical,
                                         const std::string& text, const CRGBA& colour)
{
    // If the constructor throws, *out keeps its earlier value, so callers should set the pointer
    // to null beforehand. If a later step throws, *out already points to the new text, which may
    // be attached but not yet coloured.
    try
    {
        *out = new CTextObject(position, font, text);
        (*out)->SetAlignment(horizontal, vertical);
        if (parent)
            parent->AddChild(*out);
        (*out)->SetColour(colour, 0);
    }
    catch (const std::exception& error)
    {
        SKY_LOG("ERROR in SetupFontObject : %s", error.what());
    }
}

void CPuffetsBaseScreen::UpdateTextObject(CTextObject* object, const std::string& text)
{
    // Lets callers update a text that was never made, provided its pointer started as null.
    if (!object)
        return;
    try
    {
        object->SetText(text);
    }
    catch (const std::exception& error)
    {
        SKY_LOG("ERROR in UpdateTextObject : %s", error.what());
    }
}

bool TryFireWeaponAtTarget(CWeapon* weapon, CGameSystemPointers* pointers)
{
    if (!weapon || !pointers || !pointers->m_pRoundManager)
        return false;
    if (weapon->GetState() != CWeapon::STATE_READY)
        return false;
    // A weapon whose settings do not require a target passes with a null CurrentTarget, and that
    // null is handed to TryFireAt below.
    if (!weapon->CurrentTarget && weapon->Settings.RequiresTargetToFire)
        return false;
    if (!pointers->m_pRoundManager->IsRoundRunning())
        return false;
    // The outcome of the shot is not looked at; true means only that all the checks above passed.
    weapon->TryFireAt(weapon->CurrentTarget);
    return true;
}

std::string CPuffetsBaseScreen::ThousandsSeparator() const
{
    // The text is looked up on every call and not stored, so it follows the language m_pLoc
    // currently holds.
    constexpr uint32_t ThousandsSeparatorText = 2;
    return m_pLoc ? m_pLoc->GetText(ThousandsSeparatorText) : std::string(",");
}

namespace
{
// Shared by everything OpenFromTable opens, the notices as well as the shop pages.
constexpr float ShopPopupPriority = -1.0f;
constexpr uint32_t ShopClosedTitle = 172;
constexpr uint32_t ShopClosedText = 173;
constexpr uint32_t TokensInfoTitle = 174;
constexpr uint32_t TokensInfoText = 175;
constexpr uint32_t TokensInfoOk = 215;

bool OpenFromTable(std::span<const SScreenEntry> table, CBaseScreen* parent, const std::string& name,
                   CGameSystemPointers* pointers, const IScreenData* data)
{
    // With a null parent no screen is made at all, so nothing is left without an owner. That case
    // ends in the same log line and false result as a name that yields no screen.
    CPuffetsBaseScreen* screen =
        parent ? MakeScreenFromTable(table, name, CurrentParadigm(), pointers) : nullptr;
    if (!screen)
    {
        SKY_LOG("The popup %s could not be opened", name);
        return false;
    }
    // The callers pass the address of a packet on their own stack, so data is valid only until
    // they return.
    parent->AddChildScreen(screen, data, 0, ShopPopupPriority);
    return true;
}
} // namespace

CPuffetsBaseScreen::eShopOpened CPuffetsBaseScreen::OpenShopPage(CBaseScreen* parent, int32_t currency,
                                                                 bool releaseGameOnClose)
{
    SShopPopUpData page;
    page.currency = currency;
    page.releaseGameOnClose = releaseGameOnClose;
    return OpenFromTable(m_ScreenTable, parent, "ShopPopUp", m_pSystemPointers, &page) ? eShopOpened::Shop
                                                                                       : eShopOpened::None;
}

CPuffetsBaseScreen::eShopOpened CPuffetsBaseScreen::OpenZedezoMoneyShop(CBaseScreen* parent,
                                                                        IButtonDelegate* delegate,
                                                                        bool releaseGameOnClose)
{
    // The two arguments serve different outcomes: releaseGameOnClose reaches only the shop page,
    // and the delegate only the notice. A caller that gets Shop back will not hear from that popup
    // through the delegate.
    if (m_pStore && m_pStore->m_bShopAvailable)
        return OpenShopPage(parent, SShopPopUpData::ZedezoMoneyShop, releaseGameOnClose);
    // Without a language the notice still opens, with empty texts.
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    SConfirmationScreenData notice(delegate, text(ShopClosedTitle), text(ShopClosedText));
    notice.buttonMode = SConfirmationScreenData::BUTTONS_OK;
    return OpenFromTable(m_ScreenTable, parent, "ConfirmationScreen", m_pSystemPointers, &notice)
               ? eShopOpened::Notice
               : eShopOpened::None;
}

CPuffetsBaseScreen::eShopOpened CPuffetsBaseScreen::OpenTokensShop(CBaseScreen* parent,
                                                                   IButtonDelegate* delegate)
{
    // Token pages always ask for the game to be released on close; callers have no say in it,
    // unlike with the money shop.
    if (m_pStore && m_pStore->m_bShopAvailable)
        return OpenShopPage(parent, SShopPopUpData::TokensShop, true);
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    // The title travels as a text id, while the button label and the body are looked up here and
    // passed as finished strings.
    const SBuyPopupData notice(delegate, true, TokensInfoTitle, SBuyPopupData::TokensCurrency,
                               text(TokensInfoOk), nullptr, text(TokensInfoText), true);
    return OpenFromTable(m_ScreenTable, parent, "BuyPopup", m_pSystemPointers, &notice) ? eShopOpened::Notice
                                                                                        : eShopOpened::None;
}

bool CPuffetsBaseScreen::IsStoreReadyToBuy() const
{
    constexpr uint32_t StoreAlertTitle = 3089;
    constexpr uint32_t StoreOfflineText = 3091;
    constexpr uint32_t StoreNotReadyText = 468;
    // A missing store is treated as one that has not been initialised, so the player gets the
    // not-ready alert instead of silence.
    const int32_t status = m_pStore ? m_pStore->GetStoreStatus() : CStoreInterface::StoreNotInitialised;
    if (status == CStoreInterface::StoreReady)
        return true;
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    // Only the offline status has its own message; every other status that is not ready shares the
    // not-ready text. The alert is raised on each failed call, so this is a check to make when the
    // player tries to buy, not once per frame.
    CCore::ShowAlert(text(status == CStoreInterface::StoreOffline ? StoreOfflineText : StoreNotReadyText),
                     text(StoreAlertTitle));
    return false;
}
