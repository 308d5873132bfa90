#pragma once

#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/MainButton.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "IAP/LocalStore.h"
#include "Support/StandInScreen.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <string>
#include <vector>

// A named array and not a literal, because it also serves as a template argument of StandInScreen,
// where C++ accepts no string literal.
inline constexpr char GameModeTestGameScreen[] = "GameScreen";

// The game mode popups over a track selection screen's place, with the shipped mode files and texts,
// a store whose shop is open, the shop as a stand-in that answers nothing, and a stand-in game screen
// that the loading screen opens.
class GameModeTest : public EndOfGameTest
{
protected:
    GameModeTest()
    {
        p.UseShippedModeFiles();
        p.registry.m_pStore = &store;
        p.registry.m_pEventManager = &p.events;
        parent->m_pStore = &store;
        parent->m_pFileIO = p.t.io.get();
        parent->m_pEventManager = &p.events;
        table.clear();
        for (const SScreenEntry& entry : GetGameScreens())
            if (std::string(entry.Name) != "ShopPopUp" && std::string(entry.Name) != GameModeTestGameScreen)
                table.push_back(entry);
        table.push_back({"ShopPopUp", &MakeScreen<TestShopPopUp>});
        table.push_back({GameModeTestGameScreen, &MakeScreen<StandInScreen<GameModeTestGameScreen>>});
        CSpecialsManager::GetInstance()->ClearSpecials();
    }
    ~GameModeTest() override
    {
        // The screens go while the store they were given is still alive, since members of this
        // class are destroyed right after this body. The base class is left with a new parent that
        // was not given the store.
        parent->DestroyScreenTree();
        parent = new PopupParent();
        CSpecialsManager::GetInstance()->ClearSpecials();
    }

    // The texts drawn on a button beside its own label.
    static std::vector<std::string> ButtonTexts(const CMainButton& button)
    {
        std::vector<std::string> texts;
        // Looks at direct children only, and tells the button's own label apart by its address,
        // not by its text.
        for (const CBasePositionableObject& child : button.GetChildren())
            if (auto* text = dynamic_cast<const CTextObject*>(&child); text && text != button.GetLabel())
                texts.push_back(text->GetText());
        return texts;
    }
    bool HasMoneyIcon(const CMainButton& button) const
    {
        const SSpriteInfo* money =
            services.app.m_pTextureManager->GetSpriteInfoPtr("map_select", "money_icon");
        for (const CBasePositionableObject& child : button.GetChildren())
            if (auto* sprite = dynamic_cast<const CSprite*>(&child);
                sprite && sprite->GetSpriteInfo() == money)
                return true;
        return false;
    }
    // Sets all four flags from the mask, so a medal missing from it is taken away: passing 0
    // clears the medals of an earlier case on the same track.
    void HoldMedals(const std::string& key, uint32_t medals)
    {
        SMapProgress& progress = p.Profile().GetOrCreateMapProgress(key);
        progress.HasBronze = (medals & SMapProgress::EasyMedal) != 0;
        progress.HasSilver = (medals & SMapProgress::MediumMedal) != 0;
        progress.HasGold = (medals & SMapProgress::HardMedal) != 0;
        progress.HasZarodazeze = (medals & SMapProgress::ZarodazezeMedal) != 0;
    }

    CLocalStore store{p.t.io.get(), &p.events};
};
