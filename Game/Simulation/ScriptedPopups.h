#pragma once

#include "Game/Screens/ScreenFactory.h"
#include "Utilities/JsonSpirit.h"

#include <memory>
#include <span>
#include <string>

class CBaseScreen;
class CGameSystemPointers;
class IScreenData;

// A scripted popup goes over the screen it opens on, as the game's own popups do.
constexpr float ScriptPopupPriority = -1.0f;

// What a data key of a scripted popup holds.
enum class eScriptDataKind
{
    Text,
    Number, // whole or with a fraction
    Whole,
    Flag,
    Object,
};

struct SScriptPopupKey
{
    const char* Name;
    eScriptDataKind Kind;
};

// A popup that a script's "open_popup" step opens with data, or that the screen factory does not
// make. A popup joins with one entry in the table of ScriptedPopups.cpp: its data keys, how its
// packet is made from them, and its maker when the factory has none.
struct SScriptPopup
{
    const char* Name;
    std::span<const SScriptPopupKey> Keys;
    // The popup's packet from the step's data, whose keys are checked already; null: no packet.
    std::unique_ptr<IScreenData> (*MakeData)(const json_spirit::mObject& data) = nullptr;
    // Made directly rather than through the screen factory.
    SScreenEntry::Maker Direct = nullptr;
};

// The table's entry of the name; null for a popup the factory makes without data.
const SScriptPopup* FindScriptPopup(const std::string& name);

// Why the step's data does not suit the popup (a key it does not read, or a value of the wrong
// kind); empty when it does.
std::string CheckScriptPopupData(const std::string& name, const json_spirit::mObject& data);

// The screen a popup opened now goes over: the top-level screen drawn last, or the last open popup
// above it, however deep. Null when no screen is open.
CBaseScreen* FindTopmostOpenScreen(const CBaseScreen& screens);

// Makes the popup with the data (checked already) and adds it over the topmost open screen; false,
// with the reason, when nothing could be made or no screen is open.
bool OpenScriptPopup(CBaseScreen& screens, CGameSystemPointers* pointers, const std::string& name,
                     const json_spirit::mObject& data, std::string& error);
