// The HUD's Record button: shown under the Pause button when recording is available and the
// rules allow it; while a recording runs a pulsing indicator stands in its place.
#include "Game/Screens/Hud/GameHudScreen.h"

#include "Game/Factories/GameRules.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Platform/ReplayKitInterface.h"

namespace
{
constexpr CVec2 RecordTouchArea{1.25f, 1.25f};
constexpr const char* RecordingIndicatorFolder = "Assets/JSON/HUD/";
constexpr const char* RecordingIndicatorLayout = "camera_icon_recording.json";

CReplayKitInterface* RecorderOf(const CGameSystemPointers* pointers)
{
    return pointers ? pointers->m_pScreenRecorder : nullptr;
}
} // namespace

// When recording is unavailable or the rules forbid it, both the button and the indicator stay
// null, and ProcessRecording and DrawRecordButton then do nothing. Without rules, recording counts
// as allowed.
void CGameHudScreen_Phone::CreateRecordButton()
{
    const CReplayKitInterface* recorder = RecorderOf(m_pSystemPointers);
    const CGameRules* rules = m_pGameScreen->GetGameRules();
    if (!recorder || !recorder->IsAvailable() || (rules && rules->DisableEveryplay))
        return;
    m_pRecordButton = MakeButton("Record", "camera_icon");
    PlaceByCorner(*m_pRecordButton, m_Layout.RecordButton, SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_TOP);
    m_pRecordButton->SetHitAreaScale(RecordTouchArea);
    // The indicator copies the button's centre, so the button must already have been placed by its
    // corner.
    m_pRecordingIndicator = std::make_unique<CCompoundSprite>(
        m_pRecordButton->GetXY(),
        m_pTextureManager->LoadCompound(RecordingIndicatorFolder, RecordingIndicatorLayout, false),
        m_pEventManager);
    // The loop is started while the indicator is still hidden, so showing it later is only a
    // change of visibility.
    m_pRecordingIndicator->PlayLooping(0.0f);
    m_pRecordingIndicator->SetVisible(false);
    m_bRecordingShown = false;
}

void CGameHudScreen_Phone::ProcessRecording(const GameTime& time)
{
    if (!m_pRecordingIndicator)
        return;
    m_pRecordingIndicator->Process(time);
    const CReplayKitInterface* recorder = RecorderOf(m_pSystemPointers);
    // The recorder is asked on each pass instead of being told by PressRecord, so the indicator
    // follows the actual state however a recording began or ended.
    const bool recording = recorder && recorder->IsRecording();
    if (recording == m_bRecordingShown)
        return;
    m_bRecordingShown = recording;
    m_pRecordingIndicator->SetVisible(recording);
}

void CGameHudScreen_Phone::DrawRecordButton()
{
    if (m_bRecordingShown && m_pRecordingIndicator)
        m_pRecordingIndicator->Draw(true);
    else if (m_pRecordButton)
        m_pRecordButton->Draw(true);
}

// Toggles recording by the recorder's own state, not by m_bRecordingShown, which only catches up
// at the next ProcessRecording. The game's music is suspended before a recording starts and
// resumed before it is stopped, so the two calls must stay paired across the two branches.
void CGameHudScreen_Phone::PressRecord()
{
    CReplayKitInterface* recorder = RecorderOf(m_pSystemPointers);
    if (!recorder)
        return;
    if (recorder->IsRecording())
    {
        C_GameMusicManager::GetInstance()->ResumeMusic();
        recorder->StopRecording();
        return;
    }
    C_GameMusicManager::GetInstance()->SuspendMusic();
    recorder->StartRecording();
}
