#pragma once

#include "Game/Profile/GameRewardData.h"
#include "Graphics/Objects/CompoundSpriteButton.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <memory>

class CFont;
class CGameSystemPointers;
class CTextObject;
struct GameTime;

// The village's daily money chest: open once per local calendar day. While it may be opened it
// shows its closed frame and takes taps; collecting grants the next daily reward, bursts its
// stars and, three seconds later, pops up a short "come back" text; it then stays open and
// disabled until the next local midnight. Its state is read from the profile's chest record
// every frame, so it survives restarts. Main thread only.
class CChest : public CCompoundSpriteButton
{
public:
    static constexpr const char* ButtonName = "Chest";
    static constexpr const char* StarsFile = "money_chest_stars.json";
    static constexpr const char* SoundName = "CHEST";
    static constexpr uint32_t ComebackText = 51;
    static constexpr float ComebackScale = 0.75f;

    // The stars come from the layout folder; the comeback text is scaled by scale.
    CChest(SCompoundSprite* definition, CGameSystemPointers* pointers, const std::string& layoutFolder,
           float scale);
    ~CChest() override;
    CChest(const CChest&) = delete;
    CChest& operator=(const CChest&) = delete;

    // Grants the next reward of the daily list, closes the chest until the next local midnight
    // and returns the reward.
    CGameRewardData Collect();
    // Disabled, on its open frame, exactly while the chest waits; else enabled and closed.
    void UpdateState();
    // The profile's next opening time is later than now (game-clock seconds).
    bool IsWaiting() const;
    void Process(const GameTime& time) override;
    void ProcessRecursive(const GameTime& time) override;
    void PreDestroyChildren() override;
    // The village tells the chest when it becomes or stops being the centred building.
    void OnCentred() {}
    void OnUncentred() {}

    // The game-clock second of the next local midnight after the game-clock second now, through
    // the server clock: server = serverNow + (t - now).
    static int64_t NextOpeningTime(int64_t gameNowSeconds, int64_t serverNowSeconds);

    CTextObject* GetComebackText() const { return m_pComebackText; }
    CCompoundSprite* GetStars() const { return m_pStars; }
    float GetComebackValue() const;

private:
    void AfterProcessing();

    CGameSystemPointers* m_pPointers;
    CTransitions* m_pTransitions;
    CCompoundSprite* m_pStars = nullptr;
    CTextObject* m_pComebackText = nullptr;
    TRANS_ID m_ComebackTransition = InvalidTransition;
    int32_t m_ChestSound = -1;
    float m_Scale;
    std::shared_ptr<CFont> m_pFont;
};
