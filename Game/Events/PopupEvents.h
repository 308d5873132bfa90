#pragma once

#include "Events/Event.h"

#include <cstdint>
#include <string>
#include <utility>

// News that opens a popup; the kind says which.
class CPopupEvent : public IEvent
{
public:
    enum : int32_t
    {
        CoopWelcome = 0,
        TowerUnlocked = 1,
        TowerLeveledUp = 2,
        AchievementUnlocked = 3,
        Disconnect = 4,
        WonGame = 6,
        LostGame = 7,
        PuffetHuntInfo = 9,
        Hint = 10,
        Tip = 11,
    };

    explicit CPopupEvent(int32_t popupType) : PopupType(popupType) {}
    int32_t PopupType;
};

// A popup about one level of a tower type's upgrade path.
class CTowerLevelPopupEvent : public CPopupEvent
{
public:
    CTowerLevelPopupEvent(int32_t popupType, uint64_t towerType, int32_t path, int32_t level)
        : CPopupEvent(popupType), TowerType(towerType), Path(path), Level(level)
    {
    }
    uint64_t TowerType;
    int32_t Path;
    int32_t Level;
};

// A tower type (level 0) or its level-4 upgrades (path 0, level 3) became available.
class CTowerUnlockedEvent : public CTowerLevelPopupEvent
{
public:
    CTowerUnlockedEvent(uint64_t towerType, int32_t path, int32_t level)
        : CTowerLevelPopupEvent(TowerUnlocked, towerType, path, level)
    {
    }
};

// An upgrade level of a path reached its gateway.
class CTowerLeveledUpEvent : public CTowerLevelPopupEvent
{
public:
    CTowerLeveledUpEvent(uint64_t towerType, int32_t path, int32_t level)
        : CTowerLevelPopupEvent(TowerLeveledUp, towerType, path, level)
    {
    }
};

class CTipPopupEvent : public CPopupEvent
{
public:
    explicit CTipPopupEvent(uint32_t tip) : CPopupEvent(Tip), TipValue(tip) {}
    uint32_t TipValue;
};

// An achievement reached 100 percent in this game.
class CAchievementUnlockedEvent : public CPopupEvent
{
public:
    CAchievementUnlockedEvent(std::string id, float value)
        : CPopupEvent(AchievementUnlocked), Id(std::move(id)), Value(value)
    {
    }
    std::string Id;
    float Value;
};

// The game is won; what the win paid (zedezo money as the profile took it) and the medals it wrote.
class CWonGameEvent : public CPopupEvent
{
public:
    CWonGameEvent() : CPopupEvent(WonGame) {}
    uint32_t Experience = 0;
    uint32_t Tokens = 0;
    uint32_t ZedezoMoney = 0;
    uint32_t MedalFlags = 0; // the difficulty medal this win wrote; 0 for none
    uint32_t Collectibles = 0;
    bool ReverseMedal = false;
    bool ClassicMedal = false;
};

// The game is lost.
class CLostGameEvent : public CPopupEvent
{
public:
    enum : int32_t
    {
        OutOfLives = 0,
        NoTowerToConsume = 1,
        Quit = 2,
        CoopQuit = 3,
    };

    explicit CLostGameEvent(int32_t reason) : CPopupEvent(LostGame), Reason(reason) {}
    int32_t Reason;
};

// A hint of the hints popup; the round end asks for the hint of the round just ended.
class CHintEvent : public CPopupEvent
{
public:
    explicit CHintEvent(int32_t hint) : CPopupEvent(Hint), HintId(hint) {}
    int32_t HintId;
};

// The co-op partner is gone; Message says why.
class CDisconnectGameEvent : public CPopupEvent
{
public:
    explicit CDisconnectGameEvent(std::string message) : CPopupEvent(Disconnect), Message(std::move(message))
    {
    }
    std::string Message;
};
