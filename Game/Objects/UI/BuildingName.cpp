/*
 * Animates a title through two parallel lists of transition ids, one for showing and hiding and
 * one for the wave, with one slot per letter. SetText creates the slots, so it has to run before
 * Show, Hide or PlayWave can animate anything. Those three start transitions, and Process copies
 * their values to the letters each frame and works out whether the title is visible. A paused
 * scale transition marks a letter at rest, which Hide and IsFullyShown rely on.
 */
#include "Game/Objects/UI/BuildingName.h"

#include "Math/MathHelper.h"

#include <algorithm>

namespace
{
constexpr float LetterShowSeconds = 0.25f;
constexpr float LetterPopSeconds = 0.15f;
constexpr float SwellHalfSeconds = 0.1125f;
constexpr float WaveTailSeconds = 0.5f;
// A letter whose hide ends below this is hidden.
constexpr float HiddenBelow = 0.5f;
} // namespace

CBuildingName::CBuildingName(const std::shared_ptr<CFont>& font, CTransitions* transitions, float showDelay)
    : CExplodedTextObject(font), m_pTransitions(transitions), m_ShowDelay(showDelay)
{
}

CBuildingName::~CBuildingName()
{
    // The transitions live in the CTransitions object, not in the title, so that object has to
    // outlive it.
    DeleteScaleTransitions();
    StopWave();
}

void CBuildingName::DeleteScaleTransitions()
{
    for (TRANS_ID id : m_ScaleTransitions)
        m_pTransitions->DeleteTransition(id);
    m_ScaleTransitions.clear();
}

void CBuildingName::SetText(const std::string& text)
{
    DeleteScaleTransitions();
    StopWave();
    m_WaveTransitions.clear();
    // The refresh after this names the base class because this class's override would hand the old
    // letters' scale and visibility to the new ones.
    CExplodedTextObject::SetText(text);
    CExplodedTextObject::RefreshVertices(); // new letters start shown, at rest
    for (size_t i = 0; i < GetLetters().size(); ++i)
    {
        const TRANS_ID id =
            m_pTransitions->AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 1.0f, LetterShowSeconds);
        // While paused, the transition is ignored by Process, so the letter stays as it is until
        // Show or Hide.
        m_pTransitions->PauseTransition(id);
        m_ScaleTransitions.push_back(id);
        m_WaveTransitions.push_back(InvalidTransition);
    }
}

TRANS_ID CBuildingName::StartLetterTransition(TRANSITION_TYPE type, float from, float to, float delay)
{
    const TRANS_ID id = m_pTransitions->AddTransition(type, 0, true, from, to, LetterPopSeconds);
    m_pTransitions->ResetTransition(id);
    m_pTransitions->ResumeTransition(id);
    m_pTransitions->SetDelay(id, TRANSITION_DELAY_TIMED, delay);
    return id;
}

void CBuildingName::Show()
{
    std::vector<float> delays;
    // With a show delay of 0.5, letters start between 0.5 and 0.6 seconds and, at 0.15 seconds
    // each, are done by 0.75.
    for (size_t i = 0; i < m_ScaleTransitions.size(); ++i)
        delays.push_back(
            MathHelper::Lerp(m_ShowDelay, m_ShowDelay + LetterSpread, LehmerStateToUnit(m_Random())));
    for (size_t i = 0; i < m_ScaleTransitions.size(); ++i)
    {
        m_pTransitions->DeleteTransition(m_ScaleTransitions[i]);
        m_ScaleTransitions[i] = StartLetterTransition(TRANSITION_BACK_OUT, 0.0f, 1.0f, delays[i]);
    }
    // Process can hide a letter but never makes one visible, so that has to happen here.
    for (CTextObject* letter : GetLetters())
        letter->SetVisible(true);
    StopWave();
}

void CBuildingName::Hide()
{
    if (IsFullyHidden())
        return;
    std::vector<float> delays;
    for (size_t i = 0; i < m_ScaleTransitions.size(); ++i)
        delays.push_back(MathHelper::Lerp(0.0f, LetterSpread, LehmerStateToUnit(m_Random())));
    for (size_t i = 0; i < m_ScaleTransitions.size(); ++i)
    {
        // A letter already shrinking is skipped as well, so a second Hide does not restart it.
        if (!m_pTransitions->IsPaused(m_ScaleTransitions[i]))
            continue; // still popping in: it finishes first
        m_pTransitions->DeleteTransition(m_ScaleTransitions[i]);
        m_ScaleTransitions[i] = StartLetterTransition(TRANSITION_BACK_IN, 1.0f, 0.0f, delays[i]);
    }
    StopWave();
}

void CBuildingName::ShowImmediately()
{
    for (CTextObject* letter : GetLetters())
    {
        letter->SetScale(1.0f, 1.0f);
        letter->SetVisible(true);
    }
}

void CBuildingName::HideImmediately()
{
    for (CTextObject* letter : GetLetters())
    {
        letter->SetScale(0.0f, 0.0f);
        letter->SetVisible(false);
    }
}

void CBuildingName::RefreshVertices()
{
    struct SLetterLook
    {
        CVec2 scale;
        bool visible;
    };
    // Copied before the base call, which may replace the letter objects. When the text is not
    // dirty the list stays empty and nothing is restored.
    std::vector<SLetterLook> looks;
    if (IsTextDirty())
        for (const CTextObject* letter : GetLetters())
            looks.push_back({letter->GetScale(), letter->IsVisible()});
    CExplodedTextObject::RefreshVertices();
    for (size_t i = 0; i < std::min(looks.size(), GetLetters().size()); ++i)
    {
        GetLetters()[i]->SetScale(looks[i].scale);
        GetLetters()[i]->SetVisible(looks[i].visible);
    }
}

void CBuildingName::SetLetterScale(size_t letter, float scale)
{
    GetLetters()[letter]->SetScale(scale, scale);
}

void CBuildingName::Process(const GameTime&)
{
    SetVisible(false);
    // The letters are remade when the text is laid out again; only those with transitions animate.
    const size_t count = std::min(GetLetters().size(), m_ScaleTransitions.size());
    for (size_t i = 0; i < count; ++i)
    {
        const TRANS_ID scale = m_ScaleTransitions[i];
        if (!m_pTransitions->IsPaused(scale))
        {
            SetLetterScale(i, m_pTransitions->GetValue(scale));
            if (m_pTransitions->IsEnded(scale))
            {
                // A hide ends at 0 and a show at 1, so the end value tells them apart. The pause
                // comes after that value has reached the letter and marks it as at rest.
                if (m_pTransitions->GetValue(scale) < HiddenBelow)
                    GetLetters()[i]->SetVisible(false);
                m_pTransitions->PauseTransition(scale);
            }
        }
        if (GetLetters()[i]->IsVisible())
            SetVisible(true);
        // Written last, so a running wave wins over the scale transition.
        if (m_WaveTransitions[i] != InvalidTransition)
            SetLetterScale(i, m_pTransitions->GetValue(m_WaveTransitions[i]));
    }
}

void CBuildingName::PlayWave()
{
    // The slots are filled and cleared together, so the first one speaks for the whole title.
    if (m_WaveTransitions.empty() || m_WaveTransitions[0] != InvalidTransition)
        return;
    const float letters = static_cast<float>(m_WaveTransitions.size());
    // Each letter's steps must add up to the same length, or the looping waves would drift apart.
    // For 5 letters the total is 1.0: the third waits 0.2, swells for 0.225 and rests for 0.7,
    // which makes the 1.125 of WavePeriod(5).
    const float total = letters * WaveLetterStep + WaveTailSeconds;
    for (size_t i = 0; i < m_WaveTransitions.size(); ++i)
    {
        const float wait = static_cast<float>(i) * WaveLetterStep;
        m_pTransitions->DeleteTransition(m_WaveTransitions[i]);
        const TRANS_ID id = m_pTransitions->CreateTransition(0, true);
        m_pTransitions->AddStep(id, TRANSITION_LINEAR, 1.0f, 1.0f, wait);
        m_pTransitions->AddStep(id, TRANSITION_QUAD_IN_OUT, 1.0f, WaveSwell, SwellHalfSeconds);
        m_pTransitions->AddStep(id, TRANSITION_QUAD_IN_OUT, WaveSwell, 1.0f, SwellHalfSeconds);
        m_pTransitions->AddStep(id, TRANSITION_LINEAR, 1.0f, 1.0f, total - wait - WaveLetterStep);
        // The transition loops itself: a restart after its end would lose a frame every time round.
        m_pTransitions->SetLooping(id, true);
        m_pTransitions->ResetTransition(id);
        m_pTransitions->ResumeTransition(id);
        m_WaveTransitions[i] = id;
    }
}

void CBuildingName::StopWave()
{
    for (TRANS_ID& id : m_WaveTransitions)
    {
        if (id != InvalidTransition)
            m_pTransitions->DeleteTransition(id);
        id = InvalidTransition;
    }
}

bool CBuildingName::IsWaving() const
{
    return !m_WaveTransitions.empty() && m_WaveTransitions[0] != InvalidTransition;
}

bool CBuildingName::IsFullyShown() const
{
    // A letter that is still popping in or shrinking does not count as shown, while a wave makes
    // no difference. Without letters, both this and IsFullyHidden return true.
    for (size_t i = 0; i < GetLetters().size(); ++i)
        if (!GetLetters()[i]->IsVisible() ||
            (i < m_ScaleTransitions.size() && !m_pTransitions->IsPaused(m_ScaleTransitions[i])))
            return false;
    return true;
}

bool CBuildingName::IsFullyHidden() const
{
    for (const CTextObject* letter : GetLetters())
        if (letter->IsVisible())
            return false;
    return true;
}
