#pragma once

#include <string>

class CBaseScreen;

// A screen that the popups opened over it tell when they have opened and when they start closing,
// so that it can set its own buttons aside meanwhile (the main menu does). Popups find it by name
// among their parent's screens.
class IPopupHost
{
public:
    virtual ~IPopupHost() = default;

    virtual void PopupOpened() = 0;
    virtual void PopupClosing() = 0;
};

// The screen of the name, at or below the popup's parent, when it is a host; null otherwise.
IPopupHost* FindPopupHost(const CBaseScreen& popup, const std::string& name);
