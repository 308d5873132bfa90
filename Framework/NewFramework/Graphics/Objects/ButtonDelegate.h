#pragma once

#include <vector>

class CBaseButton;
struct SButtonCB;

// Receives the notifications of the buttons it is registered with (screens, popups, widgets)
// and processes them once a frame. Buttons added or removed while the buttons are processed
// (from inside ButtonPressed) are queued until the pass ends.
class IButtonDelegate
{
public:
    IButtonDelegate() = default;
    // Unregisters from every button and clears every pointer variable given to AddReference.
    virtual ~IButtonDelegate();
    IButtonDelegate(const IButtonDelegate&) = delete;
    IButtonDelegate& operator=(const IButtonDelegate&) = delete;

    virtual void ButtonPressed(CBaseButton* button, SButtonCB& callback) = 0;
    // Runs every registered button's input step, the last registered first.
    virtual void ProcessButtons();
    virtual void AddButton(CBaseButton* button);
    virtual void RemoveButton(CBaseButton* button);
    // A pointer variable that holds this delegate and must not outlive it.
    virtual void AddReference(IButtonDelegate** slot);
    virtual void RemoveReference(IButtonDelegate** slot);

    const std::vector<CBaseButton*>& GetButtons() const { return m_buttons; }

private:
    std::vector<CBaseButton*> m_buttons;
    std::vector<CBaseButton*> m_pendingAdditions;
    std::vector<CBaseButton*> m_pendingRemovals;
    bool m_iterating = false;
    std::vector<IButtonDelegate**> m_references;
};
