#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Graphics/Objects/Sprite.h"

#include <cstdint>
#include <memory>
#include <vector>

struct SCompoundSprite;
struct SSpriteInfo;
struct SWeaponTaskReadContext;

// Waits, showing a countdown, then fires its children from where it stands ("TimerFire");
// with "Loops" it waits and fires again "NumLoops" more times. The countdown is a list of
// frames run from last to first, or a compound sprite played over the delay.
class CTimerFireTask : public CWeaponTask
{
public:
    enum eVisualKind : int32_t
    {
        VISUAL_FRAMES = 0,
        VISUAL_COMPOUND = 1,
    };

    using CWeaponTask::CWeaponTask;
    // A clone makes its own visual of the same kind from the same pictures.
    CTimerFireTask(const CTimerFireTask& source);
    ~CTimerFireTask() override;

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void DrawTask() override;
    CPuffet** GetTargetPtr() override { return &Target; }
    void ReadKeys(const SWeaponTaskReadContext& context);

    // The countdown becomes a new compound sprite of the definition (null keeps the visual).
    virtual void SetCompoundSprite(SCompoundSprite* definition);
    void SetFrames(std::vector<SSpriteInfo*> frames);

    CBasePositionableObject* GetVisual() const { return m_pVisual.get(); }
    int32_t GetFrameIndex() const { return m_FrameIndex; }

    std::vector<SSpriteInfo*> Frames;
    float Delay = 1.0f;
    float TimeLeft = 1.0f;
    CVec2 Direction;
    CPuffet* Target = nullptr; // never set
    bool Loops = false;
    int32_t LoopCount = 0;
    int32_t LoopsLeft = 0;

private:
    void MakeVisual();

    SCompoundSprite* m_pCompound = nullptr;
    std::unique_ptr<CSprite> m_pVisual; // a CCompoundSprite for the compound kind
    int32_t m_FrameIndex = -1;
    int32_t m_VisualKind = VISUAL_FRAMES;
};
