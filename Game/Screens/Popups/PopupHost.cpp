/*
 * Searches from the popup's parent; a missing parent, screen or host interface gives null.
 */
#include "Game/Screens/Popups/PopupHost.h"

#include "BaseApplication/BaseScreen.h"

IPopupHost* FindPopupHost(const CBaseScreen& popup, const std::string& name)
{
    CBaseScreen* parent = popup.GetParent();
    return parent ? dynamic_cast<IPopupHost*>(parent->FindScreen(name)) : nullptr;
}
