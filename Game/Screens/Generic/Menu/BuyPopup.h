#pragma once

#include "Game/Screens/Popups/BuyPopupData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"

#include <memory>
#include <string>

class CFont;
class CMainButton;

// The question before a purchase paid with a game currency: the title, what is bought (a text, or
// an item's picture with its caption and value) and a buy button with the price. It decides
// nothing: every press closes it when asked to and goes on to the caller, which spends, grants or
// sends the player to the shop. An information mode only says something and has an OK button.
// Both the popup and its card version are the screen "BuyPopup".
class CBuyPopupBase : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "BuyPopup";
    static constexpr const char* BuyName = "BuyYes";
    static constexpr const char* OkName = "BuyPopUpOk";
    static constexpr const char* AcceptGiftName = "AcceptGift";
    static constexpr const char* CloseName = "BuyNo";

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    // Buttons that hid for a popup opened over this one come back once it has closed.
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CMainButton* GetBuyButton() const { return m_pBuyButton; }

protected:
    enum eLook : int32_t
    {
        PopupLook,
        // On a wooden card, with a narrower text and its close button always there.
        CardLook,
    };
    CBuyPopupBase(CGameSystemPointers* pointers, eLook look);

    // What the back key presses: the close button, or without one the buy button.
    void PressForBackKey(CBaseButton* button);

private:
    std::string BuyButtonName(const SBuyPopupData& packet) const;
    void BuildContent(const SBuyPopupData& packet);
    void BuildItem(const SBuyPopupData& packet);
    void BuildBuyButton(const SBuyPopupData& packet);
    void ColourPrice(const SBuyPopupData& packet, CSprite* currencyIcon);
    void SendAnalytics(const SBuyPopupData& packet) const;

    eLook m_Look;
    IButtonDelegate* m_pCaller = nullptr; // not owned
    bool m_bCloseOnAnyButton = false;
    CMainButton* m_pBuyButton = nullptr; // the scene's
    CTextObject* m_pPrice = nullptr;     // the scene's
    CTextObject* m_pPriceLabel = nullptr;
    std::shared_ptr<CFont> m_pSmallFont;
    std::shared_ptr<CFont> m_pPriceFont;
    std::shared_ptr<CFont> m_pItemFont;
    std::shared_ptr<CFont> m_pCardFont;
};

class CBuyPopup : public CBuyPopupBase
{
public:
    explicit CBuyPopup(CGameSystemPointers* pointers) : CBuyPopupBase(pointers, PopupLook) {}
    // Not while a popup stands over it or its buttons are hidden.
    void BackButtonPressed() override;
};

// The factory's "BuyPopupCard".
class CBuyPopupCard : public CBuyPopupBase
{
public:
    explicit CBuyPopupCard(CGameSystemPointers* pointers) : CBuyPopupBase(pointers, CardLook) {}
    void BackButtonPressed() override;
};
