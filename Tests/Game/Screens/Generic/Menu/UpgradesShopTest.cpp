/*
 * Checks the premium shop screen against a local store: which cards it shows and in what order,
 * how they look in each state, and what happens when one is bought, switched, restored or
 * requested by the store. A test writes the catalogue, settings and profile before it opens the
 * shop. It then centres a card, presses its button and delivers the store's outcome, which reaches
 * the profile through the shared grants object and the shop's own cards after that. Purchases with
 * zedezo money and light switches take effect within the press itself.
 */
#include "Game/Screens/Generic/Menu/UpgradesShop.h"

#include "Game/Application/GameServiceReactions.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Game/Profile/FakeSubscriptionManager.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Screens/Generic/Menu/FakeSubscriptionAwardScreen.h"
#include "Game/Screens/Generic/Menu/ShopItemCard.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/StringHelper.h"
#include "Support/AnalyticsRecorder.h"
#include "Tests/Game/Screens/Generic/Menu/StoreShopFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Builds one catalogue entry. The extra text is raw JSON members without a leading comma, such as
// "MMCost": 100, and nothing is escaped, so both arguments must already be valid inside JSON.
std::string PremiumEntry(const std::string& type, const std::string& extra = "")
{
    return R"({"Type": ")" + type + R"(", "Icon": "shop_icon", "BackupDisplayName": "LOC_SHOP_)" + type +
           R"(", "BackupDescription": "", "BackupPrice": "$0.99")" + (extra.empty() ? "" : ", " + extra) + "}";
}

// Makes the store's answer from the game's own product table, so each product there has a price in
// the tests and a new row needs no change here.
std::string UpgradeShopStoreProducts()
{
    std::string products;
    for (const SStoreProductInfo& row : GetStoreProducts())
        products += std::string(products.empty() ? "" : ",") + R"({"id": ")" + row.m_PlatformProductID +
                    R"(", "price": "$)" + row.m_DefaultPrice + R"("})";
    return "[" + products + "]";
}

class UpgradeShopTest : public StoreShopTest
{
protected:
    // The store is started and processed once before any shop opens. The help is marked as seen so
    // that it does not come up over the shop under test.
    UpgradeShopTest()
    {
        StartStore(UpgradeShopStoreProducts(), &grants);
        store.Process();
        p.Profile().SetViewedScreenHelp(CUpgradeShopScreen::ScreenName);
    }

    // The order of the entries matters: the cards follow it, apart from sales, which move to the
    // front.
    void CatalogueOf(const std::vector<std::string>& entries)
    {
        std::string joined;
        for (const std::string& entry : entries)
            joined += (joined.empty() ? "" : ",") + entry;
        Catalogue(joined);
    }
    // Takes catalogue type names, not the platform IDs that the cards report.
    void Sale(std::vector<std::string> names) { Special(113, 1.0f, std::move(names)); }
    // The packet is a local that ends with this call, after the shop has finished opening. An
    // empty focus asks for no particular card.
    CUpgradeShopScreen* OpenShop(const std::string& focus = "")
    {
        const SUpgradeShopScreenPacket packet(focus);
        auto* shop = Open(new CUpgradeShopScreen(&p.registry), &packet);
        EXPECT_TRUE(RunUntil(*shop, CPopupScreenBase::POPUP_STATIC));
        return shop;
    }
    // Runs frames until the shop has left the parent, so the caller's pointer must not be used
    // afterwards.
    void CloseShop(CUpgradeShopScreen* shop)
    {
        shop->ClosePopup();
        RunUntilGone(*parent, CUpgradeShopScreen::ScreenName);
    }
    // Gives the IDs the cards would buy, in deck order: a card on sale reports its "_sale" twin
    // and the restore card reports "Restore".
    static std::vector<std::string> Ids(const CUpgradeShopScreen& shop)
    {
        std::vector<std::string> ids;
        for (const CShopItemCard* card : shop.GetCards())
            ids.push_back(card->GetBuyProductId());
        return ids;
    }
    void StoreFrame(CUpgradeShopScreen& shop)
    {
        DeliverOutcomes(shop);
        Frame();
    }
    // Jumps to the card instead of paging there. Fails the test if no card buys that ID, which
    // would otherwise leave the following press on a different card.
    void Centre(CUpgradeShopScreen& shop, const std::string& id)
    {
        const auto& cards = shop.GetCards();
        for (size_t index = 0; index < cards.size(); ++index)
            if (cards[index]->GetBuyProductId() == id)
            {
                // The scroll position is the negated index: the card at index 2 is centred at -2.
                shop.GetDeck()->SetScrollPosition(-static_cast<float>(index));
                // The shop is told of the new centre by hand, so that it acts on this card without
                // waiting for a frame.
                shop.CentredItemChanged(shop.GetDeck(), shop.GetDeck()->GetCurrentIndex());
                return;
            }
        ADD_FAILURE() << id << " has no card";
    }

    // Has to stay above grants, whose initialiser uses it: members are initialised in the order
    // they are declared.
    bool saveProfile = false;
    CGameServiceReactions grants{p.registry, nullptr, saveProfile};
};
} // namespace

// Without settings only the entries offered without store lists show, the three built-in hidden
// products never; a present list shows the others; enabling the saver shows it, and an earlier
// saver's remaining awards show it even when disabled; an owned upgrade shows though disabled.
TEST_F(UpgradeShopTest, TheSettingsAndThePlayersPurchasesDecideWhichCardsShow)
{
    // One entry for each rule: offered without lists, withheld without lists by ActiveIfNoSKU, the
    // saver that has to be enabled, and a toggle upgrade that can be owned.
    CatalogueOf({PremiumEntry("StashOZedezoMoney", R"("ProductType": "ZedezoMoney")"),
               PremiumEntry("MountainOZedezoMoney", R"("ActiveIfNoSKU": false, "ProductType": "ZedezoMoney")"),
               PremiumEntry("ZedezoMoneySaver"), PremiumEntry("HealthyBananas", R"("IsToggle": true)")});
    struct SCase
    {
        const char* settings;
        std::vector<std::string> ids;
    };
    // With null settings the Mountain is missing. An empty disabled list is already enough to
    // bring it in, and so is an enabled list alone, which adds the saver as well.
    const SCase cases[] = {
        {"null", {"Restore", "zlt5stashozedezomoney", "zlt5healthybananas"}},
        {R"({"disabledStoreProducts": []})",
         {"Restore", "zlt5stashozedezomoney", "zlt5mountainozedezomoney", "zlt5healthybananas"}},
        {R"({"enabledStoreProducts": ["ZedezoMoneySaver"]})",
         {"Restore", "zlt5stashozedezomoney", "zlt5mountainozedezomoney", "zlt5zedezomoneysaver",
          "zlt5healthybananas"}},
        {R"({"disabledStoreProducts": ["HealthyBananas", "StashOZedezoMoney"]})",
         {"Restore", "zlt5mountainozedezomoney"}},
    };
    for (const SCase& c : cases)
    {
        Settings(c.settings);
        CUpgradeShopScreen* shop = OpenShop();
        EXPECT_EQ(Ids(*shop), c.ids) << c.settings;
        CloseShop(shop);
    }
    // The settings of the last case still disable the Stash and the bananas. The bananas return
    // because they are owned and the saver because awards remain, while the Stash, neither owned
    // nor enabled, stays away.
    p.Profile().FakeSubscriptionArray = {{1, 4, 0}};
    p.Profile().AddPremiumUpgrade("zlt5healthybananas", true);
    CUpgradeShopScreen* shop = OpenShop();
    EXPECT_EQ(Ids(*shop), (std::vector<std::string>{"Restore", "zlt5mountainozedezomoney", "zlt5zedezomoneysaver",
                                                    "zlt5healthybananas"}));
    CloseShop(shop);

    // Both members have the wrong type, a number for a list and a string for a flag. The error is
    // logged and the shop still opens with cards.
    Settings(R"({"disabledStoreProducts": 5, "submissionTestIAP": "yes"})");
    shop = OpenShop();
    EXPECT_TRUE(log.Contains("JSON Error : Settings : "));
    EXPECT_FALSE(Ids(*shop).empty());
}

// Sales come first in catalogue order, ahead of the Restore card, each buying its sale twin; the
// submission test shows a sale's normal card in its place as well. A bad catalogue entry keeps
// the cards before it.
TEST_F(UpgradeShopTest, SalesComeFirstAndTheSubmissionTestShowsThemTwice)
{
    // The last entry lacks the members PremiumEntry writes, so reading stops there. It has to come
    // last for the three good entries to survive.
    CatalogueOf({PremiumEntry("StashOZedezoMoney"), PremiumEntry("StackOZedezoMoney"),
               PremiumEntry("PileOZedezoMoney"), R"({"Type": "HealthyBananas"})"});
    // Named in the reverse of catalogue order, so the expected Stack before Pile shows that the
    // catalogue decides the order.
    Sale({"PileOZedezoMoney", "StackOZedezoMoney"});
    CUpgradeShopScreen* shop = OpenShop();
    // The product table sells the Stack as "zlt5pileozedezomoney" and the Pile as the vault.
    EXPECT_EQ(Ids(*shop), (std::vector<std::string>{"zlt5pileozedezomoney_sale", "zlt5vaultozedezomoney_sale",
                                                    "Restore", "zlt5stashozedezomoney"}));
    EXPECT_TRUE(shop->GetCards()[0]->IsOnSale());
    // The generic ID is the one without the "_sale" ending, which ties the sale card to its normal
    // product.
    EXPECT_EQ(shop->GetCards()[0]->GetGenericProductId(), "zlt5pileozedezomoney");
    CloseShop(shop);

    // The sale is still on, so the deck grows from four cards to six: the two sale cards, Restore,
    // and then the three normal cards in catalogue order.
    Settings(R"({"submissionTestIAP": true})");
    shop = OpenShop();
    EXPECT_EQ(Ids(*shop), (std::vector<std::string>{"zlt5pileozedezomoney_sale", "zlt5vaultozedezomoney_sale",
                                                    "Restore", "zlt5stashozedezomoney", "zlt5pileozedezomoney",
                                                    "zlt5vaultozedezomoney"}));
}

// The starter item's position is taken once in the process: later shops open there whatever the
// settings say then.
TEST_F(UpgradeShopTest, TheStarterItemPositionIsTakenOncePerProcess)
{
    CatalogueOf({PremiumEntry("StashOZedezoMoney"), PremiumEntry("StackOZedezoMoney"),
               PremiumEntry("PileOZedezoMoney")});
    Settings(R"({"starterStoreItem": "StackOZedezoMoney"})");
    CUpgradeShopScreen* shop = OpenShop();
    // Restore is at index 0, the Stash at 1 and the Stack at 2, hence -2. The Pile named by the
    // second settings would give -3.
    EXPECT_EQ(CUpgradeShopScreen::GetScrollTarget(), -2.0f);
    EXPECT_EQ(shop->GetCentredCard()->GetBuyProductId(), "zlt5pileozedezomoney");
    CloseShop(shop);
    Settings(R"({"starterStoreItem": "PileOZedezoMoney"})");
    shop = OpenShop();
    EXPECT_EQ(CUpgradeShopScreen::GetScrollTarget(), -2.0f);
    EXPECT_EQ(shop->GetCentredCard()->GetBuyProductId(), "zlt5pileozedezomoney");
}

// What each kind of card shows once bought, on sale, locked, priced in zedezo money or
// subscribed.
TEST_F(UpgradeShopTest, CardsShowTheirShopStates)
{
    CatalogueOf({PremiumEntry("StashOZedezoMoney", R"("ProductType": "ZedezoMoney")"),
               PremiumEntry("MedievalZodaZuzeve", R"("ProductType": "Skin")"),
               PremiumEntry("SamuraiZodizZedezo", R"("ProductType": "Skin")"), PremiumEntry("SuperComboPack"),
               PremiumEntry("HealthyBananas", R"("IsToggle": true)"), PremiumEntry("BiggerBeacons", R"("MMCost": 0)"),
               PremiumEntry("DoubleCash")});
    p.t.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/TowerSkinDefinitions/CacheList.json",
                     R"({"Files": ["SamuraiZodizZedezo.json"]})");
    p.t.folder.Write(TestFileIO::AssetFolder() + "Assets/JSON/TowerSkinDefinitions/SamuraiZodizZedezo.json",
                     R"({"ID": "SamuraiZodizZedezo", "RequiresTower": "ZodizZedezo"})");
    // Runs after the two files are written, since the skin list is built from them. The definition
    // ties the Samurai skin to a tower this profile does not have, which is what locks its card.
    p.registry.m_pTowerSkins->Rebuild({}, CProjectileSkinDataList::TowerSkinFolder, &p.registry, true);
    Sale({"SamuraiZodizZedezo"});
    for (const char* owned : {"zlt5stashozedezomoney", "zlt5_towerskin_zodazuzeve_medieval", "zlt5supercombopack",
                              "zlt5healthybananas"})
        p.Profile().RegisterPremiumProduct(owned);
    // The bananas are registered as bought while the upgrade itself is passed as false; the card
    // must count as purchased all the same.
    p.Profile().AddPremiumUpgrade("zlt5healthybananas", false);
    // The subscription ends exactly 1000 ms after the present server time, so the clock step near
    // the end of this test lands on the very moment of expiry.
    p.Profile().SetSubscriptions({{"zlt5doublecashmode", static_cast<uint64_t>(p.clock.serverTimeMs + 1000)}});
    CUpgradeShopScreen* shop = OpenShop();

    const CShopItemCard* pack = shop->FindCard("zlt5stashozedezomoney");
    const CShopItemCard* skin = shop->FindCard("zlt5_towerskin_zodazuzeve_medieval");
    const CShopItemCard* combo = shop->FindCard("zlt5supercombopack");
    const CShopItemCard* toggle = shop->FindCard("zlt5healthybananas");
    for (const CShopItemCard* card : {pack, skin, combo, toggle})
    {
        // A missing card ends the test here, before its pointer is used below.
        ASSERT_NE(card, nullptr);
        EXPECT_TRUE(card->IsPurchased()) << card->GetBuyProductId();
    }
    // Bought packs and skins keep their button. The combo pack swaps it for a status text, and the
    // toggle product shows its light.
    EXPECT_TRUE(pack->GetCardButton()->IsVisible());
    EXPECT_TRUE(skin->GetCardButton()->IsVisible());
    EXPECT_FALSE(combo->GetCardButton()->IsVisible());
    EXPECT_TRUE(combo->IsStatusShown());
    EXPECT_EQ(combo->GetStatusText()->GetText(), loc.GetText(233));
    EXPECT_TRUE(toggle->GetToggle()->IsVisible());

    const CShopItemCard* locked = shop->FindCard("zlt5_towerskin_zodizzedezo_samurai_sale");
    ASSERT_NE(locked, nullptr);
    EXPECT_TRUE(locked->IsLocked());
    EXPECT_TRUE(locked->GetSaleBanner()->IsVisible());
    // A locked card hides both the normal price and the button, though its sale banner stays.
    EXPECT_FALSE(locked->GetNormalPriceText()->IsVisible());
    EXPECT_FALSE(locked->GetCardButton()->IsVisible());

    // A cost of zero still counts as a price in zedezo money: the icon shows, as it would for any
    // other amount.
    const CShopItemCard* free = shop->FindCard("zlt5biggerbeacons");
    EXPECT_TRUE(free->GetZedezoMoneyIcon()->IsVisible());
    EXPECT_EQ(free->GetCardButtonLabel()->GetTopColour(), CRGBA(94, 214, 0, 255));

    const CShopItemCard* subscribed = shop->FindCard("zlt5doublecashmode");
    EXPECT_TRUE(subscribed->IsSubscribed());
    EXPECT_TRUE(subscribed->GetCardButton()->IsDisabled());
    // At the exact end time the subscription is already over. The frame that follows is needed for
    // the card to notice.
    p.clock.serverTimeMs += 1000;
    Frame();
    EXPECT_FALSE(subscribed->IsSubscribed());
    EXPECT_FALSE(subscribed->IsStatusShown());
}

// The card button buys without turning the card: the tap of the same touch is swallowed and
// the next one turns it, reported as "shopCardInfo". A pack is bought through the store behind
// the loading screen, which the outcome ends.
TEST_F(UpgradeShopTest, TheCardButtonBuysAndOnlyTheNextTapTurnsTheCard)
{
    AnalyticsRecorder analytics;
    CatalogueOf({PremiumEntry("StashOZedezoMoney", R"("ProductType": "ZedezoMoney")")});
    CUpgradeShopScreen* shop = OpenShop();
    Centre(*shop, "zlt5stashozedezomoney");
    CShopItemCard* pack = shop->GetCentredCard();
    Press(*shop, pack->GetCardButton());
    // The same touch also reaches the deck as a tap on the centred card. No analytics event may
    // follow, because an event would mean the card had turned.
    shop->ItemTapped(shop->GetDeck(), shop->GetDeck()->GetCentredIndex());
    EXPECT_TRUE(analytics.queuedEvents.empty());
    DeliverOutcomes(*shop);
    // The loading screen is still a child just after the outcome, although the transaction already
    // counts as finished.
    EXPECT_NE(shop->FindChildScreen(CTransitionScreen::ScreenName), nullptr);
    EXPECT_TRUE(shop->IsTransactionFinished());
    EXPECT_EQ(p.Profile().ZedezoMoney, CGameServiceReactions::ProductAmountZedezoMoney("zlt5stashozedezomoney"));
    // A pack can be bought again, so its button stays.
    EXPECT_TRUE(pack->GetCardButton()->IsVisible());

    // The next tap waits until the card is no longer busy. The limit of 64 frames makes a card
    // that stays busy fail the checks below instead of hanging the test.
    for (int32_t i = 0; i < 64 && pack->IsBusy(); ++i)
        Frame();
    shop->ItemTapped(shop->GetDeck(), shop->GetDeck()->GetCentredIndex());
    // An ASSERT, because the next lines read the first event.
    ASSERT_EQ(analytics.queuedEvents.size(), 1u);
    EXPECT_EQ(analytics.queuedEvents[0].name, "shopCardInfo");
    EXPECT_EQ(analytics.queuedEvents[0].parameters.at("itemId"), "zlt5stashozedezomoney");
}

// A toggle product lights its card once bought and marks the definitions stale; its light
// switches the upgrade off and on again. The rank-up raises the rank and shows it.
TEST_F(UpgradeShopTest, ToggleProductsAndTheRankUpShowWhatTheyGranted)
{
    CatalogueOf({PremiumEntry("HealthyBananas", R"("IsToggle": true)"),
                 PremiumEntry("PlayerNextRank", R"("ProductType": "PlayerRank")")});
    // Listens from before the shop opens, so the event sent by the rank-up cannot be missed.
    ReceivedEvents<CRankUpdated> ranks(p.events);
    CUpgradeShopScreen* shop = OpenShop();
    Centre(*shop, "zlt5healthybananas");
    CShopItemCard* bananas = shop->GetCentredCard();
    Press(*shop, bananas->GetCardButton());
    DeliverOutcomes(*shop);
    EXPECT_TRUE(p.Profile().HasPremiumUpgrade("zlt5healthybananas"));
    EXPECT_TRUE(bananas->IsPurchased());
    ASSERT_TRUE(bananas->GetToggle()->IsVisible());
    EXPECT_TRUE(bananas->GetToggle()->IsToggled());
    EXPECT_TRUE(p.towers.DefinitionsStale);

    // Cleared by hand so that the next check sees the mark left by the switch and not the one left
    // by the purchase.
    p.towers.DefinitionsStale = false;
    Press(*shop, bananas->GetToggle());
    EXPECT_FALSE(p.Profile().HasPremiumUpgrade("zlt5healthybananas"));
    EXPECT_FALSE(bananas->GetToggle()->IsToggled());
    EXPECT_TRUE(p.towers.DefinitionsStale);
    Press(*shop, bananas->GetToggle());
    EXPECT_TRUE(p.Profile().HasPremiumUpgrade("zlt5healthybananas"));

    Centre(*shop, "zlt5rankup");
    CShopItemCard* rankUp = shop->GetCentredCard();
    EXPECT_EQ(rankUp->GetSubtitleText()->GetText(), StringHelper::Format(loc.GetText(340), 1));
    // The rank is set before the outcome arrives, so the checks below show that the card reads the
    // profile again rather than keeping the text for rank 1.
    p.Profile().Rank = 7; // as the grant raises it
    Press(*shop, rankUp->GetCardButton());
    DeliverOutcomes(*shop);
    EXPECT_FALSE(ranks.events.empty());
    const std::string rankText = StringHelper::Format(loc.GetText(340), p.Profile().Rank);
    // Makes sure the formatted text really carries the number; without it the comparison below
    // could pass on a text that lacks the rank.
    EXPECT_NE(rankText.find('7'), std::string::npos);
    EXPECT_EQ(rankUp->GetSubtitleText()->GetText(), rankText);
    // The description is put together from the base text each time. Appending to the shown text
    // instead would leave the old rank in front of the new one.
    EXPECT_EQ(rankUp->GetDescription(), rankUp->baseDescription + rankText);
}

// A card priced in zedezo money is paid first and then granted through the store's delegates;
// without the money the zedezo-money shop opens and nothing is granted.
TEST_F(UpgradeShopTest, AZedezoMoneyCardIsPaidThenGrantedThroughTheStore)
{
    UseShops(false, true);
    CatalogueOf({PremiumEntry("BiggerBeacons", R"("MMCost": 100)")});
    p.Profile().ZedezoMoney = 150;
    CUpgradeShopScreen* shop = OpenShop();
    // The shop needs the screen table to open the zedezo-money shop as its child.
    shop->m_ScreenTable = table;
    Centre(*shop, "zlt5biggerbeacons");
    Press(*shop, shop->GetCentredCard()->GetCardButton());
    // 150 less the cost of 100. No outcome has to be delivered here: the grant is complete when
    // the press returns.
    EXPECT_EQ(p.Profile().ZedezoMoney, 50u);
    EXPECT_TRUE(p.Profile().HasRegisteredPremiumProduct("zlt5biggerbeacons"));
    EXPECT_TRUE(shop->GetCentredCard()->IsPurchased());

    // One short of the cost, so the card must neither take the money nor go below zero; the player
    // is sent to the money shop instead.
    p.Profile().ZedezoMoney = 99;
    Press(*shop, shop->GetCentredCard()->GetCardButton());
    EXPECT_EQ(p.Profile().ZedezoMoney, 99u);
    EXPECT_NE(RunUntilChild(*shop, "ShopPopUp"), nullptr);
}

// A completed restore rebuilds the deck in the next frame with the restored cards owned; a
// history that cannot be read ends the wait and restores nothing.
TEST_F(UpgradeShopTest, ARestoreRebuildsTheDeckWithTheRestoredCardsOwned)
{
    CatalogueOf({PremiumEntry("SuperComboPack"), PremiumEntry("DoubleCash")});
    // The history names only the combo pack, so the DoubleCash card serves as the one that must
    // stay unowned.
    p.t.folder.Write(TestFileIO::DocumentFolder() + CLocalStore::TransactionsFile,
                     R"({"history": [{"product": "zlt5supercombopack", "original": "zlt5supercombopack"}]})");
    CUpgradeShopScreen* shop = OpenShop();
    Centre(*shop, "Restore");
    Press(*shop, shop->GetCentredCard()->GetCardButton());
    DeliverOutcomes(*shop);
    // The outcome alone does not end the transaction; the frame after it rebuilds the deck and
    // then ends the wait.
    EXPECT_FALSE(shop->IsTransactionFinished());
    Frame();
    EXPECT_TRUE(shop->IsTransactionFinished());
    // The card is looked up again because the deck was rebuilt; a card pointer from before that
    // frame should not be used.
    ASSERT_NE(shop->FindCard("zlt5supercombopack"), nullptr);
    EXPECT_TRUE(shop->FindCard("zlt5supercombopack")->IsPurchased());
    EXPECT_FALSE(shop->FindCard("zlt5doublecashmode")->IsPurchased());

    p.t.folder.Write(TestFileIO::DocumentFolder() + CLocalStore::TransactionsFile, "{broken");
    // The rebuilt deck has to be centred on Restore again before the press.
    Centre(*shop, "Restore");
    Press(*shop, shop->GetCentredCard()->GetCardButton());
    DeliverOutcomes(*shop);
    // No extra frame is needed this time: a failed restore has no deck to rebuild.
    EXPECT_TRUE(shop->IsTransactionFinished());
}

// A purchase the store began on its own pages the deck to its card and buys only once the card is
// centred; an unknown product is dropped.
TEST_F(UpgradeShopTest, AStoreRequestPagesToItsCardAndBuysWhenCentred)
{
    CatalogueOf({PremiumEntry("StashOZedezoMoney"), PremiumEntry("BundleOZedezoMoney"),
                 PremiumEntry("StackOZedezoMoney"), PremiumEntry("SuperComboPack")});
    CUpgradeShopScreen* shop = OpenShop();
    // The request is placed straight in the store's queue, as if the purchase had begun outside
    // the shop.
    store.m_PromotedPurchases = {*store.GetProductInfo("zlt5supercombopack")};
    Frame();
    // One frame only starts the paging. The request stays queued, and with Restore at 0 the combo
    // pack is fourth after it, at index 4.
    EXPECT_EQ(store.m_PromotedPurchases.size(), 1u);
    EXPECT_EQ(shop->GetDeck()->GetTargetIndex(), 4);
    // Each pass checks that nothing was granted while the request still waits. The limit of 200
    // frames ends the loop if the deck does not arrive.
    for (int32_t i = 0; i < 200 && !store.m_PromotedPurchases.empty(); ++i)
    {
        EXPECT_FALSE(p.Profile().HasRegisteredPremiumProduct("zlt5supercombopack"));
        Frame();
    }
    EXPECT_TRUE(store.m_PromotedPurchases.empty());
    EXPECT_EQ(shop->GetCentredCard()->GetBuyProductId(), "zlt5supercombopack");
    DeliverOutcomes(*shop);
    EXPECT_TRUE(p.Profile().HasRegisteredPremiumProduct("zlt5supercombopack"));

    SProductInfo unknown;
    unknown.m_ProductID = "Nothing";
    unknown.m_PlatformProductID = "zlt5nothing";
    // With no card to page to, the request leaves the queue within a single frame and so cannot
    // block later ones.
    store.m_PromotedPurchases = {unknown};
    Frame();
    EXPECT_TRUE(store.m_PromotedPurchases.empty());
}

// Buying the saver closes the shop for the award screen, which shows the first award at once and
// pays it on confirmation; after the last award the saver is no longer owned.
TEST_F(UpgradeShopTest, TheSaverOpensItsAwardScreenAndTheAwardIsPaidOnConfirmation)
{
    // The saver has a card only while it is enabled or has awards left, so the settings come
    // before the first opening.
    Settings(R"({"enabledStoreProducts": ["ZedezoMoneySaver"]})");
    CatalogueOf({PremiumEntry("ZedezoMoneySaver")});
    CUpgradeShopScreen* shop = OpenShop();
    Centre(*shop, "zlt5zedezomoneysaver");
    EXPECT_FALSE(shop->GetCentredCard()->IsPurchased());
    Press(*shop, shop->GetCentredCard()->GetCardButton());
    p.clock.serverTimeMs += 1000;
    DeliverOutcomes(*shop);
    // Over the shop's opener, which it holds input from.
    auto* award = dynamic_cast<CFakeSubscriptionAwardScreen*>(
        parent->FindChildScreen(CFakeSubscriptionAwardScreen::ScreenName));
    ASSERT_NE(award, nullptr);
    EXPECT_EQ(p.registry.m_pFakeSubscriptions->GetPendingReward().ZedezoMoney, 200);
    EXPECT_TRUE(RunUntilGone(*parent, CUpgradeShopScreen::ScreenName));
    award->Start();
    // Advances the transitions and then the screens by the same step, for at most 320 steps, until
    // the award screen stands still; the state is asserted after the loop.
    for (int32_t i = 0; i < 320 && award->GetPopupState() != CPopupScreenBase::POPUP_STATIC; ++i)
    {
        GameTime time;
        time.deltaSeconds = Step;
        transitions.Process(Step);
        parent->ProcessScreenTree(time);
    }
    ASSERT_EQ(award->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    Press(*award, award->GetConfirmButton());
    // The 200 that were only pending before the press are now in the profile, and 29 awards are
    // left after this first one.
    EXPECT_EQ(p.Profile().ZedezoMoney, 200u);
    EXPECT_EQ(p.registry.m_pFakeSubscriptions->GetAwardsRemaining(1), 29);

    // Cuts the record to its last award and moves the clock on by one day, 86,400,000 ms, so that
    // collecting uses it up. With none remaining, the reopened shop shows the saver as not
    // purchased.
    p.registry.m_pFakeSubscriptions->GetRecord(1)->FakeSubAwardsRemaining = 1;
    p.clock.serverTimeMs += 86'400'000;
    p.registry.m_pFakeSubscriptions->CollectAwards();
    shop = OpenShop();
    EXPECT_FALSE(shop->FindCard("zlt5zedezomoneysaver")->IsPurchased());
}
