#pragma once

#include "BaseApplication/BaseScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/RGBA.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

class CFont;
class CGameSystemPointers;
class CPlayerCurrencyButton;
class CSpriteButton;
class CTextObject;
class CWeapon;
class IButtonDelegate;

// The base of every screen and popup of the game: the game's registry, the menu font, and the
// helpers that build the standard buttons, the currency buttons and edge-anchored objects.
// Screens are made by name through the screen factory and opened with OpenChildScreen.
class CPuffetsBaseScreen : public CBaseScreen
{
public:
    static constexpr const char* MainFontName = "main_menu_font";
    // Buttons hear any of the four touches, and only completed taps.
    static constexpr uint32_t ButtonTouchMask = 15;
    static constexpr uint8_t ButtonEventMask = 8;

    CPuffetsBaseScreen(const std::string& name, CGameSystemPointers* pointers);
    ~CPuffetsBaseScreen() override;

    // Takes the menu font and keeps it loaded while the screen lives.
    void Init(const IScreenData* data) override;
    void Uninit() override;

    // Hands a frame's touches to every button and card deck of a layer tree, the deepest first.
    static void ProcessButtonsInput(CBasePositionableObject* root, const GameTime& time);

    // 5 points in from the top-left corner of a screen whose origin is that corner.
    CSpriteButton* CreateCloseButton(IButtonDelegate* delegate, const std::string& name, bool back);
    // Near the top-left corner of a parent whose origin is the screen's centre.
    CSpriteButton* CreateHelpButton(IButtonDelegate* delegate, const std::string& name);
    // Placed in its corner: side 0 top-left, any other top-right.
    CPlayerCurrencyButton* CreateTokensButton(IButtonDelegate* delegate, bool showAddSymbol, int32_t side);
    // Always top-right; inset measures from the screen's edge on a screen without safe-area insets.
    CPlayerCurrencyButton* CreateZedezoMoneyButton(IButtonDelegate* delegate, bool showAddSymbol,
                                                   const std::string& name, bool inset);

    // The new tracks of a track list the player may play and has not reached a round on yet, by
    // the records under the progress key of each map (without one, the map's own:
    // "coop_tracklist.json" is counted with GetCoopTrackName).
    using TrackKeyFunction = std::string (*)(const std::string& mapName);
    uint32_t CountUnbeatenTracks(const std::string& trackListFile, TrackKeyFunction progressKey = nullptr) const;

    // A sprite button whose anchor names the edge given by the alignments; attached to the parent
    // when one is given.
    void SetupButtonCentered(const std::string& name, CSpriteButton** out, CBasePositionableObject* parent,
                             CVec2 position, const std::string& sheet, const std::string& sprite,
                             SPRITE_ALIGNMENT horizontal, SPRITE_ALIGNMENT vertical, bool looks);
    void SetupFontObject(CTextObject** out, CBasePositionableObject* parent,
                         const std::shared_ptr<CFont>& font, CVec2 position, SPRITE_ALIGNMENT horizontal,
                         SPRITE_ALIGNMENT vertical, const std::string& text, const CRGBA& colour);
    static void UpdateTextObject(CTextObject* object, const std::string& text);

    // What opened for the player who asked for a shop.
    enum class eShopOpened : int32_t
    {
        None,
        Shop,
        // The store is closed: a notice says so.
        Notice,
    };
    // The zedezo-money page of "ShopPopUp" over the parent while the store offers its shop, else a
    // notice that the shop is closed; the delegate hears the notice's answer.
    eShopOpened OpenZedezoMoneyShop(CBaseScreen* parent, IButtonDelegate* delegate, bool releaseGameOnClose);
    // The token page, else an information buy popup on how tokens are earned.
    eShopOpened OpenTokensShop(CBaseScreen* parent, IButtonDelegate* delegate);

    // Whether the store can start a purchase now; otherwise a system alert tells the player why
    // (offline, or not ready).
    bool IsStoreReadyToBuy() const;

    CGameSystemPointers* GetSystemPointers() const { return m_pSystemPointers; }
    const std::shared_ptr<CFont>& GetMainFont() const { return m_pMainFont; }

    // The screens and popups this screen opens are made from it; tests put their own stand-ins in.
    std::span<const SScreenEntry> m_ScreenTable = GetGameScreens();

protected:
    // The localised thousands separator of money texts, "," without a language.
    std::string ThousandsSeparator() const;
    CGameSystemPointers* m_pSystemPointers;
    std::shared_ptr<CFont> m_pMainFont;

private:
    eShopOpened OpenShopPage(CBaseScreen* parent, int32_t currency, bool releaseGameOnClose);
    CPlayerCurrencyButton* CreateCurrencyButton(IButtonDelegate* delegate, const std::string& name,
                                                const char* icon, bool showAddSymbol, float addX, float addY);
};

// Fires a ready weapon at its current target while a round runs (a weapon that needs no target
// fires at none); true when it was asked to fire.
bool TryFireWeaponAtTarget(CWeapon* weapon, CGameSystemPointers* pointers);
