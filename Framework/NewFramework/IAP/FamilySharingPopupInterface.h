#pragma once

#include <optional>
#include <string>

class CLocalStore;

// The process-wide alert for a purchase that waits for a parent's approval. Show remembers the
// alert; the main thread presents it in PresentPending: a message box in a window, the launcher's
// answer otherwise (waiting, unless told to cancel). The second button finishes the product's
// deferred transactions at the store; the first does nothing.
class FamilySharingPopupInterface
{
public:
    enum class eAnswer
    {
        Wait,
        Cancel,
    };

    static FamilySharingPopupInterface* GetInstance();

    void SetStore(CLocalStore* store) { m_pStore = store; }
    // A store that goes forgets itself here.
    void ForgetStore(const CLocalStore* store);
    void Show(const std::string& title, const std::string& message, const std::string& firstButton,
              const std::string& secondButton, const std::string& productId);
    bool IsShowing() const { return m_Alert.has_value(); }
    // The answer without a display.
    void SetHeadlessAnswer(eAnswer answer) { m_HeadlessAnswer = answer; }
    // Main thread.
    void PresentPending();

private:
    struct SAlert
    {
        std::string Title;
        std::string Message;
        std::string FirstButton;
        std::string SecondButton;
        std::string ProductId;
    };
    CLocalStore* m_pStore = nullptr;
    std::optional<SAlert> m_Alert;
    eAnswer m_HeadlessAnswer = eAnswer::Wait;
};
