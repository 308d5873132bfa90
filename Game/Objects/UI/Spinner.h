#pragma once

#include "Graphics/Objects/Sprite.h"

// A sprite that turns in fixed steps, for loading indicators. Missed frames are caught up: the
// time gathered is spent in whole steps and the rest kept for the next frame.
class CSpinner : public CSprite
{
public:
    // Every spinner of the game turns 30 degrees every 0.05 s.
    static constexpr float DefaultStepInterval = 0.05f;
    static constexpr float DefaultStepAngle = 30.0f;

    // An interval of 0 or less never turns (it would never use up the gathered time).
    CSpinner(SSpriteInfo* frame, float stepInterval, float stepAngle);

    void Process(const GameTime& time) override;

    float GetElapsed() const { return m_Elapsed; }

private:
    float m_Elapsed = 0.0f;
    float m_StepAngle;
    float m_StepInterval;
};
