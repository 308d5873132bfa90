#pragma once

#include "Game/Managers/SpecialsManager.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Screens/Generic/Menu/PremiumCatalogue.h"
#include "IAP/LocalStore.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The shops over the local store on a reachable network, with the product table as the store's
// product list, the remote settings and the specials emptied before and after.
class StoreShopTest : public EndOfGameTest
{
protected:
    StoreShopTest()
    {
        parent->m_pFileIO = p.t.io.get();
        parent->m_pStore = &store;
        parent->m_pEventManager = &p.events;
        p.registry.m_pStore = &store;
        manager->m_pStore = &store;
        services.app.SetReachability(1);
        WMSKUSettings::GetInstance()->Reset();
        CSpecialsManager::GetInstance()->ClearSpecials();
    }
    ~StoreShopTest() override
    {
        // The shops leave the store while it stands.
        parent->DestroyScreenTree();
        parent = new PopupParent();
        WMSKUSettings::GetInstance()->Reset();
        CSpecialsManager::GetInstance()->ClearSpecials();
    }

    // The store sells what its catalogue file lists (a JSON list of {"id", "price"}); the
    // delegate hears first, as the game's own does.
    void StartStore(const std::string& products, CStoreInterfaceDelegate* grants)
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + CLocalStore::CatalogueFile,
                         R"({"Products": )" + products + "}");
        store.AddDelegate(grants);
        store.Init("");
        std::vector<SProductInfo> list;
        for (const SStoreProductInfo& row : GetStoreProducts())
            list.push_back({.m_ProductID = GetStoreProductName(row),
                            .m_PlatformProductID = row.m_PlatformProductID,
                            .m_DefaultPrice = row.m_DefaultPrice,
                            .m_LocalPrice = "",
                            .m_Title = "",
                            .m_Description = "",
                            .m_CurrencyCode = "",
                            .m_PriceDigits = "",
                            .m_Number = 0,
                            .m_bConsumable = row.m_bConsumable,
                            .m_bSubscription = row.m_bSubscription,
                            .m_bRestorable = !row.m_bConsumable});
        store.SetProductList(list);
        // The products answer of the next frame.
        store.Process();
    }
    void Catalogue(const std::string& premiums)
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + CPremiumCatalogue::FileName,
                         R"({"Premiums": [)" + premiums + "]}");
    }
    void Settings(const std::string& settings)
    {
        json_spirit::mValue value;
        ASSERT_TRUE(json_spirit::read(R"({"settings": )" + settings + "}", value));
        int32_t appID = 9;
        int32_t skuID = 902;
        WMSKUSettings& skuSettings = *WMSKUSettings::GetInstance();
        skuSettings.Init(&p.registry, appID, skuID, {}, "Assets", [](bool) {});
        skuSettings.ApplyLocalSettings(value.get_obj());
    }
    void Special(int32_t code, float modifier, std::vector<std::string> ids = {})
    {
        SSpecial special;
        special.type = code;
        special.modifier = modifier;
        special.ids = std::move(ids);
        CSpecialsManager::GetInstance()->AddSpecial(special, code);
    }
    // The store's outcomes; a loading screen the shop opened starts (its sheets never count as
    // uploaded here).
    // The store's frame, and the grants taken as saved, as the game finishes them.
    void DeliverOutcomes(CBaseScreen& shop)
    {
        store.Process();
        store.FinishDeliveredPurchases();
        if (CBaseScreen* wait = shop.FindChildScreen(CTransitionScreen::ScreenName);
            wait && wait->GetState() == CBaseScreen::STATE_LOADING)
            wait->Start();
    }

    CLocalStore store{p.t.io.get(), &p.events, &services.app};
};
