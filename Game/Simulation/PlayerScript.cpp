/*
 * Turns a JSON list of player actions, waits and checks into typed steps, and offers the helpers
 * to look up JSON pointers and to set profile switches by name. A file is read whole, parsed, and
 * each entry goes through ReadSideStep to ReadStep, which picks a reader by the key it finds.
 * Readers first refuse keys they do not know, then fill one SScriptStep. Any refusal is an
 * exception that ParsePlayerScript turns into an error with the step's number, so a script is
 * accepted whole or not at all, and mistakes show before a step is played.
 */
#include "Game/Simulation/PlayerScript.h"

#include "Game/Events/CoopMessageFields.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Simulation/ScriptedPopups.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/UTCClock.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <stdexcept>

using json_spirit::mObject;
using json_spirit::mValue;

namespace
{
// ReadWait casts a name's place in this list to eScriptWait, so the names must stay in the order
// of that enumeration.
constexpr const char* ScriptWaitNames[] = {"round_started", "round_ended", "won",       "lost",
                                           "frames",        "popup",       "popup_gone"};
// Compared with the script's text as it stands, so the case of the letters matters.
constexpr const char* ScriptResultNames[] = {"won", "lost", "none"};

// Ties a script's name for a switch to the profile field it sets. The pointer to member lets one
// table serve both the check while parsing and the write in SetProfileSetting.
struct SProfileSwitch
{
    const char* Name;
    bool SPlayerProfileData::*Member;
};
constexpr SProfileSwitch ProfileSwitches[] = {
    {"MusicOn", &SPlayerProfileData::MusicOn},
    {"SFXOn", &SPlayerProfileData::SFXOn},
    {"ShowHints", &SPlayerProfileData::ShowHints},
    {"AutoRoundOn", &SPlayerProfileData::AutoRoundOn},
    {"ControlScheme", &SPlayerProfileData::ControlScheme},
    {"BypassRanks", &SPlayerProfileData::BypassRanks},
    {"UnlockAll", &SPlayerProfileData::UnlockAll},
};

// Null for an unknown name. The entry returned lives in the constant table, so callers may keep
// the pointer.
const SProfileSwitch* FindProfileSwitch(const std::string& name)
{
    for (const SProfileSwitch& entry : ProfileSwitches)
        if (name == entry.Name)
            return &entry;
    return nullptr;
}

// Leaves the whole reader at once; ParsePlayerScript catches it and puts the step's number in
// front of the reason. As it never returns, callers need no return after it.
[[noreturn]] void RefuseStep(const std::string& reason)
{
    throw std::runtime_error(reason);
}

// Only the keys given may appear in the object.
void CheckStepKeys(const mObject& object, std::initializer_list<const char*> keys)
{
    // A misspelt optional key, such as "max_frame", would otherwise be ignored and the step would
    // quietly run with its default.
    for (const auto& [key, value] : object)
    {
        bool known = false;
        for (const char* allowed : keys)
            known = known || key == allowed;
        if (!known)
            RefuseStep("unknown key \"" + key + "\"");
    }
}

// Screen points, touch pressures and cash sums are far inside these; anything beyond is a mistake.
constexpr double ScriptCoordinateLimit = 1e6;
constexpr double ScriptPressureLimit = 1e3;
constexpr double ScriptCashLimit = 1e15;

// A whole number from lowest to highest.
int32_t ReadWhole(const mValue& value, const char* key, int32_t lowest, int32_t highest)
{
    // Read in 64 bits and compared before narrowing, so 3000000000 is refused instead of wrapping
    // to a negative int32_t.
    const int64_t number = value.get_int64();
    if (number < lowest || number > highest)
        RefuseStep(std::string("\"") + key + "\" takes a whole number from " + std::to_string(lowest) +
                   " to " + std::to_string(highest));
    return static_cast<int32_t>(number);
}

// Without bounds of its own a key still has to fit int32_t; the message then names the limits of
// that type.
int32_t ReadWhole(const mValue& value, const char* key)
{
    return ReadWhole(value, key, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

// A number within plus or minus limit.
double ReadBoundedReal(const mValue& value, const char* key, double limit)
{
    const double number = value.get_real();
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too.
    if (!(std::fabs(number) <= limit))
    {
        const std::string bound = std::to_string(static_cast<int64_t>(limit));
        RefuseStep(std::string("\"") + key + "\" takes a number from -" + bound + " to " + bound);
    }
    return number;
}

// The limit also keeps the narrowing harmless: just below 1000000 neighbouring floats are still
// only 1/16 apart.
float ReadCoordinate(const mValue& value, const char* key)
{
    return static_cast<float>(ReadBoundedReal(value, key, ScriptCoordinateLimit));
}

// Of the buttons a script names, the places it may pick from.
constexpr int64_t ScriptButtonIndexLimit = 99;

// Zero is refused along with negative counts, so a count that was given is at least one frame. The
// upper limit keeps the cast to uint32_t from dropping bits.
uint32_t ReadFrameCount(const mValue& value, const char* key)
{
    const int64_t count = value.get_int64();
    if (count < 1 || count > std::numeric_limits<uint32_t>::max())
        RefuseStep(std::string("\"") + key + "\" takes a count of frames from 1");
    return static_cast<uint32_t>(count);
}

// Reads a wait and checks that the keys fit its kind: a round number, a frame count and a popup's
// name each belong to certain waits only. A key in the wrong place is refused, since it would
// otherwise have no effect.
void ReadWait(const mObject& object, SScriptStep& step)
{
    CheckStepKeys(object, {"wait", "round", "frames", "max_frames", "screen", "if_shown"});
    const std::string& name = object.at("wait").get_str();
    size_t kind = 0;
    // Stops at the matching name or one past the end, which means that none matched. "won" stops
    // at 2, and that index becomes the enumeration value below.
    while (kind < std::size(ScriptWaitNames) && name != ScriptWaitNames[kind])
        ++kind;
    if (kind == std::size(ScriptWaitNames))
        RefuseStep(
            "\"wait\" takes round_started, round_ended, won, lost, frames, popup or popup_gone, not \"" +
            name + "\"");
    step.Action = SScriptStep::eAction::Wait;
    step.Wait = static_cast<eScriptWait>(kind);
    const bool forRound = step.Wait == eScriptWait::RoundStarted || step.Wait == eScriptWait::RoundEnded;
    if (const auto round = object.find("round"); round != object.end())
    {
        if (!forRound)
            RefuseStep("\"round\" goes only with round_started or round_ended");
        step.Round = ReadWhole(round->second, "round");
    }
    const auto frames = object.find("frames");
    // Comparing the two truths covers both mistakes at once: "frames" given to another wait, and a
    // wait for frames that does not say how many.
    if ((frames != object.end()) != (step.Wait == eScriptWait::Frames))
        RefuseStep("\"frames\" goes with, and only with, \"wait\": \"frames\"");
    if (frames != object.end())
        step.Frames = ReadFrameCount(frames->second, "frames");
    const auto screen = object.find("screen");
    const bool forPopup = step.Wait == eScriptWait::PopupStanding || step.Wait == eScriptWait::PopupGone;
    // The same two-way test as for "frames": both popup waits need a name, and no other wait may
    // carry one.
    if ((screen != object.end()) != forPopup)
        RefuseStep("\"screen\" goes with, and only with, \"wait\": \"popup\" or \"popup_gone\"");
    if (screen != object.end())
        step.ScreenName = screen->second.get_str();
    if (const auto ifShown = object.find("if_shown"); ifShown != object.end())
    {
        // Only the wait for a popup to stand can be made optional this way; popup_gone is refused
        // here as well.
        if (step.Wait != eScriptWait::PopupStanding)
            RefuseStep("\"if_shown\" goes with a control's name or a popup");
        step.IfShown = ifShown->second.get_bool();
    }
    if (const auto most = object.find("max_frames"); most != object.end())
        step.MaxFrames = ReadFrameCount(most->second, "max_frames");
    // The limit may not be shorter than the wait itself. With frames 900 and max_frames 600 the
    // limit is raised to 900, so the step cannot run out of time before its own count is reached.
    if (step.Wait == eScriptWait::Frames)
        step.MaxFrames = std::max(step.MaxFrames, step.Frames);
}

// What an expectation checks of the map's props, the game's dummy tower and the tower panel's
// preferred marks.
void ReadGameObjectChecks(const mObject& checks, SScriptExpectation& expect)
{
    if (const auto props = checks.find("props_shown"); props != checks.end())
    {
        // An empty object would make a check that passes whatever the game does, so it counts as a
        // mistake in the script.
        if (props->second.get_obj().empty())
            RefuseStep("\"props_shown\" checks nothing");
        for (const auto& [name, shown] : props->second.get_obj())
            expect.PropsShown.emplace_back(name, shown.get_bool());
    }
    if (const auto fired = checks.find("dummy_fired"); fired != checks.end())
    {
        for (const mValue& weapon : fired->second.get_array())
            expect.DummyFired.push_back(weapon.get_str());
        // Tested after the loop, since an empty list leaves nothing to compare and would read like
        // an absent check.
        if (expect.DummyFired.empty())
            RefuseStep("\"dummy_fired\" checks nothing");
    }
    if (const auto aim = checks.find("dummy_aim"); aim != checks.end())
    {
        const json_spirit::mArray& point = aim->second.get_array();
        if (point.size() != 2)
            RefuseStep("\"dummy_aim\" is a point [x, y]");
        expect.DummyAim.emplace(static_cast<float>(point[0].get_real()), static_cast<float>(point[1].get_real()));
    }
    if (const auto marks = checks.find("preferred_marks"); marks != checks.end())
    {
        // Created before the loop so that an empty list is still a check, namely that no mark is
        // expected. An absent key leaves the optional unset, and the two cases must stay distinct.
        expect.PreferredMarks.emplace();
        for (const mValue& tower : marks->second.get_array())
            expect.PreferredMarks->push_back(tower.get_str());
    }
}

// Collects the checks of one "expect" step. Each check is optional and is stored only when its key
// is present, so whoever compares can tell "not asked" from an expected zero. Values are checked
// for form and range here; nothing is compared with the game yet.
void ReadExpectation(const mObject& object, SScriptStep& step)
{
    CheckStepKeys(object, {"expect"});
    const mObject& checks = object.at("expect").get_obj();
    // A new check has to be listed here as well as read below, otherwise the script that uses it
    // is refused.
    CheckStepKeys(checks, {"result", "round", "lives", "towers", "puffets", "cash", "cash_change",
                           "zedezo_money", "tokens", "inventory", "screen", "shows", "profile", "premium",
                           "levelups", "lab", "specialty", "props_shown", "dummy_fired", "dummy_aim",
                           "preferred_marks"});
    if (checks.empty())
        RefuseStep("\"expect\" checks nothing");
    step.Action = SScriptStep::eAction::Expect;
    SScriptExpectation& expect = step.Expectation;
    if (const auto result = checks.find("result"); result != checks.end())
    {
        expect.Result = result->second.get_str();
        // Result is a std::string, so this compares the characters and not the addresses of the
        // literals.
        if (std::find(std::begin(ScriptResultNames), std::end(ScriptResultNames), *expect.Result) ==
            std::end(ScriptResultNames))
            RefuseStep("\"result\" is won, lost or none, not \"" + *expect.Result + "\"");
    }
    if (const auto round = checks.find("round"); round != checks.end())
        expect.Round = ReadWhole(round->second, "round");
    if (const auto lives = checks.find("lives"); lives != checks.end())
        expect.Lives = ReadWhole(lives->second, "lives");
    // Counts start at 0, unlike round and lives above, which accept the full range of int32_t
    // including negative numbers.
    if (const auto towers = checks.find("towers"); towers != checks.end())
        expect.Towers = ReadWhole(towers->second, "towers", 0, std::numeric_limits<int32_t>::max());
    if (const auto puffets = checks.find("puffets"); puffets != checks.end())
        expect.Puffets = ReadWhole(puffets->second, "puffets", 0, std::numeric_limits<int32_t>::max());
    if (const auto cash = checks.find("cash"); cash != checks.end())
        expect.Cash = ReadBoundedReal(cash->second, "cash", ScriptCashLimit);
    // The bound works on the absolute value, so a loss can be expected with a negative number such
    // as -250.
    if (const auto change = checks.find("cash_change"); change != checks.end())
        expect.CashChange = ReadBoundedReal(change->second, "cash_change", ScriptCashLimit);
    if (const auto zedezoMoney = checks.find("zedezo_money"); zedezoMoney != checks.end())
        expect.ZedezoMoney = zedezoMoney->second.get_int64();
    if (const auto tokens = checks.find("tokens"); tokens != checks.end())
        expect.Tokens = tokens->second.get_int64();
    if (const auto inventory = checks.find("inventory"); inventory != checks.end())
    {
        if (inventory->second.get_obj().empty())
            RefuseStep("\"inventory\" checks nothing");
        for (const auto& [type, count] : inventory->second.get_obj())
        {
            // BitOfName gives 0 for a name it does not find, which serves as the test for a valid
            // type. The inventory keeps the name itself, while the level-ups below keep the bit.
            if (BitOfName(TowerType::Names, type) == 0)
                RefuseStep("\"inventory\" takes tower types such as \"MeerkatSpy\", not \"" + type + "\"");
            expect.Inventory.emplace_back(type, ReadWhole(count, "inventory", 0, std::numeric_limits<int32_t>::max()));
        }
    }
    if (const auto premium = checks.find("premium"); premium != checks.end())
        for (const auto& [id, held] : premium->second.get_obj())
            expect.Premium.emplace_back(id, held.get_bool());
    if (const auto levelUps = checks.find("levelups"); levelUps != checks.end())
        for (const auto& [tower, count] : levelUps->second.get_obj())
        {
            const uint64_t type = BitOfName(TowerType::Names, tower);
            if (type == 0)
                RefuseStep("\"levelups\" takes tower types, not \"" + tower + "\"");
            // The upper limits here and for lab and specialty (8, 13 and 4) are refused only when
            // exceeded; the limit itself is accepted.
            expect.LevelUps.emplace_back(type, ReadWhole(count, "levelups", 0, 8));
        }
    if (const auto lab = checks.find("lab"); lab != checks.end())
        for (const auto& [type, level] : lab->second.get_obj())
            expect.LabLevels.emplace_back(type, ReadWhole(level, "lab", 0, 13));
    if (const auto specialty = checks.find("specialty"); specialty != checks.end())
        for (const auto& [building, level] : specialty->second.get_obj())
        {
            // Only the ending is tested, so a building's name without ".json" is caught, but a
            // misspelt one that has the ending passes on to the comparison.
            if (!building.ends_with(".json"))
                RefuseStep("\"specialty\" takes profile keys such as \"DartTrainingFacility.json\", not \"" +
                           building + "\"");
            expect.SpecialtyLevels.emplace_back(building, ReadWhole(level, "specialty", 0, 4));
        }
    if (const auto screen = checks.find("screen"); screen != checks.end())
        expect.Screen = screen->second.get_str();
    if (const auto shows = checks.find("shows"); shows != checks.end())
    {
        // Relies on "screen" having been read just above. If the two blocks changed places, every
        // use of "shows" would be refused.
        if (!expect.Screen)
            RefuseStep("\"shows\" goes with \"screen\"");
        for (const mValue& text : shows->second.get_array())
            expect.Shows.push_back(text.get_str());
    }
    if (const auto profile = checks.find("profile"); profile != checks.end())
    {
        if (profile->second.get_obj().empty())
            RefuseStep("\"profile\" checks nothing");
        for (const auto& [pointer, expected] : profile->second.get_obj())
        {
            // An empty pointer is valid and means the whole document, but here a check must name a
            // place inside the profile, so it is refused separately.
            if (!IsJSONPointer(pointer) || pointer.empty())
                RefuseStep("\"profile\" takes JSON pointers such as \"/Bosses/BossIndex\", not \"" + pointer +
                           "\"");
            // The expected value is kept as JSON of whatever type the script gave, since the type
            // depends on the place the pointer names.
            expect.Profile.emplace_back(pointer, expected);
        }
    }
    ReadGameObjectChecks(checks, expect);
}

// Serves both clock steps. With both keys in one object "set_clock" is chosen and the key check
// then refuses the other one. ClockMS means an instant for SetClock but a span for AdvanceClock,
// so it can be read only together with Action.
void ReadClockStep(const mObject& object, SScriptStep& step)
{
    const bool set = object.contains("set_clock");
    const char* key = set ? "set_clock" : "advance_clock";
    CheckStepKeys(object, {key});
    const std::string& text = object.at(key).get_str();
    const std::optional<int64_t> value = set ? ParseUTCTimeText(text) : ParseTimeSpanText(text);
    if (!value)
        RefuseStep(
            set ? "\"set_clock\" takes a UTC instant such as \"2026-03-02T13:00:00Z\", not \"" + text + "\""
                : "\"advance_clock\" takes a span such as \"90m\", \"25h\" or \"-2d\", not \"" + text + "\"");
    step.Action = set ? SScriptStep::eAction::SetClock : SScriptStep::eAction::AdvanceClock;
    step.ClockMS = *value;
}

// Placing needs a type and both coordinates. The type is only tested for being non-empty; unlike
// the types in "inventory", it is not looked up in the vocabulary here.
void ReadPlacement(const mObject& object, SScriptStep& step)
{
    CheckStepKeys(object, {"place", "x", "y", "max_frames"});
    step.Action = SScriptStep::eAction::Place;
    step.TowerType = object.at("place").get_str();
    if (step.TowerType.empty())
        RefuseStep("\"place\" takes a tower type");
    if (!object.contains("x") || !object.contains("y"))
        RefuseStep("\"place\" needs \"x\" and \"y\"");
    step.X = ReadCoordinate(object.at("x"), "x");
    step.Y = ReadCoordinate(object.at("y"), "y");
    if (const auto most = object.find("max_frames"); most != object.end())
        step.MaxFrames = ReadFrameCount(most->second, "max_frames");
}

struct SScriptKeyName
{
    const char* Name;
    int32_t Code;
};
// Names for keys that have no visible character, so that a script can write them as words.
constexpr SScriptKeyName ScriptKeyNames[] = {
    {"escape", 27}, {"space", ' '}, {"return", '\r'}, {"tab", '\t'}, {"backspace", '\b'}};

int32_t ReadKeyCode(const std::string& name)
{
    // Accepts the visible ASCII characters from '!' to '~' and lowers letters, so "A" and "a" both
    // give 97. A single space fails the test and has to be written as "space". The casts keep
    // tolower within the range it is defined for.
    if (name.size() == 1 && name[0] > ' ' && name[0] < 127)
        return static_cast<unsigned char>(std::tolower(static_cast<unsigned char>(name[0])));
    for (const SScriptKeyName& key : ScriptKeyNames)
        if (name == key.Name)
            return key.Code;
    RefuseStep("\"key\" takes one character or escape, space, return, tab or backspace, not \"" + name +
               "\"");
}

void ReadScriptPoint(const mValue& value, const char* key, float& x, float& y)
{
    // The type is tested before get_array, so a value of the wrong kind gets the message that
    // names the key.
    if (value.type() != json_spirit::array_type || value.get_array().size() != 2)
        RefuseStep(std::string("\"") + key + "\" takes a point [x, y]");
    x = ReadCoordinate(value.get_array()[0], key);
    y = ReadCoordinate(value.get_array()[1], key);
}

// A control's name or a point.
void ReadTouchTarget(const mValue& value, const char* key, SScriptStep& step)
{
    // A point leaves TargetName empty and a name leaves X and Y alone. ReadInputStep later tests
    // TargetName to tell the two forms apart, which is why an empty name must be refused below.
    if (value.type() != json_spirit::str_type)
        return ReadScriptPoint(value, key, step.X, step.Y);
    step.TargetName = value.get_str();
    if (step.TargetName.empty())
        RefuseStep(std::string("\"") + key + "\" takes a control's name or a point [x, y]");
}

// The optional keys the input steps share.
void ReadInputOptions(const mObject& object, SScriptStep& step)
{
    // The default goes in first so that a "max_frames" in the script overrides it. All options are
    // looked for whatever the action is; those an action does not take were already refused by its
    // own key check, so that check has to come first.
    step.MaxFrames = SScriptStep::DefaultInputMaxFrames;
    if (const auto frames = object.find("frames"); frames != object.end())
        step.Frames = ReadFrameCount(frames->second, "frames");
    if (const auto most = object.find("max_frames"); most != object.end())
        step.MaxFrames = ReadFrameCount(most->second, "max_frames");
    if (const auto release = object.find("release"); release != object.end())
        step.Release = release->second.get_bool();
    if (const auto pressure = object.find("pressure"); pressure != object.end())
    {
        const double amount = pressure->second.get_real();
        // Zero, negative amounts and NaN all fail this negated test, while the limit itself
        // passes.
        if (!(amount > 0.0 && amount <= ScriptPressureLimit))
            RefuseStep("\"pressure\" takes a number above 0, up to " +
                       std::to_string(static_cast<int64_t>(ScriptPressureLimit)));
        step.Pressure = static_cast<float>(amount);
    }
}

// A tap repeated until its popup stands, each other popup it opens closed by its control.
void ReadRetapOptions(const mObject& object, SScriptStep& step)
{
    const auto until = object.find("until_popup");
    const auto closing = object.find("closing");
    // Most taps use neither key and keep their plain meaning. From here on at least one is
    // present, and the next test demands the other.
    if (until == object.end() && closing == object.end())
        return;
    if (until == object.end() || closing == object.end())
        RefuseStep("\"until_popup\" and \"closing\" go together");
    // Needs IfShown to be set already, so ReadInputStep reads "if_shown" before it calls this.
    if (step.IfShown)
        RefuseStep("\"until_popup\" does not go with \"if_shown\"");
    step.ScreenName = until->second.get_str();
    step.ClosingName = closing->second.get_str();
    if (step.ScreenName.empty() || step.ClosingName.empty())
        RefuseStep("\"until_popup\" takes a popup's name and \"closing\" a control's name");
}

// Reads one input step: the branch checks the keys and fills what is particular to the action,
// then ReadInputOptions applies the shared keys. The order matters for Frames, which starts at 1,
// becomes the drag default for drags, and is finally replaced by the script's own "frames" if
// there is one.
void ReadInputStep(const mObject& object, SScriptStep& step)
{
    using eAction = SScriptStep::eAction;
    step.Frames = 1;
    if (object.contains("tap"))
    {
        CheckStepKeys(object,
                      {"tap", "nth", "frames", "pressure", "max_frames", "if_shown", "until_popup", "closing"});
        step.Action = eAction::Tap;
        ReadTouchTarget(object.at("tap"), "tap", step);
        if (const auto ifShown = object.find("if_shown"); ifShown != object.end())
            step.IfShown = ifShown->second.get_bool();
        // A point on the screen is always there, so making the tap depend on being shown makes
        // sense only for a named control.
        if (step.IfShown && step.TargetName.empty())
            RefuseStep("\"if_shown\" goes with a control's name");
        ReadRetapOptions(object, step);
        if (const auto nth = object.find("nth"); nth != object.end())
        {
            // A place among controls needs a name to pick them by. The index starts at 0, so
            // "nth": 1 is the second one.
            if (step.TargetName.empty())
                RefuseStep("\"nth\" goes with a control's name");
            const int64_t index = nth->second.get_int64();
            if (index < 0 || index > ScriptButtonIndexLimit)
                RefuseStep("\"nth\" takes a place from 0 to " + std::to_string(ScriptButtonIndexLimit));
            step.TargetIndex = static_cast<int32_t>(index);
        }
    }
    else if (object.contains("drag"))
    {
        CheckStepKeys(object, {"drag", "to", "frames", "release", "pressure", "max_frames"});
        step.Action = eAction::Drag;
        step.Frames = SScriptStep::DefaultDragFrames;
        ReadTouchTarget(object.at("drag"), "drag", step);
        if (!object.contains("to"))
            RefuseStep("\"drag\" needs \"to\"");
        // A drag has two ends: the start is in X and Y or in TargetName, the end in ToX and ToY,
        // and the end can only be a point.
        ReadScriptPoint(object.at("to"), "to", step.ToX, step.ToY);
    }
    else if (object.contains("drag_to"))
    {
        CheckStepKeys(object, {"drag_to", "frames", "release"});
        step.Action = eAction::DragTo;
        step.Frames = SScriptStep::DefaultDragFrames;
        // Has no start of its own, so only the To pair is filled; hover below uses the same pair
        // for its point.
        ReadScriptPoint(object.at("drag_to"), "drag_to", step.ToX, step.ToY);
    }
    else if (object.contains("hover"))
    {
        CheckStepKeys(object, {"hover", "frames"});
        step.Action = eAction::Hover;
        ReadScriptPoint(object.at("hover"), "hover", step.ToX, step.ToY);
    }
    else if (object.contains("key"))
    {
        CheckStepKeys(object, {"key", "frames"});
        step.Action = eAction::Key;
        step.KeyCode = ReadKeyCode(object.at("key").get_str());
    }
    else if (object.contains("type"))
    {
        CheckStepKeys(object, {"type"});
        step.Action = eAction::Type;
        step.Text = object.at("type").get_str();
        if (step.Text.empty())
            RefuseStep("\"type\" takes a text");
    }
    else
    {
        // IsInputStep has let in only the keys tested above and "capture", so this branch can rely
        // on finding it.
        CheckStepKeys(object, {"capture", "max_frames"});
        step.Action = eAction::Capture;
        step.File = object.at("capture").get_str();
        if (step.File.empty())
            RefuseStep("\"capture\" takes a file name");
    }
    ReadInputOptions(object, step);
}

// The keys here and the branches of ReadInputStep belong together. A key listed here without a
// branch would end up in the capture branch and be refused there as unknown.
bool IsInputStep(const mObject& object)
{
    for (const char* key : {"tap", "drag", "drag_to", "hover", "key", "type", "capture"})
        if (object.contains(key))
            return true;
    return false;
}

// Reads both directions of a co-op message, which share one form: a message number under "partner"
// or "sent", with optional fields. The flag decides which key is expected; if an object has both,
// the caller passes true and the key check refuses "sent".
void ReadCoopStep(const mObject& object, SScriptStep& step, bool partner)
{
    const char* key = partner ? "partner" : "sent";
    CheckStepKeys(object, {key, "fields", "max_frames"});
    step.Action = partner ? SScriptStep::eAction::Partner : SScriptStep::eAction::Sent;
    step.MessageNumber = ReadWhole(object.at(key), key);
    if (const auto fields = object.find("fields"); fields != object.end())
        step.MessageFields = fields->second.get_array();
    if (const auto most = object.find("max_frames"); most != object.end())
        step.MaxFrames = ReadFrameCount(most->second, "max_frames");
    CNetworkMessage message;
    std::string error;
    // A trial run whose message is thrown away: it reports fields that do not fit the number while
    // the script is parsed, not in the middle of a game. The fields of "sent" are not tried this
    // way.
    if (partner && !WriteCoopMessageFromFields(step.MessageNumber, step.MessageFields, message, error))
        RefuseStep(error);
}

void ReadBuiltStep(const mObject& object, SScriptStep& step)
{
    CheckStepKeys(object, {"built", "max_frames"});
    step.Action = SScriptStep::eAction::Built;
    // Any int32_t is accepted as an id, negative ones included; whether such a tower exists is not
    // looked at here.
    step.TowerId = ReadWhole(object.at("built"), "built");
    if (const auto most = object.find("max_frames"); most != object.end())
        step.MaxFrames = ReadFrameCount(most->second, "max_frames");
}

void ReadOpenPopupStep(const mObject& object, SScriptStep& step)
{
    CheckStepKeys(object, {"open_popup", "data"});
    step.Action = SScriptStep::eAction::OpenPopup;
    step.ScreenName = object.at("open_popup").get_str();
    if (step.ScreenName.empty())
        RefuseStep("\"open_popup\" takes a screen's name");
    if (const auto data = object.find("data"); data != object.end())
        step.PopupData = data->second.get_obj();
    // Runs even when the script gives no "data", so a popup that cannot do without it can be
    // refused as well. An empty text means that nothing is wrong.
    if (const std::string wrong = CheckScriptPopupData(step.ScreenName, step.PopupData); !wrong.empty())
        RefuseStep(wrong);
}

// Reads either form of a step: a bare name for actions without arguments, or an object. The first
// known key in the chain below chooses the reader, and that reader's key check refuses the rest,
// so {"wait": "won", "tap": "x"} fails on "tap" and is not half obeyed.
SScriptStep ReadStep(const mValue& value)
{
    SScriptStep step;
    if (value.type() == json_spirit::str_type)
    {
        const std::string& name = value.get_str();
        if (name == "start_round")
            step.Action = SScriptStep::eAction::StartRound;
        else if (name == "fast_forward")
            step.Action = SScriptStep::eAction::FastForward;
        else if (name == "print_code")
        {
            step.Action = SScriptStep::eAction::PrintCode;
            // The bare form has no room for "max_frames", so the limit is set here to the default
            // of the input steps.
            step.MaxFrames = SScriptStep::DefaultInputMaxFrames;
        }
        else if (name == "dump_tiles")
        {
            step.Action = SScriptStep::eAction::DumpTiles;
            step.MaxFrames = SScriptStep::DefaultInputMaxFrames;
        }
        else if (name == "save_to_cloud")
            step.Action = SScriptStep::eAction::SaveToCloud;
        else
            RefuseStep("unknown step \"" + name + "\"");
        return step;
    }
    // A number, list or other value that is neither a name nor an object makes get_obj throw, and
    // it is reported like any other bad step.
    const mObject& object = value.get_obj();
    if (object.contains("wait"))
        ReadWait(object, step);
    else if (object.contains("wait_screen"))
    {
        CheckStepKeys(object, {"wait_screen", "max_frames"});
        step.Action = SScriptStep::eAction::WaitScreen;
        step.ScreenName = object.at("wait_screen").get_str();
        if (step.ScreenName.empty())
            RefuseStep("\"wait_screen\" takes a screen's name");
        if (const auto most = object.find("max_frames"); most != object.end())
            step.MaxFrames = ReadFrameCount(most->second, "max_frames");
    }
    else if (object.contains("expect"))
        ReadExpectation(object, step);
    else if (object.contains("setting"))
    {
        CheckStepKeys(object, {"setting", "value"});
        step.Action = SScriptStep::eAction::Setting;
        step.SettingName = object.at("setting").get_str();
        // Looked up now, though the entry is not kept, so that SetProfileSetting will later find
        // the same name in the same table.
        if (!FindProfileSwitch(step.SettingName))
            RefuseStep("no profile setting \"" + step.SettingName + "\"");
        if (!object.contains("value"))
            RefuseStep("\"setting\" needs a \"value\"");
        step.SettingValue = object.at("value").get_bool();
    }
    else if (object.contains("place"))
        ReadPlacement(object, step);
    else if (IsInputStep(object))
        ReadInputStep(object, step);
    else if (object.contains("partner") || object.contains("sent"))
        ReadCoopStep(object, step, object.contains("partner"));
    else if (object.contains("built"))
        ReadBuiltStep(object, step);
    else if (object.contains("set_clock") || object.contains("advance_clock"))
        ReadClockStep(object, step);
    else if (object.contains("open_popup"))
        ReadOpenPopupStep(object, step);
    else if (object.contains("start_round"))
    {
        // The object form takes a side, or how long the start may wait for the partner.
        CheckStepKeys(object, {"start_round", "max_frames"});
        // Comparing whole values refuses false as well as numbers and texts. The key only marks
        // the kind of step and has no off state.
        if (object.at("start_round") != mValue(true))
            RefuseStep("\"start_round\" takes true");
        step.Action = SScriptStep::eAction::StartRound;
        if (const auto most = object.find("max_frames"); most != object.end())
            step.MaxFrames = ReadFrameCount(most->second, "max_frames");
    }
    else if (object.contains("fast_forward"))
    {
        CheckStepKeys(object, {"fast_forward"});
        step.Action = SScriptStep::eAction::FastForward;
        // Unlike "start_round", this accepts false too, so a script can switch the speed back; the
        // bare name leaves FastForwardOn at its default.
        step.FastForwardOn = object.at("fast_forward").get_bool();
    }
    else
        RefuseStep("a step is \"start_round\", \"fast_forward\", \"dump_tiles\", \"print_code\", "
                   "\"save_to_cloud\", or an object "
                   "with \"start_round\", \"wait\", \"wait_screen\", \"expect\", \"setting\", \"place\", "
                   "\"fast_forward\", \"tap\", \"drag\", \"drag_to\", \"hover\", \"key\", \"type\", \"capture\", "
                   "\"partner\", "
                   "\"sent\", \"built\", \"set_clock\", \"advance_clock\" or \"open_popup\"");
    return step;
}

// A step of one side of a co-op game: its "side" taken out, the rest read as any step.
SScriptStep ReadSideStep(const mValue& value)
{
    // Anything without a side, bare names included, is read directly and keeps the default of
    // Side.
    if (value.type() != json_spirit::obj_type || !value.get_obj().contains("side"))
        return ReadStep(value);
    // Works on a copy because the parsed script is constant. The key has to go before ReadStep,
    // whose readers do not list "side" and would refuse it.
    mObject object = value.get_obj();
    const mValue side = object.at("side");
    object.erase("side");
    // The type is tested first, so a text or a real number gets this message and not one from the
    // JSON library.
    if (side.type() != json_spirit::int_type || (side.get_int64() != 0 && side.get_int64() != 1))
        RefuseStep("\"side\" is 0 or 1");
    SScriptStep step = ReadStep(object);
    step.Side = static_cast<int>(side.get_int64());
    return step;
}
} // namespace

// Either all steps or none: the first bad one ends the parse and those read before it are dropped.
// An empty list is a valid script with no steps. The error is written only on failure.
std::optional<std::vector<SScriptStep>> ParsePlayerScript(const std::string& text, std::string& error)
{
    mValue root;
    if (!json_spirit::read(text, root) || root.type() != json_spirit::array_type)
    {
        error = "a script is a JSON list of steps";
        return std::nullopt;
    }
    std::vector<SScriptStep> steps;
    for (const mValue& value : root.get_array())
    {
        try
        {
            steps.push_back(ReadSideStep(value));
        }
        catch (const std::exception& reason)
        {
            // Steps are counted from 1 for the reader. With two steps already stored, the failing
            // one is reported as "step 3".
            error = "step " + std::to_string(steps.size() + 1) + ": " + reason.what();
            return std::nullopt;
        }
    }
    return steps;
}

// Gives the file's bytes unchanged. The errors are written as the end of a sentence, because
// ReadPlayerScript puts the path in front of them.
std::optional<std::string> ReadScriptFile(const std::string& path, std::string& error)
{
    std::error_code failure;
    // The overloads with an error code are used so that a bad path comes back as an error and does
    // not throw. Folders and devices are refused here, as they have no useful size to read by.
    if (!std::filesystem::is_regular_file(path, failure))
    {
        error = std::filesystem::exists(path, failure) ? "is not a regular file" : "cannot be read";
        return std::nullopt;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, failure);
    // Checked before the buffer is made, so an oversized file costs no memory.
    if (failure || size > MaxScriptFileBytes)
    {
        error = "is larger than a script may be (" + std::to_string(MaxScriptFileBytes) + " bytes)";
        return std::nullopt;
    }
    std::ifstream file(path, std::ios::binary);
    std::string text(static_cast<size_t>(size), '\0');
    // Binary mode keeps the byte count equal to the size asked for. If the file has become shorter
    // since it was measured, read comes up short and fails, so no text padded with zeros is
    // returned.
    if (!file || !file.read(text.data(), static_cast<std::streamsize>(size)))
    {
        error = "cannot be read";
        return std::nullopt;
    }
    return text;
}

std::optional<std::vector<SScriptStep>> ReadPlayerScript(const std::string& path, std::string& error)
{
    std::optional<std::vector<SScriptStep>> steps;
    if (const std::optional<std::string> text = ReadScriptFile(path, error))
        steps = ParsePlayerScript(*text, error);
    // Both the reading and the parsing leave their reason in error, so one place is enough to add
    // the path.
    if (!steps)
        error = path + ": " + error;
    return steps;
}

// Tests the form only, not whether the place exists. An empty pointer is valid; otherwise it
// starts with '/', and each '~' must be followed by 0 or 1. So "/a~1b" passes, while "/a~2" and
// "/a~" do not.
bool IsJSONPointer(const std::string& pointer)
{
    if (!pointer.empty() && pointer[0] != '/')
        return false;
    for (size_t at = pointer.find('~'); at != std::string::npos; at = pointer.find('~', at + 1))
        if (at + 1 >= pointer.size() || (pointer[at + 1] != '0' && pointer[at + 1] != '1'))
            return false;
    return true;
}

namespace
{
// One part of a pointer with its escapes undone.
std::string UnescapePointerPart(std::string part)
{
    // Searching on from behind the replaced character undoes each escape once: "~01" becomes "~1"
    // and stays so, where a second pass would make it "/". It reads the character after '~'
    // unasked, so the part must come from a pointer that passed IsJSONPointer.
    for (size_t at = part.find('~'); at != std::string::npos; at = part.find('~', at + 1))
        part.replace(at, 2, part[at + 1] == '1' ? "/" : "~");
    return part;
}

const mValue* FindInList(const json_spirit::mArray& list, const std::string& part)
{
    // Accepts plain decimal indexes only: "0" and "12" pass, while "", "01" and "-" do not. At
    // most nine digits, up to 999999999, keep stoul from overflowing.
    if (part.empty() || (part.size() > 1 && part[0] == '0') ||
        !std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        part.size() > 9)
        return nullptr;
    const size_t index = std::stoul(part);
    return index < list.size() ? &list[index] : nullptr;
}
} // namespace

// Follows the pointer part by part and gives null as soon as a part is missing or the value
// reached is neither object nor list. The result points into root, so it lasts only as long as
// root is kept unchanged.
const mValue* FindAtJSONPointer(const mValue& root, const std::string& pointer)
{
    if (!IsJSONPointer(pointer))
        return nullptr;
    const mValue* value = &root;
    // For "/Bosses/BossIndex" from is 1, then 8, then 18, which is past the length of 17 and ends
    // the walk. The test uses <= so that a trailing '/' still looks up an empty key. An empty
    // pointer never enters the loop and gives root itself.
    for (size_t from = 1; value && from <= pointer.size();)
    {
        const size_t end = std::min(pointer.find('/', from), pointer.size());
        // Split at '/' first and unescaped afterwards, so a "~1" inside a key does not count as a
        // separator.
        const std::string part = UnescapePointerPart(pointer.substr(from, end - from));
        if (value->type() == json_spirit::obj_type)
        {
            const mObject& object = value->get_obj();
            const auto found = object.find(part);
            value = found == object.end() ? nullptr : &found->second;
        }
        else if (value->type() == json_spirit::array_type)
            value = FindInList(value->get_array(), part);
        else
            value = nullptr;
        from = end + 1;
    }
    return value;
}

// False for a name that is not in the table, with the profile left untouched. It changes only the
// object in memory; saving is up to the caller.
bool SetProfileSetting(CPlayerProfileV1& profile, const std::string& name, bool value)
{
    const SProfileSwitch* entry = FindProfileSwitch(name);
    if (!entry)
        return false;
    profile.*(entry->Member) = value;
    return true;
}
