#pragma once

#include "Graphics/Objects/ExplodedTextObject.h"
#include "Math/RandomNumberGenerator.h"
#include "Math/Transitions/Transitions.h"

#include <memory>
#include <string>
#include <vector>

class CFont;

// A title whose letters animate one by one: they pop in at random moments on Show, shrink away
// on Hide, and can run a repeating wave in which each letter swells in turn. Builders call
// SetText, then HideImmediately, and later Show. The title is visible after a frame exactly
// when at least one letter is.
class CBuildingName : public CExplodedTextObject
{
public:
    // Letters pop in at most this long after their delay.
    static constexpr float LetterSpread = 0.1f;
    static constexpr float WaveLetterStep = 0.1f;
    static constexpr float WaveSwell = 1.3f;

    CBuildingName(const std::shared_ptr<CFont>& font, CTransitions* transitions, float showDelay);
    ~CBuildingName() override;

    void Process(const GameTime& time) override;
    // A new layout (an alignment set after the text) remakes the letters: they keep the scale
    // and visibility of the letters they replace.
    void RefreshVertices() override;

    // Ends a running wave and discards every running show or hide.
    void SetText(const std::string& text) override;
    // Every letter restarts from scale 0, after a delay between the show delay and 0.1 s more.
    void Show();
    // Letters still popping in finish popping in; nothing when no letter is visible.
    void Hide();
    // Scales and visibility only: the transitions are left alone.
    void ShowImmediately();
    void HideImmediately();
    // Nothing while a wave runs or without letters.
    void PlayWave();
    // The letters keep the scale that they had.
    void StopWave();
    void SetShowDelay(float seconds) { m_ShowDelay = seconds; }
    float GetShowDelay() const { return m_ShowDelay; }

    bool IsFullyShown() const;
    bool IsFullyHidden() const;
    bool IsWaving() const;
    size_t GetLetterCount() const { return GetLetters().size(); }
    // One letter's wave: its wait, two swell halves and the rest until the whole title is done;
    // the waves repeat in step.
    static float WavePeriod(size_t letters) { return static_cast<float>(letters) * WaveLetterStep + 0.625f; }

private:
    void DeleteScaleTransitions();
    // A kept one-step transition restarted at once, waiting delay seconds before it runs.
    TRANS_ID StartLetterTransition(TRANSITION_TYPE type, float from, float to, float delay);
    void SetLetterScale(size_t letter, float scale);

    CTransitions* m_pTransitions;
    std::vector<TRANS_ID> m_ScaleTransitions;
    std::vector<TRANS_ID> m_WaveTransitions;
    float m_ShowDelay;
    // The letters' delays are cosmetic: a seeded generator of its own keeps play reproducible.
    MinStd m_Random{1};
};
