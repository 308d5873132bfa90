#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/Transitions/Transitions.h"
#include "Math/Vec2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CFont;
class CSparkleLayer;
class CTextObject;
struct SSpriteInfo;

// One reward of a completed odyssey path: the icon pops in while it flies along a curve to its
// slot, then its amount counts up under it and pulses once complete; the icon keeps bouncing
// gently and bursts into sparkles (with the win cue) as the pop ends. Collecting shrinks it away.
// Everything waits, paused, until Start.
class COdysseyRewardItem : public CBasePositionableObject
{
public:
    static constexpr int32_t PopCue = 13;
    static constexpr uint32_t SparkleCount = 40;
    static constexpr float ShrinkStart = 1.35f;
    static constexpr float TextY = 40.0f;

    // The item adopts the icon; no sparkle without a frame. The colour is of the amount text.
    COdysseyRewardItem(CTransitions* transitions, CBasePositionableObject* icon, const std::shared_ptr<CFont>& font,
                       int32_t amount, const std::string& format, SSpriteInfo* sparkle, float r, float g, float b,
                       float a);
    ~COdysseyRewardItem() override;

    // From where the item stands now to the target, over two control points that lift it first.
    void SetFlightPath(float targetX, float targetY);
    void Start();
    void Collect();
    bool IsDone() const;
    bool IsCollectDone() const;
    bool IsStarted() const { return m_bStarted; }
    bool IsCollected() const { return m_bCollected; }

    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;
    void PreDestroyChildren() override;

    // The amount shown after a count step from shown towards the amount.
    static int32_t NextCount(int32_t shown, int32_t amount);

    CBasePositionableObject* GetIcon() const { return m_pIcon; }
    CTextObject* GetText() const { return m_pText; }
    int32_t GetShownAmount() const { return m_Shown; }
    const std::array<CVec2, 4>& GetCurve() const { return m_Curve; }
    const CSparkleLayer* GetSparkles() const { return m_pSparkles.get(); }
    bool IsPulsing() const;

private:
    void StepCount();
    void UpdateText();
    void UpdateFlight();
    void Burst();

    CTransitions* m_pTransitions;
    CBasePositionableObject* m_pIcon;
    CTextObject* m_pText = nullptr;
    TRANS_ID m_Pop = InvalidTransition;
    TRANS_ID m_Shrink = InvalidTransition;
    TRANS_ID m_Flight = InvalidTransition;
    TRANS_ID m_Bounce = InvalidTransition;
    TRANS_ID m_Pulse = InvalidTransition;
    bool m_bStarted = false;
    bool m_bCollected = false;
    int32_t m_Shown = 0;
    int32_t m_Amount;
    std::string m_Format;
    CVec2 m_Target;
    CVec2 m_Current;
    std::array<CVec2, 4> m_Curve{};
    // Drawn between the icon and the text; null without a sparkle frame.
    std::unique_ptr<CSparkleLayer> m_pSparkles;
    bool m_bOwnsParts = true;
};
