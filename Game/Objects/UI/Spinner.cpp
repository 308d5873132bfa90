/*
 * Turns a sprite by whole steps of frame time and carries the remainder over.
 */
#include "Game/Objects/UI/Spinner.h"

#include "Utilities/Logger.h"

CSpinner::CSpinner(SSpriteInfo* frame, float stepInterval, float stepAngle)
    : CSprite(frame, false, 0.0f, 0.0f), m_StepAngle(stepAngle), m_StepInterval(stepInterval)
{
    if (!(stepInterval > 0.0f))
        SKY_LOG("Spinner: step interval %f is not positive; it will not turn",
                static_cast<double>(stepInterval));
}

void CSpinner::Process(const GameTime& time)
{
    if (!(m_StepInterval > 0.0f))
        return;
    m_Elapsed += time.deltaSeconds;
    // At 0.05 s and 30 degrees, a 0.12 s frame turns 60 degrees and keeps 0.02 s.
    while (m_Elapsed >= m_StepInterval)
    {
        m_Elapsed -= m_StepInterval;
        SetAngle(GetAngle() + m_StepAngle);
    }
}
