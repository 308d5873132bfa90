#pragma once

#include "Graphics/Objects/BaseButton.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/RandomNumberGenerator.h"
#include "Math/Transitions/Transitions.h"

#include <array>
#include <cstdint>
#include <string>

class CCompoundSprite;
class CSprite;
class CTransitions;
struct SCompoundSprite;
struct SSpriteInfo;

// The quick-play button: three balloons that bob as one group and take a tap as one button. Its
// owner then pops them: each waits a moment, swells, bursts behind its pop image and sounds
// "POPS"; the owner waits for IsPopFinished before it acts on the tap. The group also slides
// out of view and back. The stage definition holds the balloons as actors 1, 2 and 3.
//
// Every transition lives in the registry it is given, kept when ended so that the last move's
// direction can be read, until the button goes. A button at rest out of view takes no touches,
// so only a button that can be seen answers to its name. Main thread only.
class CQuickPlayPuffets : public CBasePositionableObject, public CBaseButton
{
public:
    static constexpr int32_t BalloonCount = 3;
    static constexpr float SlideTime = 0.2f;
    // Each balloon waits up to this long before it swells.
    static constexpr float LongestWait = 0.2f;
    static constexpr float SwellTime = 0.1f;
    static constexpr float SwellScale = 1.25f;
    // How long a pop image stands before its balloon is heard bursting.
    static constexpr float BurstTime = 0.05f;
    static constexpr float DecorationAngle = -20.0f;
    // Pop images and decorations sit this far above their balloon's centre.
    static constexpr float BalloonTopOffset = -5.0f;

    // The decorations ride on balloons 1 and 3 and may be null. The seed draws the pop images'
    // angles and the waits of every pop.
    CQuickPlayPuffets(CInput* input, const std::string& name, CTransitions* transitions,
                      SCompoundSprite* stage, SSpriteInfo* decoration1, SSpriteInfo* decoration3,
                      SSpriteInfo* popImage, int32_t seed);
    ~CQuickPlayPuffets() override;
    CQuickPlayPuffets(const CQuickPlayPuffets&) = delete;
    CQuickPlayPuffets& operator=(const CQuickPlayPuffets&) = delete;

    // In place at once, nothing animated.
    void AnimateIn();
    // Hidden at once, a full screen height below.
    void SnapOut();
    // Only from rest, and only to the other side.
    void SlideOut();
    void SlideIn();
    bool IsOut() const;
    bool IsIn() const;

    // A new sequence each call, with new waits.
    void Pop();
    bool HasPopped() const;
    // Every balloon has burst.
    bool IsPopFinished() const;

    // The object rides on the third balloon; the button owns it from now on.
    void AttachIcon(CBasePositionableObject* icon);

    void Process(const GameTime& time) override;
    void PreDestroyChildren() override;
    void UpdateHitArea() override;

    CCompoundSprite* GetBalloons() const { return m_pBalloons; }
    CSprite* GetPopImage(int32_t balloon) const { return m_PopImages[static_cast<size_t>(balloon)]; }

private:
    // The slide as one step from start to end; IsIn and IsOut read the direction.
    void RestartSlide(TRANSITION_TYPE type, float start, float end);
    void FinishSlideAt(float y);
    // A decoration rides on a balloon, tilted.
    void Decorate(SSpriteInfo* frame, size_t balloon);
    void ProcessBalloon(size_t balloon);
    CSprite* BalloonActor(size_t balloon) const;
    void DeleteTransitions();
    static float ScreenHeight();

    CTransitions* m_pTransitions;
    CCompoundSprite* m_pBalloons = nullptr;
    std::array<CSprite*, BalloonCount> m_PopImages{};
    TRANS_ID m_Slide = InvalidTransition;
    float m_SlideStart = 0.0f;
    float m_SlideEnd = 1.0f;
    std::array<TRANS_ID, BalloonCount> m_Grow{InvalidTransition, InvalidTransition, InvalidTransition};
    std::array<TRANS_ID, BalloonCount> m_Burst{InvalidTransition, InvalidTransition, InvalidTransition};
    CRandomNumberGenerator m_Random;
};
