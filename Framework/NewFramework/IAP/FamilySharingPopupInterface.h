#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

class CLocalStore;
class CMainThreadQueue;

// The process-wide prompt for a purchase that waits for a parent's approval. The store asks for
// it while the product's earlier payment is deferred; the main thread shows it on its next turn
// (a message box in a window, else an alert that the launcher's answer dismisses on the turn
// after) and keeps the alert and its product until it is dismissed. The first button waits; the
// second finishes the product's deferred transactions at the store, so it can be bought again.
class FamilySharingPopupInterface
{
public:
    enum class eAnswer
    {
        Wait,
        Cancel,
    };
    static constexpr size_t WaitButton = 0;
    static constexpr size_t CancelButton = 1;

    static FamilySharingPopupInterface* GetInstance();

    // The store the answers go to and the main thread's queue the prompt shows from.
    void initWithInterface(CLocalStore* store, CMainThreadQueue* queue);
    // A store that goes forgets itself here.
    void ForgetStore(const CLocalStore* store);
    // Returns at once: the prompt shows on the main thread's next turn.
    void Show(const std::string& title, const std::string& message, const std::string& cancelButton,
              const std::string& okButton, const std::string& productId);
    bool IsShowing() const { return m_Alert.has_value(); }
    const std::string& GetProductId() const { return m_ProductId; }
    // The answer without a display.
    void SetHeadlessAnswer(eAnswer answer) { m_HeadlessAnswer = answer; }
    // The player's answer: the button's index.
    void Dismiss(size_t button);

private:
    struct SAlert
    {
        std::string Title;
        std::string Message;
        std::string CancelButton;
        std::string OkButton;
    };
    void Present(SAlert alert, std::string productId);

    CLocalStore* m_pStore = nullptr;
    CMainThreadQueue* m_pQueue = nullptr;
    std::optional<SAlert> m_Alert;
    std::string m_ProductId;
    eAnswer m_HeadlessAnswer = eAnswer::Wait;
    // Tells the alert a headless answer was meant for from a later one.
    uint64_t m_AlertsShown = 0;
};
