/*
 * Checks the special agent shop by opening it under a test parent, advancing frames by hand and
 * reading back its deck, cards, money and events. The fixture writes the shop's JSON and sets up
 * the managers, its helpers open, centre, press and close, and each test varies one input such as
 * the settings, a special, experience or money. Waiting is done in frames, so a result that needs
 * time is read only after enough of them have run. The starter position, the SKU settings and the
 * specials outlive a single shop, so the fixture resets them both before and after each test.
 */
#include "Game/Screens/Shops/SpecialAgentScreen.h"

#include "Game/Events/PopupEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/AgentItem.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/StoreInterface.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The order matters, because the tests address cards by index: MeerkatSpy is 0, Pontoon 1,
// AngrySquirrel 2, PuffetberryBush 3 and Wexmoor 4. The costs are used in the money sums too, so
// changing one means changing the amounts the tests start with. The Pro entries carry no cost of
// their own.
constexpr const char* ShopAgents = R"({"Agents": [
    {"Type": "MeerkatSpy", "Cost": 30, "Avatar": "meerkatspy_avatar", "Icon": "meerkatspy_icon",
     "Pro": {"Type": "MeerkatSpyPro", "Avatar": "meerkatspypro_avatar", "Icon": "meerkatspypro_icon"}},
    {"Type": "Pontoon", "Cost": 40, "Avatar": "pontoon_avatar", "Icon": "pontoon_icon", "Offset": 4.5,
     "Pro": {"Type": "PontoonPro", "Avatar": "pontoonpro_avatar", "Icon": "pontoonpro_icon"}},
    {"Type": "AngrySquirrel", "Cost": 25, "Avatar": "angrysquirrel_avatar", "Icon": "angrysquirrel_icon",
     "Pro": {"Type": "AngrySquirrelPro", "Avatar": "angrysquirrelpro_avatar", "Icon": "angrysquirrelpro_icon"}},
    {"Type": "PuffetberryBush", "Cost": 30, "Avatar": "puffetberrybush_avatar", "Icon": "puffetberrybush_icon",
     "Pro": {"Type": "PuffetberryBushPro", "Avatar": "puffetberrybushpro_avatar", "Icon": "puffetberrybushpro_icon"}},
    {"Type": "Wexmoor", "Cost": 90, "Avatar": "wexmoor_avatar", "Icon": "wexmoor_icon",
     "Pro": {"Type": "WexmoorPro", "Avatar": "wexmoorpro_avatar", "Icon": "wexmoorpro_icon"}}
]})";

// The shop over a player profile with five agents (the default starter fourth), whose Pro
// threshold is 2,000 experience; the help counts as seen unless a test clears it.
class SpecialAgentScreenTest : public EndOfGameTest
{
protected:
    SpecialAgentScreenTest()
    {
        // The store is a member, so it already exists when the constructor body takes its address,
        // and it is destroyed only after the destructor body has taken the screens down.
        parent->m_pFileIO = p.t.io.get();
        parent->m_pStore = &store;
        parent->m_pEventManager = &p.events;
        p.registry.m_pStore = &store;
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        p.registry.m_pFontManager = &fonts;
        CSpecialAgentScreen::ResetStarterPosition();
        WMSKUSettings::GetInstance()->Reset();
        CSpecialsManager::GetInstance()->ClearSpecials();
        // Both forms of each agent need a tower definition, since a card can show either one. The
        // single rank at 2,000 XP is the threshold that the experience texts and bar widths are
        // checked against.
        for (const char* agent : {"MeerkatSpy", "MeerkatSpyPro", "Pontoon", "PontoonPro", "AngrySquirrel",
                                  "AngrySquirrelPro", "PuffetberryBush", "PuffetberryBushPro", "Wexmoor", "WexmoorPro"})
            p.DefineTower({.name = agent, .agent = true, .gatewaysA = R"([{"Rank": 1, "XP": 2000}])"});
        Shop(ShopAgents);
        // Without this the shop would wait behind its help box, and OpenShop would not find it
        // static.
        p.Profile().SetViewedScreenHelp(CSpecialAgentScreen::ScreenName);
        UseShops(false, true);
    }
    ~SpecialAgentScreenTest() override
    {
        // The screens go first, while the texture and font managers are still registered; only
        // then are those pointers cleared.
        parent->DestroyScreenTree();
        // The base destructor runs after this one, so it is left a new parent in place of the one
        // whose tree was just destroyed.
        parent = new PopupParent();
        p.registry.m_pTextureManager = nullptr;
        p.registry.m_pFontManager = nullptr;
        CSpecialAgentScreen::ResetStarterPosition();
        WMSKUSettings::GetInstance()->Reset();
        CSpecialsManager::GetInstance()->ClearSpecials();
    }

    // Replaces the shop file. A test that wants other agents must call this before it opens the
    // shop.
    void Shop(const std::string& json) const
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + CSpecialAgentScreen::ShopFile, json);
    }
    void ProAgentSpecial(float modifier)
    {
        SSpecial special;
        special.type = CSpecialAgentScreen::ProAgentSpecial;
        special.modifier = modifier;
        CSpecialsManager::GetInstance()->AddSpecial(special, special.type);
    }
    // Returns the shop once its opening has finished. The check is an EXPECT because an ASSERT
    // can't be used in a function that returns a value, so a failed opening still hands back the
    // pointer.
    CSpecialAgentScreen* OpenShop()
    {
        auto* shop = new CSpecialAgentScreen(&p.registry);
        shop->m_ScreenTable = table;
        Open(shop, nullptr);
        EXPECT_TRUE(RunUntil(*shop, CPopupScreenBase::POPUP_STATIC));
        return shop;
    }
    // Runs frames until the parent no longer has the shop, so the caller's pointer must not be
    // used afterwards.
    void CloseShop(CSpecialAgentScreen* shop)
    {
        shop->ClosePopup();
        EXPECT_TRUE(RunUntilGone(*parent, CSpecialAgentScreen::ScreenName));
    }
    // Hands the tap straight to the shop's button handler, without touch input or a frame. Callers
    // run a frame themselves before they read what was bought.
    void PressBuy(CSpecialAgentScreen& shop)
    {
        CAgentItem* agent = shop.GetCentredAgent();
        ASSERT_NE(agent, nullptr);
        SButtonCB tap;
        tap.event = BUTTON_EVENT_TAPPED;
        shop.ButtonPressed(agent->GetCardButton(), tap);
    }
    // Scroll positions are negative indices, so card 4 sits at -4.0. The frames let the deck
    // settle there, and also let the shop react to the newly centred card.
    void Centre(CSpecialAgentScreen& shop, int32_t index)
    {
        shop.GetDeck()->SetScrollPosition(-static_cast<float>(index));
        for (int i = 0; i < 30; ++i)
            Frame();
        ASSERT_EQ(shop.GetDeck()->GetCentredIndex(), index);
    }

    CStoreInterface store;
};
} // namespace

// A known name opens on its own card and an unknown name on the first. A missing name, one that is
// not a string, or settings that are not an object give the default, index 3.
TEST_F(SpecialAgentScreenTest, TheDeckOpensOnTheStarterAgentAndKeepsThatPlaceForTheProcess)
{
    const struct
    {
        const char* settings;
        int32_t centred;
    } cases[] = {
        {R"({"starterAgent": "AngrySquirrel"})", 2},
        {R"({"starterAgent": "NoSuchAgent"})", 0},
        {R"("not an object")", 3},
        {R"({"starterAgent": 7})", 3},
        {R"({})", 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.settings);
        // The place is kept between shops, so without this reset every case after the first would
        // see the first one's result.
        CSpecialAgentScreen::ResetStarterPosition();
        Settings(c.settings);
        CSpecialAgentScreen* shop = OpenShop();
        EXPECT_EQ(shop->GetAgentCount(), 5);
        EXPECT_EQ(shop->GetDeck()->GetCentredIndex(), c.centred);
        CloseShop(shop);
    }
    // Found once, the place stays however the setting changes.
    CSpecialAgentScreen::ResetStarterPosition();
    Settings("{}");
    CloseShop(OpenShop());
    Settings(R"({"starterAgent": "Pontoon"})");
    CSpecialAgentScreen* shop = OpenShop();
    EXPECT_EQ(shop->GetDeck()->GetCentredIndex(), 3);
    // The stored place is a scroll position, so index 3 is kept as -3.
    EXPECT_FLOAT_EQ(CSpecialAgentScreen::GetStarterPosition(), -3.0f);
}

// With the special, every card is Pro. Without it only Pontoon is, since its 2,000 XP reaches the
// threshold while MeerkatSpy's 500 does not.
TEST_F(SpecialAgentScreenTest, TheProAgentSpecialOrTheThresholdShowsTheProCard)
{
    p.Profile().AddTowerXP(TowerType::Pontoon, 2000.0f);
    p.Profile().AddTowerXP(TowerType::MeerkatSpy, 500.0f);
    const std::string pro = loc.GetText(CAgentItem::ProText);
    for (float modifier : {1.0f, 0.0f})
    {
        SCOPED_TRACE(modifier);
        CSpecialsManager::GetInstance()->ClearSpecials();
        // A modifier of 0 here means that no special is added at all, not that one is added with
        // the value 0.
        if (modifier > 0.0f)
            ProAgentSpecial(modifier);
        CSpecialAgentScreen* shop = OpenShop();
        for (int32_t index = 0; index < shop->GetAgentCount(); ++index)
        {
            const CAgentItem& agent = *shop->GetAgent(index);
            SCOPED_TRACE(index);
            const bool expectPro = modifier > 0.0f || index == 1;
            EXPECT_EQ(agent.IsPro(), expectPro);
            EXPECT_EQ(CTowerFactory::IsProVersion(agent.GetTowerType()), expectPro);
            const CSprite* fill = agent.GetXpFill();
            ASSERT_NE(fill, nullptr);
            // The fill is 10 narrower than its bar when full, so this width is the base for the
            // partial fill as well.
            const float full = agent.GetXpBar()->GetScaledW() - 10.0f;
            if (expectPro)
            {
                EXPECT_EQ(agent.GetXpText()->GetText(), pro);
                EXPECT_NEAR(fill->GetScaledW(), full, 1e-3f);
            }
            else
                EXPECT_EQ(agent.GetXpText()->GetText(), index == 0 ? "XP 500/2000" : "XP 0/2000");
        }
        // MeerkatSpy has 500 of 2,000 XP, so its fill is a quarter of the full width unless the
        // special makes it Pro.
        EXPECT_NEAR(shop->GetAgent(0)->GetXpFill()->GetScaledW(),
                    modifier > 0.0f ? shop->GetAgent(0)->GetXpBar()->GetScaledW() - 10.0f
                                    : 0.25f * (shop->GetAgent(0)->GetXpBar()->GetScaledW() - 10.0f),
                    1e-3f);
        CloseShop(shop);
    }
}

// The 60 held pays for exactly two MeerkatSpy at 30 each, which makes the third press the one that
// can't be paid.
TEST_F(SpecialAgentScreenTest, ABuyPaysFirstThenAddsTheAgentAndPostsOneTipAtClose)
{
    // The recorders are set up before the shop opens, so they catch everything it posts.
    ReceivedEvents<CTowerPurchaseAgentEvent> bought(p.events);
    ReceivedEvents<CTipPopupEvent> tips(p.events);
    p.Profile().ZedezoMoney = 60;
    CSpecialAgentScreen* shop = OpenShop();
    Centre(*shop, 0);
    for (int purchase = 1; purchase <= 2; ++purchase)
    {
        PressBuy(*shop);
        EXPECT_EQ(shop->GetCloseOperation(), CSpecialAgentScreen::ClosePurchase);
        Frame();
        EXPECT_EQ(p.Profile().GetTowerInventoryCount(TowerType::MeerkatSpy), static_cast<uint32_t>(purchase));
    }
    EXPECT_EQ(p.Profile().ZedezoMoney, 0u) << "exactly the cost leaves nothing";
    ASSERT_EQ(bought.events.size(), 2u);
    EXPECT_EQ(bought.events[1].AgentType, TowerType::MeerkatSpy);
    EXPECT_TRUE(tips.events.empty());
    EXPECT_EQ(shop->GetZedezoMoneyButton()->GetAmountText()->GetText(), "$0");
    // The count on the card is read only after these frames, whereas the inventory is already
    // right one frame after each press.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_EQ(shop->GetCentredAgent()->GetShownCount(), 2);

    // With nothing left the buy press opens the zedezo-money shop and adds nothing.
    store.m_bShopAvailable = true;
    PressBuy(*shop);
    EXPECT_EQ(shop->GetCloseOperation(), CSpecialAgentScreen::CloseNone);
    auto* moneyShop = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*shop, "ShopPopUp"));
    ASSERT_NE(moneyShop, nullptr);
    EXPECT_EQ(p.Profile().GetTowerInventoryCount(TowerType::MeerkatSpy), 2u);
    EXPECT_EQ(bought.events.size(), 2u);
    ASSERT_TRUE(RunUntil(*moneyShop, CPopupScreenBase::POPUP_STATIC));
    moneyShop->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*shop, "ShopPopUp"));
    EXPECT_TRUE(RunUntil(*shop, CPopupScreenBase::POPUP_STATIC)) << "the shop's buttons come back";

    CloseShop(shop);
    // Two purchases still give a single tip, and it arrives only with the close.
    ASSERT_EQ(tips.events.size(), 1u);
    EXPECT_EQ(tips.events[0].TipValue, CSpecialAgentScreen::AgentTip);
}

// The Pro card sells at the cost of its base entry: 100 less Pontoon's 40 leaves 60, and the plain
// Pontoon count stays at 0.
TEST_F(SpecialAgentScreenTest, AProCardBuysTheProAgent)
{
    ProAgentSpecial(1.0f);
    p.Profile().ZedezoMoney = 100;
    CSpecialAgentScreen* shop = OpenShop();
    Centre(*shop, 1);
    PressBuy(*shop);
    Frame();
    EXPECT_EQ(p.Profile().GetTowerInventoryCount(TowerType::PontoonPro), 1u);
    EXPECT_EQ(p.Profile().GetTowerInventoryCount(TowerType::Pontoon), 0u);
    EXPECT_EQ(p.Profile().ZedezoMoney, 60u);
}

TEST_F(SpecialAgentScreenTest, TheFirstVisitShowsTheHelpOnceAndTheShopOpensAfterIt)
{
    p.Profile().SetViewedScreenHelp(CSpecialAgentScreen::ScreenName, false);
    // Opened by hand because OpenShop waits for the static state, which the shop can't reach until
    // the help has closed.
    auto* shop = new CSpecialAgentScreen(&p.registry);
    shop->m_ScreenTable = table;
    Open(shop, nullptr);
    EXPECT_EQ(shop->GetPopupState(), CPopupScreenBase::POPUP_WAITING_TO_OPEN);
    CBaseScreen* help = RunUntilChild(*shop, "InfoBoxPopUp");
    ASSERT_NE(help, nullptr);
    // The help is marked as seen while it is still open, not when it closes.
    EXPECT_TRUE(p.Profile().HasViewedScreenHelp(CSpecialAgentScreen::ScreenName));
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(shop->GetChildren().size(), 1u) << "the help opens once";
    auto* box = dynamic_cast<CPopupScreenBase*>(help);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(RunUntil(*box, CPopupScreenBase::POPUP_STATIC));
    box->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*shop, "InfoBoxPopUp"));
    EXPECT_TRUE(RunUntil(*shop, CPopupScreenBase::POPUP_STATIC));
    CloseShop(shop);

    CSpecialAgentScreen* again = OpenShop();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_EQ(again->FindChildScreen("InfoBoxPopUp"), nullptr);
}

// No frame runs between the buy press and the first tap, as when one touch reaches both the button
// and the deck. The press uses up that one tap, and the next turns the card.
TEST_F(SpecialAgentScreenTest, ATapAfterABuyPressDoesNotTurnTheCard)
{
    CSpecialAgentScreen* shop = OpenShop();
    CAgentItem* agent = shop->GetCentredAgent();
    PressBuy(*shop);
    shop->ItemTapped(shop->GetDeck(), shop->GetDeck()->GetCentredIndex());
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_FALSE(agent->IsShowingBack());
    shop->ItemTapped(shop->GetDeck(), shop->GetDeck()->GetCentredIndex());
    for (int i = 0; i < 40; ++i)
        Frame();
    EXPECT_TRUE(agent->IsShowingBack()) << "a plain tap turns the centred card";
}

// Reading stops at the first bad element, so in the first case Pontoon without a cost also keeps
// the valid Wexmoor after it out. A cost given as a string, an unknown type and an element that is
// not an object count as bad too.
TEST_F(SpecialAgentScreenTest, ABadElementEndsTheDeckWithTheCardsBeforeIt)
{
    const struct
    {
        const char* json;
        int32_t cards;
    } cases[] = {
        {R"({"Agents": [{"Type": "MeerkatSpy", "Cost": 30, "Avatar": "a", "Icon": "i"},
                        {"Type": "Pontoon", "Avatar": "a", "Icon": "i"},
                        {"Type": "Wexmoor", "Cost": 90, "Avatar": "a", "Icon": "i"}]})",
         1},
        {R"({"Agents": [{"Type": "MeerkatSpy", "Cost": "30", "Avatar": "a", "Icon": "i"}]})", 0},
        {R"({"Agents": [{"Type": "NoSuchTower", "Cost": 30, "Avatar": "a", "Icon": "i"}]})", 0},
        {R"({"Agents": [{"Type": "MeerkatSpy", "Cost": 30, "Avatar": "a", "Icon": "i"}, 5]})", 1},
        {R"({"NoAgents": []})", 0},
        {"not json", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.json);
        Shop(c.json);
        CSpecialAgentScreen* shop = OpenShop();
        EXPECT_EQ(shop->GetAgentCount(), c.cards);
        p.Profile().ZedezoMoney = 100;
        // With 100 in hand any card here is affordable, so the answer depends only on whether
        // there is a card at all.
        EXPECT_EQ(shop->CanAffordAgent(), c.cards > 0);
        CloseShop(shop);
    }
}

// Whether a card is new is settled per opening: centring Wexmoor marks it viewed in the profile,
// yet the card stays new in this shop and is plain only in the next.
TEST_F(SpecialAgentScreenTest, TheWexmoorCardGlowsUntilViewed)
{
    CSpecialAgentScreen* shop = OpenShop();
    Centre(*shop, 4);
    EXPECT_TRUE(shop->GetAgent(4)->IsNew());
    // The card shows the shop's own glow object rather than one of its own.
    EXPECT_EQ(shop->GetAgent(4)->GetGlow(), shop->GetGlow());
    EXPECT_TRUE(p.Profile().HasViewedAgent(TowerType::Wexmoor));
    Centre(*shop, 3);
    EXPECT_EQ(shop->GetAgent(3)->GetGlow(), nullptr);
    CloseShop(shop);
    CSpecialAgentScreen* later = OpenShop();
    EXPECT_FALSE(later->GetAgent(4)->IsNew());
    Centre(*later, 4);
    EXPECT_EQ(later->GetAgent(4)->GetGlow(), nullptr);
}
