#pragma once

#include "BaseApplication/ScreenData.h"

#include <cstdint>
#include <string>
#include <vector>

struct SGameScreenPacket;

// The packets the game screen's popup queue opens its popups with. Each popup copies what it
// needs in its Init; the queue frees the packet right after.

// "CoopWelcomePopup": the game being started.
struct SCoopWelcomePopup : public IScreenData
{
    const SGameScreenPacket* Packet = nullptr;
};

// "TowerUnlockScreen": a tower type (level 0) or its level-4 upgrades (level 3) of a path.
struct STowerUnlockScreenData : public IScreenData
{
    uint64_t TowerType = 0;
    int32_t Path = 0;
    int32_t Level = 0;
};

struct STowerLevelUpData
{
    uint64_t TowerType = 0;
    int32_t Path = 0;
    int32_t Level = 0;
};

// "TowerLevelUpScreen": every level-up waiting, in the order the queue gave them.
struct STowerLevelUpBundleData : public IScreenData
{
    std::vector<STowerLevelUpData> LevelUps;
};

// "AchievementPopupScreen".
struct SAchievementPopupData : public IScreenData
{
    std::string Id;
    float Value = 0.0f;
};

// "WinScreen" and "CoopWinScreen": what the win paid and how the game went.
struct SWinScreenData : public IScreenData
{
    uint32_t Experience = 0;
    uint32_t Tokens = 0;
    uint32_t ZedezoMoney = 0;
    uint32_t MedalFlags = 0;
    uint32_t Collectibles = 0;
    bool ReverseMedal = false;
    bool ClassicMedal = false;
    int32_t TargetRound = 0;
    int32_t GameMode = 0;
    int32_t Difficulty = 0;
    uint32_t BossType = 0;
    bool GoldenPuffetPopped = false;
    int32_t HuntPuffetType = 0;
    // The preferred-zedezo record's (with its building's bonus) and the zedezo team's.
    double TokenMultiplier = 1.0;
    double TeamMultiplier = 1.0;
    // Cleared on tablets.
    bool PhoneLayout = true;
};

// "GameOverScreen".
struct SGameOverScreenPacket : public IScreenData
{
    int32_t GameType = 0;
    int32_t Reason = 0;
    uint32_t BossType = 0;
};

// "CoopGameOverScreen".
struct SCoopGameOverScreenPacket : public IScreenData
{
    int32_t GameType = 0;
    int32_t Reason = 0;
};

// "PuffetHuntInfoScreen".
struct SPuffetHuntInfoScreenData : public IScreenData
{
};

// "TipsPopup".
struct STipsInfo : public IScreenData
{
    uint32_t Tip = 0;
};

// "HintsPopup": a hint by id, or a text shown for some seconds.
struct SHintsPopupData : public IScreenData
{
    int32_t HintId = -1;
    std::string Text;
    float Seconds = 0.0f;
};

// What the hints popup answers before it is shown: whether it has the hint at the difficulty.
class IHintsPopup
{
public:
    virtual ~IHintsPopup() = default;
    virtual bool AcceptsHint(int32_t hintId, int32_t difficulty) const = 0;
};
