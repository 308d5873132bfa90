/*
 * Turns the recorder's delayed answers into state the game can ask for at once. A start or stop
 * sets a pending flag, further requests are ignored while one is set, and the listener callbacks
 * clear them.
 */
#include "Platform/ReplayKitInterface.h"

CReplayKitInterface::CReplayKitInterface(CScreenRecorder* recorder) : m_pRecorder(recorder)
{
    if (m_pRecorder)
        m_pRecorder->SetListener(this);
}

CReplayKitInterface::~CReplayKitInterface()
{
    if (m_pRecorder)
        m_pRecorder->SetListener(nullptr);
}

bool CReplayKitInterface::IsAvailable() const
{
    return m_bEnabled && IsSupported() && m_pRecorder;
}

void CReplayKitInterface::StartRecording()
{
    if (m_bStartPending || m_bStopPending || !m_pRecorder)
        return;
    m_pRecorder->StartRecording();
    m_bStartPending = true;
    m_bNewRecording = true;
}

void CReplayKitInterface::StopRecording()
{
    if (m_bStartPending || m_bStopPending || !m_pRecorder)
        return;
    // The flag is raised only for a running recording; otherwise no end callback would follow to
    // clear it, and later requests would be blocked.
    if (IsRecording())
        m_bStopPending = true;
    m_pRecorder->StopRecording();
}

bool CReplayKitInterface::IsRecording() const
{
    return m_pRecorder && m_pRecorder->IsRecording() && !m_bStopPending;
}

bool CReplayKitInterface::HasRecording() const
{
    // A recording still being finished already counts as one to show.
    return m_pRecorder && (m_pRecorder->HasLastRecording() || m_bStopPending);
}

void CReplayKitInterface::ShowRecording()
{
    if (m_pRecorder)
        m_pRecorder->ShowLastRecording();
}

void CReplayKitInterface::GameEnded()
{
    StopRecording();
}

void CReplayKitInterface::OnRecordingStarted()
{
    m_bStartPending = false;
}

void CReplayKitInterface::OnRecordingEnded()
{
    m_bStartPending = false;
    m_bStopPending = false;
    if (m_pEventManager)
        m_pEventManager->QueueEvent(new VideoRecordingEvents::CVideoStopped());
}
