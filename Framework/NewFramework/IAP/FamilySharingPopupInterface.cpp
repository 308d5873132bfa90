#include "IAP/FamilySharingPopupInterface.h"

#include "IAP/LocalStore.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"

#include <utility>

FamilySharingPopupInterface* FamilySharingPopupInterface::GetInstance()
{
    static FamilySharingPopupInterface instance;
    return &instance;
}

void FamilySharingPopupInterface::ForgetStore(const CLocalStore* store)
{
    if (m_pStore == store)
        m_pStore = nullptr;
}

void FamilySharingPopupInterface::Show(const std::string& title, const std::string& message,
                                       const std::string& firstButton, const std::string& secondButton,
                                       const std::string& productId)
{
    m_Alert = SAlert{title, message, firstButton, secondButton, productId};
}

void FamilySharingPopupInterface::PresentPending()
{
    if (!m_Alert)
        return;
    const SAlert alert = *std::exchange(m_Alert, std::nullopt);
    const std::optional<size_t> pressed =
        CCore::AskChoice(alert.Title, alert.Message, {alert.FirstButton, alert.SecondButton}, 0);
    const bool cancel = pressed ? *pressed == 1 : m_HeadlessAnswer == eAnswer::Cancel;
    SKY_LOG("Alert: %s: %s: %s", alert.Title, alert.Message, cancel ? alert.SecondButton : alert.FirstButton);
    if (cancel && m_pStore)
        m_pStore->FinishDeferredTransactions(alert.ProductId);
}
