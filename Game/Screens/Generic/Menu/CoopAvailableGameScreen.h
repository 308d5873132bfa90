#pragma once

#include "Game/Objects/UI/CardUpgrades.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Networking/PrivateGame/PrivateGameInterface.h"

#include <vector>

class CDeck;

// What the invited-games list shows: the matches the player is invited to, in the server's order.
struct SCoopAvailableGameScreenData : public IScreenData
{
    explicit SCoopAvailableGameScreenData(std::vector<SPrivateGamePlayer> games) : games(std::move(games)) {}
    std::vector<SPrivateGamePlayer> games;
};

// One invited match of the list: its host's name and a join button; no back side.
class CAvailableGameCard : public CCardUpgrades
{
public:
    CAvailableGameCard(CBasePositionableObject* icon, const std::shared_ptr<CFont>& font,
                       CBasePositionableObject* content, CGameSystemPointers* systems, IButtonDelegate* delegate,
                       const std::string& name, const std::string& caption);
};

// The list of private co-op matches the player is invited to, a card each; the card's button
// writes its match into the join popup beneath and closes the list. An empty list says so and
// has only its close button. Main thread only.
class CCoopAvailableGameScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "CoopAvailableGameScreen";

    explicit CCoopAvailableGameScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void ScreenResized() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CDeck* GetDeck() const { return m_pDeck; }
    const std::vector<SPrivateGamePlayer>& GetGames() const { return m_Games; }

private:
    void BuildDeck();

    CDeck* m_pDeck = nullptr; // in the button row; null for an empty list
    std::vector<SPrivateGamePlayer> m_Games;
};
