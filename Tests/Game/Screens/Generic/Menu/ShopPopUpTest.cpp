/*
 * Checks the shop popup from the packs a page offers, through prices and amounts, to purchases and
 * the deals sold over a game. A test writes the catalogue, settings or specials first and then
 * opens a shop, opening a new one after each change. A purchase runs from a button or a direct
 * store call to the local store, whose delegate grants it to the profile before the shop reacts
 * and closes. Presses need the popup at rest, which OpenShop() waits for.
 */
#include "Game/Screens/Generic/Menu/ShopPopUp.h"

#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Screens/Generic/Menu/BuyPopup.h"
#include "Game/Screens/Generic/Menu/PremiumCatalogue.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/LocalStore.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Tests/Game/Screens/Generic/Menu/StoreShopFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds one catalogue entry as a JSON object; callers join several with commas.
// ShopPack("StashOZedezoMoney", 1500) gives "TotalEnclosed": 1500 and the name key
// "LOC_SHOP_StashOZedezoMoney". `active` becomes "ActiveIfNoSKU", which counts only under the
// conditions the first test walks through.
std::string ShopPack(const std::string& type, int32_t total, bool active = true,
                     const std::string& kind = "ZedezoMoney")
{
    return R"({"Type": ")" + type + R"(", "ProductType": ")" + kind + R"(", "PopupIcon": "mm_pack_1",
        "TotalEnclosed": )" +
           std::to_string(total) + R"(, "BackupDisplayName": "LOC_SHOP_)" + type + R"(",
        "BackupDescription": "", "BackupPrice": "$9.99", "ActiveIfNoSKU": )" +
           (active ? "true" : "false") + "}";
}

// Grants as the game's own store delegate does, before the shop hears of the purchase.
struct ShopGrantingDelegate : CStoreInterfaceDelegate
{
    void ProductPurchased(std::string id) override
    {
        // Recorded before the profile check, so the list shows repeated grants even when there is
        // no profile to credit.
        granted.push_back(id);
        if (!profile)
            return;
        // The id's ending picks the currency: "zlt5handfulotokens" adds 250 tokens, while other
        // ids add 1500 zedezo money if the product table knows them and nothing if it does not.
        if (id.ends_with("otokens"))
            profile->AddTokens(250);
        else
            profile->AddZedezoMoney(GetStoreProductInfo(id) ? 1500 : 0, false);
    }
    CPlayerProfileV1* profile = nullptr;
    std::vector<std::string> granted;
};

// Looks only at direct children and needs the whole text to match, so "1,000" does not find
// "$1,000". Returns null when nothing matches.
const CTextObject* ShopTextOn(const CBasePositionableObject& object, const std::string& text)
{
    for (const CBasePositionableObject& child : object.GetChildren())
        if (const auto* found = dynamic_cast<const CTextObject*>(&child); found && found->GetText() == text)
            return found;
    return nullptr;
}

class ShopPopUpTest : public StoreShopTest
{
protected:
    ShopPopUpTest()
    {
        granting.profile = &p.Profile();
        // The sale twin is a product of its own with its own price. The bundle is not listed here,
        // yet the first test still finds it on the page, so a pack does not need a store entry to
        // be shown.
        StartStore(R"([{"id": "zlt5stashozedezomoney", "price": "1.99"},
                       {"id": "zlt5vaultozedezomoney", "price": "19.99"},
                       {"id": "zlt5vaultozedezomoney_sale", "price": "11.99"},
                       {"id": "zlt5handfulotokens", "price": "0.99"}])",
                   &granting);
    }

    CShopPopUp* OpenShop(int32_t currency)
    {
        // `data` lives only for this call, so the shop has to take what it needs from it before
        // OpenShop() returns.
        SShopPopUpData data;
        data.currency = currency;
        data.releaseGameOnClose = true;
        auto* shop = Open(new CShopPopUp(&p.registry), &data);
        EXPECT_TRUE(RunUntil(*shop, CPopupScreenBase::POPUP_STATIC));
        return shop;
    }
    std::vector<std::string> ProductIds(const CShopPopUp& shop) const
    {
        // Keeps the page's order, so comparing the result checks the order of the packs as well as
        // which are there.
        std::vector<std::string> ids;
        for (const CShopPopUpButton* button : shop.GetShopButtons())
            ids.push_back(button->GetItem().productId);
        return ids;
    }
    // During a sale a button carries the sale twin's id, so looking for the normal id then returns
    // null.
    CShopPopUpButton* Button(const CShopPopUp& shop, const std::string& productId) const
    {
        for (CShopPopUpButton* button : shop.GetShopButtons())
            if (button->GetItem().productId == productId)
                return button;
        return nullptr;
    }
    // The store's frame, then one of the popups'.
    void StoreFrame()
    {
        // The store goes first so that its answer can reach the popups within the same step.
        store.Process();
        Frame();
    }
    ShopGrantingDelegate granting;
};
} // namespace

// Pages of five show only the packs offered without store lists; a page of four shows them all
// once the settings carry a disabled list, and none the list names.
TEST_F(ShopPopUpTest, ThePacksOfAPageFollowTheActiveFlagAndTheDisabledList)
{
    const std::string five = ShopPack("StashOZedezoMoney", 1500) + "," +
                             ShopPack("BundleOZedezoMoney", 2500) + "," +
                             ShopPack("StackOZedezoMoney", 4250) + "," + ShopPack("PileOZedezoMoney", 18000) +
                             "," + ShopPack("MountainOZedezoMoney", 50000, false);
    // Product ids do not simply repeat the catalogue's types: StackOZedezoMoney is sold as
    // "zlt5pileozedezomoney" and PileOZedezoMoney as "zlt5vaultozedezomoney". The inactive
    // mountain pack is the one left out.
    const std::vector<std::string> active = {"zlt5stashozedezomoney", "zlt5bundleozedezomoney",
                                             "zlt5pileozedezomoney", "zlt5vaultozedezomoney"};
    // The token pack shares the catalogue but must not appear on the zedezo-money page.
    Catalogue(five + "," + ShopPack("HandfulOTokens", 5, true, "Tokens"));
    CShopPopUp* shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
    EXPECT_EQ(ProductIds(*shop), active);
    shop->ClosePopup();

    // Even an empty disabled list counts as a list, but with five packs the inactive mountain pack
    // stays hidden.
    Settings(R"({"disabledStoreProducts": []})");
    shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
    EXPECT_EQ(ProductIds(*shop), active);
    shop->ClosePopup();

    Catalogue(ShopPack("StashOZedezoMoney", 1500) + "," + ShopPack("BundleOZedezoMoney", 2500) + "," +
              ShopPack("PileOZedezoMoney", 18000) + "," + ShopPack("MountainOZedezoMoney", 50000, false));
    // The list names catalogue types, not product ids. Of the four packs the bundle drops out, and
    // the mountain pack now shows although its flag is false.
    Settings(R"({"disabledStoreProducts": ["BundleOZedezoMoney"]})");
    shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
    EXPECT_EQ(ProductIds(*shop), (std::vector<std::string>{"zlt5stashozedezomoney", "zlt5vaultozedezomoney",
                                                           "zlt5mountainozedezomoney"}));
    shop->ClosePopup();

    // Settings that are not an object give no list, so the active flag decides again: four packs
    // less the mountain one leave three.
    Settings(R"("not an object")");
    shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
    EXPECT_EQ(ProductIds(*shop).size(), 3u);
    EXPECT_TRUE(shop->GetDisabledProducts().empty());
    // The catalogue now holds no token pack, so this page is empty.
    shop = OpenShop(SShopPopUpData::TokensShop);
    EXPECT_EQ(ProductIds(*shop), std::vector<std::string>{});
}

// A sale buys the sale twin and strikes the normal price through; a multiplier shows in the amount
// texts, never on a zedezo-money pack's face, and on a token pack's face.
TEST_F(ShopPopUpTest, SalesAndMultipliersChangeWhatIsBoughtAndShown)
{
    Catalogue(ShopPack("PileOZedezoMoney", 1000) + "," + ShopPack("HandfulOTokens", 1000, true, "Tokens"));
    // The special names the pack by its catalogue type; the button is then found under the sale
    // id.
    Special(113, 1.0f, {"PileOZedezoMoney"});
    CShopPopUp* shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
    CShopPopUpButton* pile = Button(*shop, "zlt5vaultozedezomoney_sale");
    ASSERT_NE(pile, nullptr);
    EXPECT_NE(ShopTextOn(*pile, "11.99"), nullptr);
    // Both prices come from the store's product list, not from the catalogue's "$9.99" backup
    // price.
    const CTextObject* struck = ShopTextOn(*pile, "19.99");
    ASSERT_NE(struck, nullptr);
    EXPECT_EQ(struck->GetChildren().size(), 1u) << "the stroke over the normal price";
    shop->ClosePopup();

    // Clears the sale so that the multipliers are tested alone and the pack returns to its normal
    // id.
    CSpecialsManager::GetInstance()->ClearSpecials();
    Special(CSpecialsManager::ZedezoMoneyModify, 2.0f);
    Special(CSpecialsManager::TokensModify, 2.0f);
    shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
    pile = Button(*shop, "zlt5vaultozedezomoney");
    ASSERT_NE(pile, nullptr);
    // The face keeps the catalogue's 1,000 while the amount text shows 1,000 x 2 = 2,000.
    EXPECT_NE(ShopTextOn(*pile, "$1,000"), nullptr);
    EXPECT_EQ(pile->GetItem().amountText, "2,000 " + loc.GetText(418));
    shop->ClosePopup();
    shop = OpenShop(SShopPopUpData::TokensShop);
    CShopPopUpButton* tokens = Button(*shop, "zlt5handfulotokens");
    ASSERT_NE(tokens, nullptr);
    EXPECT_NE(ShopTextOn(*tokens, "2,000"), nullptr);
}

// Offline the player is told so and nothing waits; a store that is not ready says that instead.
// The currency display never buys.
TEST_F(ShopPopUpTest, APackBoughtOfflineOnlyAlerts)
{
    Catalogue(ShopPack("StashOZedezoMoney", 1500));
    CShopPopUp* shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
    services.app.SetReachability(0);
    Press(*shop, Button(*shop, "zlt5stashozedezomoney"));
    EXPECT_TRUE(log.Contains("Alert: " + loc.GetText(3089) + ": " + loc.GetText(3091)));
    // Gives a purchase that had wrongly been started a frame in which to show its loading screen.
    StoreFrame();
    EXPECT_EQ(shop->FindChildScreen(CTransitionScreen::ScreenName), nullptr);

    p.t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile, R"({"PaymentsAllowed": false})");
    // The store is initialised again so that it takes up the catalogue that forbids payments.
    store.Init("");
    // The device is still offline here, so this also shows that a store that is not ready is
    // reported ahead of a missing connection.
    Press(*shop, Button(*shop, "zlt5stashozedezomoney"));
    EXPECT_TRUE(log.Contains("Alert: " + loc.GetText(3089) + ": " + loc.GetText(468)));
    ASSERT_NE(shop->GetCurrencyDisplay(), nullptr);
    // Back online, so the connection cannot be what keeps the currency display from buying.
    services.app.SetReachability(1);
    Press(*shop, shop->GetCurrencyDisplay());
    StoreFrame();
    EXPECT_TRUE(granting.granted.empty());
}

// A purchase is granted once and closes the shop; a cancel or a failure ends the wait and keeps it;
// an answer that never comes ends the wait after 25 s, and the late purchase is still granted.
TEST_F(ShopPopUpTest, EveryOutcomeEndsTheWaitAndAPurchaseClosesTheShop)
{
    Catalogue(ShopPack("StashOZedezoMoney", 1500));
    for (ePurchaseOutcome outcome : {ePurchaseOutcome::Cancelled, ePurchaseOutcome::Failed})
    {
        SCOPED_TRACE(static_cast<int>(outcome));
        CShopPopUp* shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
        // Goes straight to the store because a button press offers no way to choose the outcome.
        store.Purchase("zlt5stashozedezomoney", outcome);
        DeliverOutcomes(*shop);
        ASSERT_TRUE(shop->IsLoadFinished());
        RunUntilGone(*shop, CTransitionScreen::ScreenName);
        // About half a second at 64 frames a second, enough for a mistaken close to move the popup
        // out of its static state.
        for (int i = 0; i < 30; ++i)
            Frame();
        EXPECT_EQ(shop->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
        shop->ClosePopup();
        // The old shop must be gone before the next one opens, as shops are looked up by screen
        // name.
        RunUntilGone(*parent, CShopPopUp::ScreenName);
    }

    CShopPopUp* shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
    const uint32_t before = p.Profile().ZedezoMoney;
    // Listens from before the press, so a second update for the same purchase would be counted
    // too.
    ReceivedEvents<CZedezoMoneyUpdated> updates(p.events);
    Press(*shop, Button(*shop, "zlt5stashozedezomoney"));
    DeliverOutcomes(*shop);
    EXPECT_EQ(granting.granted, std::vector<std::string>{"zlt5stashozedezomoney"});
    EXPECT_EQ(p.Profile().ZedezoMoney, before + 1500);
    ASSERT_EQ(updates.events.size(), 1u);
    EXPECT_EQ(updates.events[0].m_zedezoMoney, before + 1500);
    RunUntilGone(*parent, CShopPopUp::ScreenName);
    EXPECT_EQ(parent->FindChildScreen(CShopPopUp::ScreenName), nullptr);
    // Counted again after the close, to show that closing does not grant the pack a second time.
    EXPECT_EQ(granting.granted.size(), 1u);
}

// The token page's display follows the tokens a purchase grants, and never shows zedezo money.
TEST_F(ShopPopUpTest, TheTokenPageShowsTheTokensAPurchaseGrants)
{
    Catalogue(ShopPack("HandfulOTokens", 250, true, "Tokens"));
    p.Profile().Tokens = 40;
    CShopPopUp* shop = OpenShop(SShopPopUpData::TokensShop);
    ASSERT_NE(shop->GetCurrencyDisplay(), nullptr);
    const CTextObject* amount = shop->GetCurrencyDisplay()->GetAmountText();
    ASSERT_NE(amount, nullptr);
    EXPECT_EQ(amount->GetText(), "40");
    // A zedezo-money update must leave the token display alone.
    p.events.SendEvent(new CZedezoMoneyUpdated(p.Profile().ZedezoMoney));
    EXPECT_EQ(amount->GetText(), "40");

    Press(*shop, Button(*shop, "zlt5handfulotokens"));
    DeliverOutcomes(*shop);
    EXPECT_EQ(granting.granted, std::vector<std::string>{"zlt5handfulotokens"});
    EXPECT_EQ(p.Profile().Tokens, 290u);
    // 40 + 250 = 290. Read while the shop is still there, since `amount` belongs to its display.
    EXPECT_EQ(amount->GetText(), "290");
    EXPECT_TRUE(RunUntilGone(*parent, CShopPopUp::ScreenName));
}

// Starts the wait without a purchase, so no answer can come from the store. The wait has to
// outlast 20 s, end by itself and leave the shop open, and a purchase that arrives afterwards is
// still granted and closes the shop.
TEST_F(ShopPopUpTest, AWaitWithoutAnAnswerEndsAfterItsLimit)
{
    Catalogue(ShopPack("StashOZedezoMoney", 1500));
    CShopPopUp* shop = OpenShop(SShopPopUpData::ZedezoMoneyShop);
    shop->TransactionStarted();
    CBaseScreen* wait = shop->FindChildScreen(CTransitionScreen::ScreenName);
    ASSERT_NE(wait, nullptr);
    // A loading screen that is still loading is started by hand, so that the frames below count
    // towards its limit.
    if (wait->GetState() == CBaseScreen::STATE_LOADING)
        wait->Start();
    // 64 frames make a second, so this is 1,280 frames or 20 s, short of the 25 s limit;
    // RunUntilGone() below covers the rest.
    for (int i = 0; i < 64 * 20; ++i)
        Frame();
    EXPECT_NE(shop->FindChildScreen(CTransitionScreen::ScreenName), nullptr) << "20 s: still waiting";
    EXPECT_TRUE(RunUntilGone(*shop, CTransitionScreen::ScreenName));
    EXPECT_EQ(shop->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    store.Purchase("zlt5stashozedezomoney", ePurchaseOutcome::Purchased);
    DeliverOutcomes(*shop);
    EXPECT_EQ(granting.granted, std::vector<std::string>{"zlt5stashozedezomoney"});
    EXPECT_TRUE(RunUntilGone(*parent, CShopPopUp::ScreenName));
}

// Over a game: the deals spend zedezo money through the buy popup and reach the game; a player who
// cannot pay is sent to the zedezo-money shop and spends nothing.
TEST_F(ShopPopUpTest, TheDealsOverAGamePayWithZedezoMoney)
{
    UseGameScreen(false);
    // At difficulty 3 the page offers only the cash deal; at 0, further down, it offers the lives
    // deal as well.
    record.m_Difficulty = 3;
    CShopPopUp* shop = OpenShop(SShopPopUpData::CashAndLivesShop);
    EXPECT_EQ(ProductIds(*shop), std::vector<std::string>{CShopPopUp::CashDeal});
    EXPECT_TRUE(game.IsOverlayPaused());
    shop->ClosePopup();
    RunUntilGone(*parent, CShopPopUp::ScreenName);
    EXPECT_FALSE(game.IsOverlayPaused()) << "released on close";

    record.m_Difficulty = 0;
    p.Profile().ZedezoMoney = 600;
    const double cash = record.m_Cash;
    shop = OpenShop(SShopPopUpData::CashAndLivesShop);
    EXPECT_EQ(ProductIds(*shop), (std::vector<std::string>{CShopPopUp::LivesDeal, CShopPopUp::CashDeal}));
    // A deal opens the buy popup instead of going to the store, so paying takes a second press
    // there.
    Press(*shop, Button(*shop, CShopPopUp::CashDeal));
    auto* buy = dynamic_cast<CBuyPopupBase*>(RunUntilChild(*shop, CBuyPopupBase::ScreenName));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(RunUntil(*buy, CPopupScreenBase::POPUP_STATIC));
    Press(*buy, buy->GetBuyButton());
    // The deal costs 500 of the 600 zedezo money and adds 10,000 to the game's cash.
    EXPECT_EQ(p.Profile().ZedezoMoney, 100u);
    EXPECT_EQ(record.m_Cash, cash + 10000.0);
    RunUntilGone(*parent, CShopPopUp::ScreenName);

    // Too little for the lives deal, so the buy button has to lead to the zedezo-money shop.
    p.Profile().ZedezoMoney = 299;
    shop = OpenShop(SShopPopUpData::CashAndLivesShop);
    Press(*shop, Button(*shop, CShopPopUp::LivesDeal));
    buy = dynamic_cast<CBuyPopupBase*>(RunUntilChild(*shop, CBuyPopupBase::ScreenName));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(RunUntil(*buy, CPopupScreenBase::POPUP_STATIC));
    Press(*buy, buy->GetBuyButton());
    // The second shop opens as a child of the buy popup, so it is searched for there and not under
    // the first shop.
    auto* moneyShop = dynamic_cast<CShopPopUp*>(RunUntilChild(*buy, CShopPopUp::ScreenName));
    ASSERT_NE(moneyShop, nullptr);
    EXPECT_EQ(moneyShop->GetCurrency(), SShopPopUpData::ZedezoMoneyShop);
    EXPECT_EQ(p.Profile().ZedezoMoney, 299u);
}
