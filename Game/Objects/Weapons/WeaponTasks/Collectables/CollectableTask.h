#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <cstdint>
#include <memory>

class CSprite;
class CCompoundSprite;
struct SCompoundSprite;
struct SSpriteInfo;
struct SWeaponTaskReadContext;

// A pickup a weapon drops ("Collectable"): cash, lives, premium currency or an agent, drawn
// from the tower's generator when fired. A tap or a collector collects it; it may expire, pay
// into its weapon's bank instead of showing, or draw its premium from the weapon's payout pool.
// Collecting sends the reward events and fires the collection texts. Drawn in "FullScreen".
class CCollectableTask : public CWeaponTask
{
public:
    static constexpr uint32_t FullScreenLayer = 4;

    CCollectableTask(SSpriteInfo* frame, CWeaponFactory* factory);
    CCollectableTask(SCompoundSprite* compound, CWeaponFactory* factory);
    CCollectableTask(const CCollectableTask& source);
    ~CCollectableTask() override;

    // A collectable of the definition's "GraphicName" frame, else its "SpriteFile" compound, else
    // a sprite without a frame.
    static std::unique_ptr<CWeaponTask> Make(const SWeaponTaskReadContext& context);
    void ReadKeys(const SWeaponTaskReadContext& context);

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void DrawTask() override;
    CSprite* GetSkinnedSprite() override { return m_pDisplay.get(); }

    // An upgrade's new picture: a sprite display takes the frame; the compound replaces a
    // compound display's definition, or the sprite display itself.
    void SetSpriteGraphic(SSpriteInfo* frame);
    void SetCompoundGraphic(SCompoundSprite* compound);

    bool CanCollect() const { return m_Collectable && !IsTerminated(); }
    // True without a tower, or when the tower is the local player's.
    bool BelongsToLocalPlayer() const;
    // Grants (on the owner's device only) and ends the collectable; callers check CanCollect.
    void Collect();
    // A collector took it: nothing else may collect it and its lifetime stops.
    void Claim() { m_Collectable = false; }
    // Set by each copy made, so a collector can tell whether the copy it claimed is still there.
    uint64_t GetSerial() const { return m_Serial; }

    CSprite* GetDisplay() const { return m_pDisplay.get(); }
    CCompoundSprite* GetCompoundDisplay() const;

    uint32_t MoneyAmount = 0;
    float MoneyRange[2] = {0.0f, 0.0f};
    float MoneyMultiplier = 1.0f;
    uint32_t LivesAmount = 0;
    float LivesRange[2] = {0.0f, 0.0f};
    float LivesMultiplier = 1.0f;
    uint32_t PremiumAmount = 0;
    float PremiumRange[2] = {0.0f, 0.0f};
    float PremiumMultiplier = 1.0f;
    float Duration = -1.0f; // 0 or less: never expires
    float Elapsed = 0.0f;
    float CollectionRadius = 0.0f;
    bool Bank = false;
    bool PremiumAward = false;
    bool AgentAward = false;
    bool ClickOnly = false;
    bool AllowMagnetCollection = true;
    bool MovementActive = true;
    bool GivesCashWhenExpired = false;
    float ManualBonus = 0.0f;
    bool LoopAnimation = false;

private:
    void TakeDisplay(std::unique_ptr<CSprite> display);
    void DrawAmounts();
    void StartDisplayAnimation();
    // Expiring pays without the manual bonus, which a tap or a collector before the end earns.
    void GrantAndEnd(bool collectedInTime);
    void SendRewardEvents();
    void FireCollectionTasks();
    // The collection text a "TextEffect" sub-task shows; empty keeps the defined one.
    std::string CollectionText(bool& livesIcon) const;

    std::unique_ptr<CSprite> m_pDisplay;
    uint64_t m_Serial = 0;
    bool m_Collectable = true;
};
