/*
 * Keeps a currency button beside the popup's layers rather than in them, so processing, input,
 * drawing, resizing and teardown are passed on to it by hand. Each of these steps checks for null
 * first, so the popup also works before the button is made and after it is gone.
 */
#include "Game/Screens/Popups/CurrencyPopup.h"

#include "Game/Objects/UI/PlayerCurrencyButton.h"
#include "Graphics/Objects/SpriteButton.h"

CCurrencyPopup::CCurrencyPopup(const std::string& name, CGameSystemPointers* pointers, bool currencyOverForeground)
    : CPopupScreenBase(name, pointers), m_bCurrencyOverForeground(currencyOverForeground)
{
}

// Defined here because the unique_ptr needs the complete button type to delete it, and the header
// has just a forward declaration.
CCurrencyPopup::~CCurrencyPopup() = default;

void CCurrencyPopup::Uninit()
{
    if (m_pCurrencyButton)
        m_pCurrencyButton->DestroyChildren();
    m_pCurrencyButton.reset();
    CPopupScreenBase::Uninit();
    // The foreground owns the help button, so the pointer is cleared and not deleted.
    m_pHelpButton = nullptr;
}

void CCurrencyPopup::ScreenResized()
{
    if (m_pCurrencyButton)
        m_pCurrencyButton->CalculatePosition();
    CPopupScreenBase::ScreenResized();
}

void CCurrencyPopup::ChildScreenClosed(const std::string& /*name*/, bool hidden)
{
    // With hidden set, OpenAfterFirstHelp isn't even asked.
    if (hidden || OpenAfterFirstHelp())
        return;
    ShowAllButtons();
    if (m_pCurrencyButton)
        m_pCurrencyButton->SetAddSymbolVisible(true);
}

void CCurrencyPopup::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (m_pCurrencyButton)
        m_pCurrencyButton->Process(time);
}

void CCurrencyPopup::ProcessInput(const GameTime& time)
{
    CPopupScreenBase::ProcessInput(time);
    // The state is read after the base has handled input, so a change made there already counts in
    // this call.
    if (m_iState == POPUP_STATIC && m_pCurrencyButton)
        m_pCurrencyButton->ProcessInput();
}

void CCurrencyPopup::DrawForeground()
{
    if (m_pCurrencyButton && !m_bCurrencyOverForeground)
        m_pCurrencyButton->Draw(true);
    CPopupScreenBase::DrawForeground();
    if (m_pCurrencyButton && m_bCurrencyOverForeground)
        m_pCurrencyButton->Draw(true);
}

bool CCurrencyPopup::FindTouchTarget(const std::string& name, CVec2& point) const
{
    // The popup's own targets win when names clash.
    CBasePositionableObject* target = FindOwnTarget(name);
    if (!target && m_pCurrencyButton && name == m_pCurrencyButton->GetName())
        target = m_pCurrencyButton.get();
    else if (!target && m_pHelpButton && name == m_pHelpButton->GetName())
        target = m_pHelpButton;
    else if (!target && m_pCloseButton && name == m_pCloseButton->GetName())
        target = m_pCloseButton;
    return FindButtonPoint(target, point);
}
