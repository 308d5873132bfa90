/*
 * Builds one scene of tower cards, a two-sided card, a reward item and a rename button, then
 * drives it by counting frames. Init sets up a registry of the screen's own and fills its profile
 * before the cards are built on it. Process advances the scene and runs the script, whose rename
 * step is a synthetic touch. That touch comes back through ProcessInput and ButtonPressed like a
 * person's click, and ends in OpenTextInput and TextAccepted. The decks, cards and button hang in
 * m_Scene, and the plain pointers to them serve the later steps.
 */
#include "Game/Demo/CardsDemoScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/CardUpgrades.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/RewardItem.h"
#include "Game/Objects/UI/TowerInfoItem.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <array>

namespace
{
constexpr const char* CardsDemoSheets[] = {"newshared", "shared_sheet", "upgrades_popup"};
constexpr const char* CardsDemoNameFont = "oetztype_20";
constexpr const char* CardsDemoStripFont = "oetztype_24_black_stroke";
// The two-sided card writes its back's description at 0.75 of its title font: a size up keeps it readable.
constexpr const char* CardsDemoCardFont = "oetztype_24";
const CRGBA CardsDemoSky(150, 205, 240, 255);
constexpr float CardsDemoDeckScale = 0.8f;
constexpr float CardsDemoSideScale = 0.6f;
// The began and ended halves of a scripted tap share this touch id, so that they read as one
// touch.
constexpr TouchKey CardsDemoTouch = 1;

// Each tower's level-ups and the tiers the player has already seen, per path.
struct SCardsDemoTower
{
    uint64_t type;
    bool unlocked;
    // How many tiers are unlocked on each of the two paths, counted from the first; BuildProfile
    // turns the count into single unlocks.
    std::array<int32_t, 2> tiers;
    // Where this is lower than the count in tiers, the card has something new to show: {2, 2}
    // against {1, 1} leaves one new tier on each path.
    std::array<int32_t, 2> seen;
};
// The order here is the order of the cards in the deck, so CentredTower is an index into this
// table: 1 is TackTower.
constexpr SCardsDemoTower CardsDemoTowers[] = {
    {TowerType::ZodaZuzeve, true, {2, 1}, {2, 1}},
    {TowerType::TackTower, true, {2, 2}, {1, 1}},
    {TowerType::SniperZedezo, false, {0, 0}, {0, 0}},
    {TowerType::BombTower, true, {4, 4}, {4, 4}},
};

// Without a localiser the text is empty, so the cards are still built.
std::string CardsDemoText(const CLoc* loc, const char* id)
{
    return loc ? loc->GetText(id) : std::string();
}
} // namespace

// The base gets no registry; the cards are handed m_pDemoRegistry, which Init creates.
CCardsDemoScreen::CCardsDemoScreen() : CPuffetsBaseScreen(Name, nullptr) {}

// Members are destroyed in reverse order of declaration, so m_pDemoRegistry would go before
// m_Scene if the children were left to the scene.
CCardsDemoScreen::~CCardsDemoScreen()
{
    // The cards go while the registry they read still stands.
    m_Scene.DestroyChildren();
}

void CCardsDemoScreen::LoadAssets()
{
    // The sheets have to be known to the texture manager before they are asked for by name below;
    // the list is read only if nothing has listed them yet.
    if (!m_pTextureManager->TextureExists("newshared"))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    for (const char* sheet : CardsDemoSheets)
        StartUsingAsset(CAssetBag::Texture, sheet);
    for (const char* font : {CardsDemoNameFont, CardsDemoStripFont, CardsDemoCardFont})
        StartUsingAsset(CAssetBag::Font, font);
}

void CCardsDemoScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    // The game's services (its store among them) beside the demo's own profile and factory.
    auto* game = dynamic_cast<CSkyrallyGame*>(m_pApp);
    // When the app is not the game, or the game has no registry yet, the screen's own base
    // pointers stand in. The cast gives both branches the same reference type.
    const IBasePointers& services = game && game->GetSystemPointers()
                                        ? static_cast<const IBasePointers&>(*game->GetSystemPointers())
                                        : *this;
    // Has to exist before BuildProfile and the card builders, which all go through it.
    m_pDemoRegistry = std::make_unique<CGameSystemPointers>(
        services,
        SGameSystemMembers{.PlayerProfile = new CPlayerProfileV1(), .TowerFactory = new CTowerFactory()});
    BuildProfile();
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // Centred on the logical screen but sized by the full one, so it also covers what lies beyond
    // the logical area.
    auto* sky =
        new CColouredQuad(static_cast<float>(screen.width) / 2.0f, static_cast<float>(screen.height) / 2.0f,
                          static_cast<float>(screen.fullWidth), static_cast<float>(screen.fullHeight));
    sky->SetColour(CardsDemoSky, CColouredQuad::AllCorners);
    m_Scene.AddChild(sky);
    // The tower deck comes before the rename button, which takes its x from the deck.
    BuildTowerDeck();
    BuildTwoSidedCard();
    BuildRewardItem();
    BuildRenameButton();
}

void CCardsDemoScreen::BuildProfile()
{
    CPlayerProfileV1& profile = *m_pDemoRegistry->m_pPlayerProfile;
    for (const SCardsDemoTower& tower : CardsDemoTowers)
    {
        // A locked tower gets no entry at all, so its zeros in the table are not used.
        if (!tower.unlocked)
            continue;
        profile.UnlockTower(tower.type);
        for (uint32_t path = 0; path < 2; ++path)
        {
            // Tiers are unlocked one by one from 0: a count of 2 unlocks tiers 0 and 1, and a
            // count of 0 unlocks none.
            for (int32_t tier = 0; tier < tower.tiers[path]; ++tier)
                profile.UnlockTowerLevelUp(tower.type, path, static_cast<uint32_t>(tier));
            profile.SetTowerLevelSeen(tower.type, path, tower.seen[path]);
        }
    }
}

void CCardsDemoScreen::BuildTowerDeck()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float x = static_cast<float>(screen.width) * 0.36f;
    m_pTowerDeck = new CDeck(m_pDemoRegistry.get(), x, 145.0f, 500.0f, 240.0f);
    m_pTowerDeck->lowerSideCards = true;
    const std::shared_ptr<CFont> nameFont = m_pFontManager->GetFont(CardsDemoNameFont);
    CTowerFactory& towers = *m_pDemoRegistry->m_pTowerFactory;
    for (const SCardsDemoTower& tower : CardsDemoTowers)
    {
        STowerInfo* info = towers.GetTowerInfo(tower.type);
        // A tower type without information still gets a card, with a portrait that has no sprite
        // info.
        auto* portrait = new CSprite(
            info ? m_pTextureManager->GetSpriteInfoPtr("upgrades_popup", info->FE_Avatar) : nullptr, false,
            0.0f, -50.0f);
        auto* content =
            new CSprite(m_pTextureManager->GetSpriteInfoPtr("newshared", "card_panel"), false, 0.0f, 0.0f);
        m_pTowerDeck->AddItem(new CTowerInfoItem(portrait, nullptr, tower.type, info, nameFont, content,
                                                 m_pDemoRegistry.get(), this, m_pTransitions));
    }
    // The scroll position is the negated index of the card: CentredTower 1 gives -1.0.
    m_pTowerDeck->SetScrollPosition(-static_cast<float>(CentredTower));
    m_pTowerDeck->SetUniformScale(CardsDemoDeckScale, false);
    // All the cards start with dead buttons; PopFrame and CentredItemChanged bring only the
    // centred card's back to life.
    m_pTowerDeck->SetCardButtonsDisabled(true);
    // Added after the scroll position is set, so this screen is not yet listening while the deck
    // is first placed.
    m_pTowerDeck->AddDelegate(this);
    m_pTowerDeck->CreateArrowButtons(this);
    m_Scene.AddChild(m_pTowerDeck);
}

void CCardsDemoScreen::BuildTwoSidedCard()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    m_pSideDeck =
        new CDeck(m_pDemoRegistry.get(), static_cast<float>(screen.width) - 84.0f, 165.0f, 200.0f, 240.0f);
    const std::shared_ptr<CFont> titleFont = m_pFontManager->GetFont(CardsDemoCardFont);
    auto* picture = new CSprite(m_pTextureManager->GetSpriteInfoPtr("upgrades_popup", "ZedezoVillage_avatar"),
                                false, 0.0f, -50.0f);
    auto* content =
        new CSprite(m_pTextureManager->GetSpriteInfoPtr("newshared", "card_panel"), false, 0.0f, 0.0f);
    // Wide enough for the experience bar.
    content->SetScale(1.2f, 1.1f);
    m_pTwoSidedCard =
        new CCardUpgrades(picture, titleFont, content, m_pDemoRegistry.get(), this,
                          CardsDemoText(m_pLoc, "LOC_CARDS_DEMO_CARD_TITLE"),
                          CardsDemoText(m_pLoc, "LOC_CARDS_DEMO_CARD_BUTTON"),
                          m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "zedezo_money_icon_shared"),
                          m_pFontManager->GetFont(CardsDemoStripFont), 0.0f, 0.0f);
    m_pTwoSidedCard->SetTitle(CardsDemoText(m_pLoc, "LOC_CARDS_DEMO_CARD_TITLE"), true);
    m_pTwoSidedCard->SetDescription(CardsDemoText(m_pLoc, "LOC_CARDS_DEMO_CARD_BACK"), 0.0f, 0.0f);
    // The experience text is optional on the card, hence the check; the value is fixed and not
    // read from the profile.
    if (CTextObject* xp = m_pTwoSidedCard->GetXpText())
        xp->SetText("3/5");
    m_pSideDeck->AddItem(m_pTwoSidedCard);
    m_pSideDeck->SetUniformScale(CardsDemoSideScale, false);
    m_Scene.AddChild(m_pSideDeck);
}

void CCardsDemoScreen::BuildRewardItem()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    auto* icon = new CSprite(m_pTextureManager->GetSpriteInfoPtr("shared_sheet", "zedezo_money_icon_shared"),
                             false, 0.0f, 0.0f);
    icon->SetUniformScale(2.0f, false);
    m_pReward = new CRewardItem(m_pDemoRegistry.get(), icon, m_pFontManager->GetFont(CardsDemoStripFont), 250,
                                "x%d", SPRITE_ALIGN_CENTRE, 1.0f, 0.8f, 0.0f, 1.0f, true);
    // The same x as the side deck, 84 in from the right edge, so the two line up.
    m_pReward->SetXY(static_cast<float>(screen.width) - 84.0f, static_cast<float>(screen.height) - 40.0f);
    m_Scene.AddChild(m_pReward);
}

void CCardsDemoScreen::BuildRenameButton()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    SButtonStyle style;
    style.font = m_pFontManager->GetFont(CardsDemoStripFont);
    style.colour = CTextObject::White;
    m_pRenameButton = new CMainButton(
        m_pInput, this, RenameName, CardsDemoText(m_pLoc, "LOC_CARDS_DEMO_RENAME"),
        m_pTextureManager->GetSpriteInfoPtr("newshared", "newshared_button_wide"), nullptr, style);
    // Lined up with the tower deck, so m_pTowerDeck must already be set.
    m_pRenameButton->SetXY(m_pTowerDeck->GetX(), static_cast<float>(screen.height) - 28.0f);
    m_pRenameButton->SetUniformScale(0.75f, false);
    m_Scene.AddChild(m_pRenameButton);
}

void CCardsDemoScreen::Process(const GameTime& time)
{
    CPuffetsBaseScreen::Process(time);
    m_Scene.ProcessRecursive(time);
    // Counts calls, not seconds. The first call runs the script with frame 1, so the PopFrame step
    // falls in the 20th call.
    ++m_Frame;
    RunScript();
}

void CCardsDemoScreen::ProcessInput(const GameTime& time)
{
    ProcessButtonsInput(&m_Scene, time);
}

void CCardsDemoScreen::RunScript()
{
    // The count only rises and each case matches a single value, so every step runs once.
    switch (m_Frame)
    {
    case PopFrame:
        // The opening card was centred before the screen became the deck's delegate, so the script
        // does here what CentredItemChanged does for later cards.
        if (CCard* card = m_pTowerDeck->GetCentredCard())
        {
            card->SetButtonsDisabled(false);
            if (auto* tower = dynamic_cast<CTowerInfoItem*>(card))
                tower->PlayUnlockAnimations();
        }
        // This card is in the side deck, which the tower deck's enabling and disabling does not
        // reach.
        m_pTwoSidedCard->SetButtonsDisabled(false);
        SKY_LOG("Cards demo: the centred card pops its new tiers");
        break;
    case FlipFrame:
        SKY_LOG("Cards demo: the two-sided card turns over");
        m_pTwoSidedCard->Flip();
        break;
    case RenameFrame:
        // Goes through the input manager instead of calling OpenTextInput, so the button's own
        // path is exercised.
        Tap(*m_pRenameButton);
        break;
    default:
        break;
    }
}

void CCardsDemoScreen::Tap(CBasePositionableObject& at)
{
    // Both halves of the touch use the button's world position, so it ends where it began, without
    // a drag.
    const CVec3 point = at.GetWorldPosition();
    m_pInput->TouchBegan(0, CardsDemoTouch, 0, point.x, point.y, 1.0f);
    m_pInput->TouchEnded(0, CardsDemoTouch, 0, point.x, point.y);
}

void CCardsDemoScreen::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    // Both decks hear every button event, not only taps, and before this screen acts on it; keep
    // these calls above the early return.
    m_pTowerDeck->HandleButtonPressed(button, callback);
    m_pSideDeck->HandleButtonPressed(button, callback);
    if (callback.event != BUTTON_EVENT_TAPPED)
        return;
    const std::string& name = button->GetName();
    SKY_LOG("Cards demo: %s pressed", name);
    // The rename button is known by its name, the card's two buttons by their pointers. Either
    // side's button calls the same Flip, so one call serves both directions.
    if (name == RenameName)
        OpenTextInput();
    else if (button == m_pTwoSidedCard->GetInfoButton() || button == m_pTwoSidedCard->GetBackButton())
        m_pTwoSidedCard->Flip();
}

void CCardsDemoScreen::CentredItemChanged(CDynamicScroller* scroller, int32_t index)
{
    if (scroller != m_pTowerDeck)
        return;
    // Disabling all and then enabling one keeps a single live card, whichever was centred before.
    m_pTowerDeck->SetCardButtonsDisabled(true);
    if (CCard* card = m_pTowerDeck->GetCard(index))
        card->SetButtonsDisabled(false);
    // The cast gives null both for a missing card and for a card of another kind, so one check
    // covers the two.
    if (auto* tower = dynamic_cast<CTowerInfoItem*>(m_pTowerDeck->GetCard(index)))
        tower->PlayUnlockAnimations();
}

void CCardsDemoScreen::OpenTextInput()
{
    // The scripted tap may come while a person already has the input open; a second one is not
    // stacked on it.
    if (FindChildScreen(CTextInputScreen::ScreenName))
        return;
    auto* tower = dynamic_cast<CTowerInfoItem*>(m_pTowerDeck->GetCentredCard());
    const std::string current = tower ? tower->GetNameText()->GetText() : "";
    SKY_LOG("Cards demo: a text input screen opens for %s", current);
    // Passing this screen as the delegate is what brings the accepted text to TextAccepted.
    STextInputScreenData data(this, current, CardsDemoText(m_pLoc, "LOC_CARDS_DEMO_NAME_PLACEHOLDER"), "",
                              0.0f, 300.0f, 24, RETURN_KEY_DONE, 0);
    AddChildScreen(new CTextInputScreen(), &data, 0, PopupPriority);
}

void CCardsDemoScreen::TextAccepted(const std::string& text)
{
    // The centred card is looked up again, not remembered from OpenTextInput, so the text goes to
    // whichever card is centred now. Only the card's text object changes; the profile keeps no
    // name.
    if (auto* tower = dynamic_cast<CTowerInfoItem*>(m_pTowerDeck->GetCentredCard()))
        tower->GetNameText()->SetText(text);
    SKY_LOG("Cards demo: the centred tower is now called %s", text);
}

void CCardsDemoScreen::Draw()
{
    m_Scene.Draw(true);
}
