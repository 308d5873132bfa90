/*
 * Keeps the list of buttons a delegate drives and runs their input step. While a pass is running
 * m_buttons is left untouched: AddButton and RemoveButton write to two pending lists, which
 * ProcessButtons applies once the pass is over. The destructor unhooks both sides, the buttons and
 * the registered pointer variables.
 */
#include "Graphics/Objects/ButtonDelegate.h"

#include "Graphics/Objects/BaseButton.h"

#include <algorithm>

namespace
{
bool Contains(const std::vector<CBaseButton*>& buttons, const CBaseButton* button)
{
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

// True when the button was there.
bool Erase(std::vector<CBaseButton*>& buttons, const CBaseButton* button)
{
    return std::erase(buttons, button) > 0;
}
} // namespace

IButtonDelegate::~IButtonDelegate()
{
    // Loops over a copy, so the loop stays valid if RemoveDelegate comes back through RemoveButton
    // and shrinks m_buttons.
    const std::vector<CBaseButton*> buttons = m_buttons;
    for (CBaseButton* button : buttons)
        button->RemoveDelegate(this);
    for (IButtonDelegate** slot : m_references)
        *slot = nullptr;
}

void IButtonDelegate::ProcessButtons()
{
    m_iterating = true;
    for (size_t i = m_buttons.size(); i-- > 0;)
    {
        // A button queued for removal may already be deleted (by a notification this pass).
        if (!Contains(m_pendingRemovals, m_buttons[i]))
            m_buttons[i]->ProcessInput();
    }
    // Must be cleared before the queues are applied, otherwise AddButton and RemoveButton would
    // queue the same buttons again.
    m_iterating = false;
    const std::vector<CBaseButton*> additions = std::move(m_pendingAdditions);
    const std::vector<CBaseButton*> removals = std::move(m_pendingRemovals);
    m_pendingAdditions.clear();
    m_pendingRemovals.clear();
    for (CBaseButton* button : additions)
        AddButton(button);
    for (CBaseButton* button : removals)
        RemoveButton(button);
}

void IButtonDelegate::AddButton(CBaseButton* button)
{
    if (m_iterating)
    {
        // Adding a button whose removal is queued just cancels that removal, so it keeps its place
        // in the order.
        if (!Erase(m_pendingRemovals, button) && !Contains(m_pendingAdditions, button))
            m_pendingAdditions.push_back(button);
    }
    else if (!Contains(m_buttons, button))
    {
        m_buttons.push_back(button);
    }
}

void IButtonDelegate::RemoveButton(CBaseButton* button)
{
    if (m_iterating)
    {
        if (!Erase(m_pendingAdditions, button) && !Contains(m_pendingRemovals, button))
            m_pendingRemovals.push_back(button);
    }
    else
    {
        Erase(m_buttons, button);
    }
}

void IButtonDelegate::AddReference(IButtonDelegate** slot)
{
    m_references.push_back(slot);
}

void IButtonDelegate::RemoveReference(IButtonDelegate** slot)
{
    std::erase(m_references, slot);
}
