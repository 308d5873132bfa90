#pragma once

#include "Game/Objects/UI/Card.h"
#include "Graphics/Objects/ButtonDelegate.h"

#include <memory>
#include <string>

class CCompoundSprite;
class CFont;
class CSprite;
class CSpriteButton;
class CTextObject;
class CToggleButton;
struct SSpriteInfo;

// A card with a front (title, optional picture, info button) and a back (title, description,
// close button), and a strip common to both sides: an optional experience bar, a wide action
// button (the card button) or an on/off toggle, or a status text in their place. The info
// button turns the card to its back and the close button back to its front; the side changes
// while the card is folded flat. Only the centred card of its deck takes presses. The owner
// (normally the screen) receives every button click and calls Flip for "InfoButton" and
// "BackButton". Shop, lab, agent and co-op cards derive from it and set its mode flags.
class CCardUpgrades : public CCard, public IButtonDelegate
{
public:
    static constexpr const char* InfoButtonName = "InfoButton";
    static constexpr const char* BackButtonName = "BackButton";
    static constexpr const char* CardButtonName = "CardButton";
    // A press that buys the centred card: its own buy button, or the yes of the buy popup or the
    // confirmation that button opened.
    static bool IsBuyPress(const std::string& name)
    {
        return name == CardButtonName || name == "BuyYes" || name == "ConfirmYes";
    }
    static constexpr const char* ToggleName = "Toggle";
    static constexpr const char* XpBarFile = "xp_progress_bar.json";
    static constexpr const char* StripFontName = "oetztype_24_black_stroke";
    static constexpr float FlipSeconds = 0.08f;
    static constexpr float UnfoldDelaySeconds = 0.18f;

    // Without a delegate the card has no card button, toggle or status text, and its info and
    // back buttons report to nobody.
    CCardUpgrades(CBasePositionableObject* frontObject, const std::shared_ptr<CFont>& titleFont,
                  CBasePositionableObject* content, CGameSystemPointers* systems, IButtonDelegate* delegate,
                  const std::string& titleText, const std::string& cardButtonText, SSpriteInfo* xpIcon,
                  const std::shared_ptr<CFont>& xpFont, float frontObjectOffsetX, float frontObjectOffsetY);
    ~CCardUpgrades() override;

    void Draw(bool drawChildren) override;
    void Process(const GameTime& time) override;
    void PreDestroyChildren() override;
    void SetButtonsDisabled(bool disabled) override;
    void OnTransitionEnded(TRANS_ID transition) override;
    // A press beginning on the card button stops the deck's dragging until the touch ends.
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // Turns the card over; ignored while it folds, waits or unfolds.
    void Flip();
    void SetTitle(const std::string& text, bool alsoOnBack);
    void SetDescription(const std::string& text, float x, float y);
    void SetStatusText(bool on, const std::string& text);
    void SetToggleOn(bool on);
    void SetCardButtonText(const std::string& text);
    // The icon goes under the label.
    void SetCardButtonIcon(SSpriteInfo* sprite, float x, float y);
    void SetFrontObjectPosition(float x, float y);
    void UpdateButtonsVisibility();

    bool IsShowingBack() const { return m_bShowingBack; }
    CSpriteButton* GetInfoButton() const { return m_pInfoButton; }
    CSpriteButton* GetBackButton() const { return m_pBackButton; }
    CSpriteButton* GetCardButton() const { return m_pCardButton; }
    CToggleButton* GetToggle() const { return m_pToggle; }
    CTextObject* GetCardButtonLabel() const { return m_pCardButtonLabel; }
    bool IsStatusShown() const { return m_bStatusMode; }
    CTextObject* GetStatusText() const { return m_pStatusText; }
    CTextObject* GetTitleText() const { return m_pTitleText; }
    CTextObject* GetDescriptionText() const { return m_pDescriptionText; }
    CCompoundSprite* GetXpBar() const { return m_pXpBar; }
    CTextObject* GetXpText() const { return m_pXpText; }
    // The sprite at the bar's left end: an icon, or the fill of a progress bar.
    CSprite* GetXpFill() const { return m_pXpIcon; }
    CBasePositionableObject* GetFrontLayer() const { return m_pFrontLayer; }
    CBasePositionableObject* GetBackLayer() const { return m_pBackLayer; }
    CBasePositionableObject* GetCommonLayer() const { return m_pCommonLayer; }
    CBasePositionableObject* GetFrontInnerLayer() const { return m_pFrontInnerLayer; }
    CBasePositionableObject* GetBackInnerLayer() const { return m_pBackInnerLayer; }
    CBasePositionableObject* GetCommonInnerLayer() const { return m_pCommonInnerLayer; }

    bool toggleMode = false;
    bool cardButtonHidden = false;

protected:
    bool IsCentred() const;

private:
    void BuildTexts(const std::shared_ptr<CFont>& titleFont, const std::string& titleText);
    void BuildSideButtons(IButtonDelegate* delegate);
    void BuildXpBar(SSpriteInfo* xpIcon, const std::shared_ptr<CFont>& xpFont);
    void BuildStrip(IButtonDelegate* delegate, const std::string& cardButtonText);
    bool IsFlipping() const;

    IButtonDelegate* m_pDelegate;
    float m_ContentWidth = 0.0f;
    float m_ContentHalfHeight = 0.0f;
    CTextObject* m_pTitleText = nullptr;
    CBasePositionableObject* m_pFrontObject;
    CTextObject* m_pBackTitleText = nullptr;
    CTextObject* m_pDescriptionText = nullptr;
    CBasePositionableObject* m_pFrontLayer = nullptr;
    CBasePositionableObject* m_pBackLayer = nullptr;
    CBasePositionableObject* m_pCommonLayer = nullptr;
    CBasePositionableObject* m_pFrontInnerLayer = nullptr;
    CBasePositionableObject* m_pBackInnerLayer = nullptr;
    CBasePositionableObject* m_pCommonInnerLayer = nullptr;
    CSpriteButton* m_pInfoButton = nullptr;
    CSpriteButton* m_pBackButton = nullptr;
    CSpriteButton* m_pCardButton = nullptr;
    CToggleButton* m_pToggle = nullptr;
    CTextObject* m_pCardButtonLabel = nullptr;
    CTextObject* m_pStatusText = nullptr;
    CCompoundSprite* m_pXpBar = nullptr;
    CSprite* m_pXpIcon = nullptr;
    CTextObject* m_pXpText = nullptr;
    bool m_bShowingBack = false;
    bool m_bStatusMode = false;
    float m_FrontObjectOffsetX;
    float m_FrontObjectOffsetY;
};
