#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CPlayerProfileV1;

// What a scripted player's step waits for.
enum class eScriptWait
{
    RoundStarted,
    RoundEnded,
    Won,
    Lost,
    Frames,
    PopupStanding, // a popup of the step's screen name stands still and takes input
    PopupGone,     // no popup of the step's screen name is open any more
};

// What the game must show when a step expects it; absent values are not checked.
struct SScriptExpectation
{
    std::optional<std::string> Result; // "won", "lost" or "none"
    std::optional<int32_t> Round;
    std::optional<int32_t> Lives;
    // The towers placed on the map, both players' in co-op.
    std::optional<int32_t> Towers;
    // The puffets on the map.
    std::optional<int32_t> Puffets;
    std::optional<double> Cash;
    // The cash gained (or spent, below 0) over the step before this one.
    std::optional<double> CashChange;
    // The player profile's currencies.
    std::optional<int64_t> ZedezoMoney;
    std::optional<int64_t> Tokens;
    // The agents the profile owns of each tower type named ("MeerkatSpy").
    std::vector<std::pair<std::string, int64_t>> Inventory;
    // Whether the profile holds each premium upgrade (switched on), by product id.
    std::vector<std::pair<std::string, bool>> Premium;
    // How many of a tower type's eight level-ups (two paths of four) the profile holds.
    std::vector<std::pair<uint64_t, int32_t>> LevelUps;
    // The level of each lab item, by its "Type", that the profile's experience gives.
    std::vector<std::pair<std::string, int32_t>> LabLevels;
    // The level of each specialty building, by its profile key ("DartTrainingFacility.json").
    std::vector<std::pair<std::string, int32_t>> SpecialtyLevels;
    // A screen of this name is open, and these texts show on it (each in one of its texts).
    std::optional<std::string> Screen;
    std::vector<std::string> Shows;
    // Values in the profile as its next save writes it, each at a JSON pointer ("/Bosses/BossIndex").
    std::vector<std::pair<std::string, json_spirit::mValue>> Profile;
    // Map props shown (true) or hidden, by the file name of their compound
    // ("the_crucible_left_plinth_glow.json").
    std::vector<std::pair<std::string, bool>> PropsShown;
    // The game's dummy tower has fired a weapon of each type named ("CrucibleBoost"): it cools down.
    std::vector<std::string> DummyFired;
    // Where the game's dummy tower was last turned to, in screen units.
    std::optional<std::pair<float, float>> DummyAim;
    // The towers, by list name in the panel's order, whose tower-panel button shows its
    // preferred-zedezo mark: exactly these.
    std::optional<std::vector<std::string>> PreferredMarks;
};

// One step of a player's script.
struct SScriptStep
{
    enum class eAction
    {
        StartRound,  // the next round, as the HUD's start button does
        FastForward, // fast forward on or off, as the HUD's speed button does
        Wait,
        Expect,
        Setting,      // a setting of the player's profile
        Place,        // a tower put down through the placement screen
        Tap,          // a touch that lands and lifts
        Drag,         // a touch that lands, moves and lifts (or stays down)
        DragTo,       // the touch left down moves on and lifts (or stays down)
        Hover,        // a mouse pointer moves there with no button down
        Key,          // a key pressed and let go
        Type,         // text typed on the keyboard ("\n" is the return key)
        PrintCode,    // the invite code service's code written to the output
        Capture,      // the next drawn frame written to a file
        Partner,      // a co-op message of the partner, delivered as the translator delivers it
        Sent,         // a co-op message this game must send
        WaitScreen,   // a screen of the name somewhere in the screen tree
        Built,        // a co-op tower of this id joins the game at its build time
        DumpTiles,    // one line a tile of the open track selection screen
        SetClock,     // the device clock set to a UTC instant
        AdvanceClock, // the device clock moved by a span (back, below 0)
        SaveToCloud,  // the profile handed to the cloud save, as the cloud-save screen's upload does
        OpenPopup,    // a popup of the screen name added over the topmost open screen, with the data
    };
    static constexpr uint32_t DefaultMaxFrames = 18000;
    // How long a touch waits for its control to appear, and a capture for its file.
    static constexpr uint32_t DefaultInputMaxFrames = 600;
    static constexpr uint32_t DefaultDragFrames = 10;

    eAction Action = eAction::StartRound;
    // Played only on this side of a co-op game (0 hosts), so that one script drives both games.
    std::optional<int32_t> Side;
    // Absent: the speed toggles.
    std::optional<bool> FastForwardOn;
    eScriptWait Wait = eScriptWait::Frames;
    // Waits for this round's start or end, not just the next one.
    std::optional<int32_t> Round;
    uint32_t Frames = 0;
    // A wait not over within this many frames fails the script.
    uint32_t MaxFrames = DefaultMaxFrames;
    SScriptExpectation Expectation;
    std::string SettingName;
    bool SettingValue = false;
    // The tower to place and where.
    std::string TowerType;
    float X = 0.0f;
    float Y = 0.0f;
    // Where a touch lands: the control of this name, or (X, Y) when empty.
    std::string TargetName;
    // Of several enabled buttons of that name, the one at this place (from 0) in reading order;
    // -1: the name must be unique.
    int32_t TargetIndex = -1;
    // Where a drag ends.
    float ToX = 0.0f;
    float ToY = 0.0f;
    // The touch's pressure as a touch screen reports it.
    float Pressure = 1.0f;
    // A tap on a control, or a wait for a popup, that is not there within the step's frames is left
    // out rather than failing (for a popup that only some profiles or some rounds see).
    bool IfShown = false;
    // A drag lifts its touch at the end unless told to keep it down for a following drag_to.
    bool Release = true;
    // The key's code as the platform reports it: the character, or 27 for escape.
    int32_t KeyCode = 0;
    std::string Text;
    std::string File;
    // The screen a wait_screen step waits for, the popup a wait for a standing popup waits for,
    // the popup an open_popup step opens, or the popup a tap is repeated until.
    std::string ScreenName;
    // The control a repeated tap presses on any other popup its tap opened, to close it.
    std::string ClosingName;
    // What an open_popup step's popup is opened with, its keys checked against the popup's.
    json_spirit::mObject PopupData;
    // The co-op message's number and its fields in wire order (a sent message's null fields
    // match anything).
    int32_t MessageNumber = 0;
    json_spirit::mArray MessageFields;
    // The tower a built step waits for.
    int32_t TowerId = 0;
    // The instant a set_clock step sets, or the span an advance_clock step moves by (ms).
    int64_t ClockMS = 0;
};

// A JSON list of steps, each one of:
//   "start_round" or {"start_round": true, "max_frames": M}: waits while the HUD's start button
//   waits for the co-op partner (M frames at most)
//   "fast_forward" or {"fast_forward": true|false}
//   "save_to_cloud": the profile saved and handed to the cloud save; prints "CLOUD handed over", or
//   "CLOUD not usable" while the cloud is not
//   {"wait": "round_started"|"round_ended", "round": R (optional), "max_frames": M (optional)}
//   {"wait": "won"|"lost", "max_frames": M (optional)}
//   {"wait": "frames", "frames": N}
//   {"wait": "popup", "screen": NAME, "max_frames": M (optional), "if_shown": true|false}: until a
//   popup of that name stands (left out "if_shown" when none stands within M frames)
//   {"wait": "popup_gone", "screen": NAME, "max_frames": M (optional)}: until no screen of that
//   name is open
//   {"wait_screen": NAME, "max_frames": M (optional)}: a screen of that name in the screen tree
//   {"expect": {"result": "won"|"lost"|"none", "round": R, "lives": L, "towers": N, "puffets": P,
//               "cash": C, "cash_change": D,
//               "zedezo_money": M, "tokens": T, "screen": NAME, "shows": [TEXT, ...],
//               "profile": {"/Bosses/BossIndex": 1, ...}, "lab": {"StartingCash": 1, ...},
//               "specialty": {"DartTrainingFacility.json": 1, ...}}}
//   (any of them; D is the change of cash over the step before; "shows" with "screen"; "profile"
//   maps JSON pointers into the profile as its next save writes it to the values expected there)
//   {"set_clock": "2026-03-02T13:00:00Z"}: the device clock (and the server's) jumps to the instant
//   {"advance_clock": "90m"|"25h"|"-2d"|"30s"}: the device clock jumps by the span
//   {"setting": NAME, "value": true|false}, NAME one of the profile's switches ("AutoRoundOn", ...)
//   {"place": TYPE, "x": X, "y": Y, "max_frames": M (optional)}
// Input as the platform delivers it, where TARGET is a control's name (a button's, or an item a
// screen names, such as a tower of the tower panel) or a point [x, y] in screen points:
//   {"tap": TARGET, "frames": HELD (1), "pressure": P (1), "max_frames": M, "if_shown": true|false}
//   {"drag": TARGET, "to": [x, y], "frames": MOVES (10), "release": true|false, "pressure": P, "max_frames":
//   M}
//   {"drag_to": [x, y], "frames": MOVES (10), "release": true|false}: the touch a drag left down
//   {"hover": [x, y], "frames": MOVES (1)}: the mouse pointer glides there with no button down (it
//   keeps the first touch slot from then on, as a desktop's pointer does)
//   {"key": K, "frames": HELD (1)}, K one character or escape, space, return, tab, backspace
//   {"capture": FILE, "max_frames": M}: writes the next drawn frame as a PNG, then goes on two frames later
// A touch or capture not done within M frames (600) fails the script, except a tap "if_shown",
// which is left out when its control has not appeared by then.
//   {"tap": TARGET, "until_popup": NAME, "closing": CLOSE, "max_frames": M}: the tap again until a
//   popup of that name stands (for a control that opens one of several popups, such as a
//   rotating news item): another popup it opens is closed by a tap on its control CLOSE first,
//   and a tap that opens nothing is repeated; prints "POPUP NAME after N taps", and fails the
//   script when M frames pass first
//   {"partner": NUMBER, "fields": [...]} (the fields in wire order; a list is a nested array)
//   {"sent": NUMBER, "fields": [...] (optional, null matches anything), "max_frames": M (optional)}
//   {"built": TOWER ID, "max_frames": M (optional)}: the tower has left its wait and plays
//   {"open_popup": NAME, "data": {...} (optional)}: the popup added over the topmost open screen,
//   made by the screen factory or as the table of ScriptedPopups.cpp makes it, with the data keys
//   that table gives the popup; prints "OPENED NAME", and fails the script when nothing is made
// Nothing, with "step N: " (from 1) and the reason, for anything else.
std::optional<std::vector<SScriptStep>> ParsePlayerScript(const std::string& text, std::string& error);

// The value at a JSON pointer ("" the whole, "/a/0/b~1c" by member names and list indices, with
// "~0" for "~" and "~1" for "/"); null when nothing is there.
const json_spirit::mValue* FindAtJSONPointer(const json_spirit::mValue& root, const std::string& pointer);
// Whether the text is a JSON pointer: empty, or "/" parts whose every "~" is "~0" or "~1".
bool IsJSONPointer(const std::string& pointer);

// Sets the profile's switch of that name; false for a name that is no switch.
bool SetProfileSetting(CPlayerProfileV1& profile, const std::string& name, bool value);

// The longest script file read: a game's steps take a few kilobytes.
constexpr std::uintmax_t MaxScriptFileBytes = 1 << 20;

// The text of a script file: nothing, with the reason, when it is no regular file, is longer
// than MaxScriptFileBytes or cannot be read.
std::optional<std::string> ReadScriptFile(const std::string& path, std::string& error);

// The script in the file; nothing, with the file's name and the reason in the message, when it
// cannot be read or parsed.
std::optional<std::vector<SScriptStep>> ReadPlayerScript(const std::string& path, std::string& error);
