/*
 * Keeps at most one purchase prompt and routes its answer to the store. Show posts Present to the
 * main thread's queue, and both a pressed button and the headless answer end in Dismiss.
 * initWithInterface must come first, or Show only logs.
 */
#include "IAP/FamilySharingPopupInterface.h"

#include "IAP/LocalStore.h"
#include "Platform/Core.h"
#include "Platform/MainThreadQueue.h"
#include "Utilities/Logger.h"

#include <utility>

FamilySharingPopupInterface* FamilySharingPopupInterface::GetInstance()
{
    // Never deleted, so the posted tasks can hold a plain this.
    static FamilySharingPopupInterface* instance = new FamilySharingPopupInterface();
    return instance;
}

void FamilySharingPopupInterface::initWithInterface(CLocalStore* store, CMainThreadQueue* queue)
{
    m_pStore = store;
    m_pQueue = queue;
}

void FamilySharingPopupInterface::ForgetStore(const CLocalStore* store)
{
    // Another store's departure must not cut off the registered one.
    if (m_pStore != store)
        return;
    m_pStore = nullptr;
    m_pQueue = nullptr;
    m_Alert.reset();
    m_ProductId.clear();
}

void FamilySharingPopupInterface::Show(const std::string& title, const std::string& message,
                                       const std::string& cancelButton, const std::string& okButton,
                                       const std::string& productId)
{
    if (!m_pQueue)
    {
        SKY_LOG("Alert: %s: no main thread to show it on; the purchase waits", title);
        return;
    }
    m_pQueue->Post([this, alert = SAlert{title, message, cancelButton, okButton}, productId]() mutable
                   { Present(std::move(alert), std::move(productId)); });
}

void FamilySharingPopupInterface::Present(SAlert alert, std::string productId)
{
    SKY_LOG("Alert: %s: %s", alert.Title, alert.Message);
    m_Alert = std::move(alert);
    // If alert 2 replaces alert 1 before the latter's posted answer runs, 1 no longer matches and
    // alert 2 stays.
    const uint64_t shown = ++m_AlertsShown;
    m_ProductId = std::move(productId);
    // The CancelButton text sits at index 0, which means wait; the OkButton text at index 1
    // cancels the purchase.
    const std::optional<size_t> pressed = CCore::AskChoice(
        m_Alert->Title, m_Alert->Message, {m_Alert->CancelButton, m_Alert->OkButton}, WaitButton);
    // With no queue left to post an answer, the prompt ends at once as waiting.
    if (pressed || !m_pQueue)
    {
        Dismiss(pressed.value_or(WaitButton));
        return;
    }
    // Without a display the launcher's answer dismisses it on the next turn, as a player would.
    const size_t answer = m_HeadlessAnswer == eAnswer::Cancel ? CancelButton : WaitButton;
    m_pQueue->Post(
        [this, answer, shown]
        {
            if (m_Alert && m_AlertsShown == shown)
                Dismiss(answer);
        });
}

void FamilySharingPopupInterface::Dismiss(size_t button)
{
    if (m_Alert)
        SKY_LOG("Alert: %s: %s", m_Alert->Title,
                button == CancelButton ? m_Alert->OkButton : m_Alert->CancelButton);
    // Needs the product id, so it precedes the clearing.
    if (button == CancelButton && m_pStore)
        m_pStore->FinishDeferredTransactions(m_ProductId);
    m_Alert.reset();
    m_ProductId.clear();
}
