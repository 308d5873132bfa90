/*
 * Opens popups by name for a script step, filling them from the step's JSON data. A table gives
 * each listed popup its data keys, the function that builds its packet and, where needed, a direct
 * maker; other names go to the screen factory. CheckScriptPopupData has to accept the data before
 * OpenScriptPopup runs, because the packet builders read values without testing their types.
 * Opening then finds the topmost open screen, makes the popup, builds its packet and adds it as a
 * child of that screen.
 */
#include "Game/Simulation/ScriptedPopups.h"

#include "BaseApplication/BaseScreen.h"
#include "Game/Screens/Generic/Menu/PuffetvasionScreen.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Utilities/Logger.h"

#include <algorithm>

using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
// The popup's text, or the empty text when the data leaves the key out.
std::string ScriptDataText(const mObject& data, const char* key)
{
    const auto found = data.find(key);
    // json_spirit's get_str throws on a value that is not a string, so a key read through here
    // must be listed with the kind Text.
    return found == data.end() ? std::string() : found->second.get_str();
}

// These names must match the keys MakeAlertData looks up: a key missing here is refused by the
// check, and one listed only here would be accepted and then ignored.
constexpr SScriptPopupKey AlertKeys[] = {{"text", eScriptDataKind::Text}, {"title", eScriptDataKind::Text}};

std::unique_ptr<IScreenData> MakeAlertData(const mObject& data)
{
    auto packet = std::make_unique<SAlertScreenData>();
    packet->text = ScriptDataText(data, "text");
    packet->title = ScriptDataText(data, "title");
    return packet;
}

constexpr SScriptPopupKey DailyRewardKeys[] = {{"reward", eScriptDataKind::Object},
                                               {"justClaimed", eScriptDataKind::Flag}};

// The chest's popup as a claim opens it: the reward as the chest list holds it.
std::unique_ptr<IScreenData> MakeDailyRewardData(const mObject& data)
{
    auto packet = std::make_unique<SDailyRewardPopupData>();
    // Both keys are optional: one that is left out leaves the packet's member as its constructor
    // set it.
    if (const auto reward = data.find("reward"); reward != data.end())
        packet->reward = CGameRewardData::ReadFromJSON(reward->second.get_obj(), nullptr, false);
    if (const auto claimed = data.find("justClaimed"); claimed != data.end())
        packet->justClaimed = claimed->second.get_bool();
    return packet;
}

// One entry a popup that takes data or that the factory does not make.
const SScriptPopup ScriptPopups[] = {
    {"CPuffetvasionScreen", {}, nullptr, &MakeScreen<CPuffetvasionScreen>},
    {"AlertScreen", AlertKeys, &MakeAlertData},
    {"DailyRewardPopup", DailyRewardKeys, &MakeDailyRewardData},
};

bool IsOfKind(const mValue& value, eScriptDataKind kind)
{
    // A Number may be stored as either JSON type, so 3 and 3.5 both pass. Whole takes only the
    // integer type, so a real value fails even when its fraction is zero.
    switch (kind)
    {
    case eScriptDataKind::Text:
        return value.type() == json_spirit::str_type;
    case eScriptDataKind::Number:
        return value.type() == json_spirit::int_type || value.type() == json_spirit::real_type;
    case eScriptDataKind::Whole:
        return value.type() == json_spirit::int_type;
    case eScriptDataKind::Flag:
        return value.type() == json_spirit::bool_type;
    case eScriptDataKind::Object:
        return value.type() == json_spirit::obj_type;
    }
    return false;
}

const char* KindName(eScriptDataKind kind)
{
    // Each phrase completes the "takes ..." message of CheckScriptPopupData, as in: the data key
    // "title" of AlertScreen takes a text.
    switch (kind)
    {
    case eScriptDataKind::Text:
        return "a text";
    case eScriptDataKind::Number:
        return "a number";
    case eScriptDataKind::Whole:
        return "a whole number";
    case eScriptDataKind::Flag:
        return "true or false";
    case eScriptDataKind::Object:
        return "an object";
    }
    return "?";
}

bool IsOpenScreen(const CBaseScreen& screen)
{
    // A killed or stopped screen counts as closed even while its parent still lists it as a child.
    return screen.GetState() != CBaseScreen::STATE_KILLED && screen.GetState() != CBaseScreen::STATE_STOPPED;
}

// The last open popup among the screen's children and theirs, or null.
CBaseScreen* FindLastOpenPopup(const CBaseScreen& screen)
{
    // A later child replaces an earlier find, and a popup deeper in a child is preferred to the
    // child itself. With the open popups A, holding A1, and then B, the search goes from A1 to B
    // and returns B. A closed child is skipped with everything below it, while an open child that
    // is no popup is still searched.
    CBaseScreen* last = nullptr;
    for (CBaseScreen* child : screen.GetChildren())
    {
        if (!IsOpenScreen(*child))
            continue;
        if (CBaseScreen* deeper = FindLastOpenPopup(*child))
            last = deeper;
        else if (dynamic_cast<const CPopupScreenBase*>(child))
            last = child;
    }
    return last;
}
} // namespace

const SScriptPopup* FindScriptPopup(const std::string& name)
{
    const auto found = std::find_if(std::begin(ScriptPopups), std::end(ScriptPopups),
                                    [&](const SScriptPopup& popup) { return name == popup.Name; });
    return found == std::end(ScriptPopups) ? nullptr : &*found;
}

std::string CheckScriptPopupData(const std::string& name, const mObject& data)
{
    const SScriptPopup* popup = FindScriptPopup(name);
    // A name outside the table gets an empty key list, so empty data passes and the first key of
    // any other data is refused.
    const std::span<const SScriptPopupKey> keys = popup ? popup->Keys : std::span<const SScriptPopupKey>();
    for (const auto& [key, value] : data)
    {
        const auto known = std::find_if(keys.begin(), keys.end(),
                                        [&](const SScriptPopupKey& entry) { return key == entry.Name; });
        if (known == keys.end())
            return name + " reads no data key \"" + key + "\"";
        if (!IsOfKind(value, known->Kind))
            return "the data key \"" + key + "\" of " + name + " takes " + KindName(known->Kind);
    }
    // Missing keys are not reported, so the packet builders have to cope with their absence.
    return {};
}

CBaseScreen* FindTopmostOpenScreen(const CBaseScreen& screens)
{
    CBaseScreen* top = nullptr;
    for (CBaseScreen* child : screens.GetChildren())
        if (IsOpenScreen(*child))
            top = child;
    if (!top)
        return nullptr;
    // Only the chosen top-level screen is searched; popups over an earlier one are not considered.
    CBaseScreen* popup = FindLastOpenPopup(*top);
    return popup ? popup : top;
}

bool OpenScriptPopup(CBaseScreen& screens, CGameSystemPointers* pointers, const std::string& name,
                     const mObject& data, std::string& error)
{
    // The parent is found before anything is made, so this failure leaves no screen without an
    // owner.
    CBaseScreen* parent = FindTopmostOpenScreen(screens);
    if (!parent)
    {
        error = "no open screen to open " + name + " over";
        return false;
    }
    const SScriptPopup* popup = FindScriptPopup(name);
    CPuffetsBaseScreen* screen = popup && popup->Direct
                                     ? popup->Direct(pointers)
                                     : GetScreenForParadigm(name, CurrentParadigm(), pointers);
    if (!screen)
    {
        error = "no screen " + name + " could be made";
        return false;
    }
    // The packet stays owned by this function and is destroyed on return; AddChildScreen is handed
    // only a plain pointer to it.
    const std::unique_ptr<IScreenData> packet = popup && popup->MakeData ? popup->MakeData(data) : nullptr;
    SKY_LOG("The script opens %s over %s", name, parent->GetName());
    parent->AddChildScreen(screen, packet.get(), 0, ScriptPopupPriority);
    return true;
}
