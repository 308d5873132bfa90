#pragma once

#include "Events/EventManager.h"
#include "Platform/ScreenRecorder.h"

#include <map>
#include <string>

namespace VideoRecordingEvents
{
// A recording ended, with or without a recording to show; queued, so seen on the next frame.
class CVideoStopped : public IEvent
{
};
} // namespace VideoRecordingEvents

// The screen recorder the game offers the player. This base offers none: recording is never
// available, so the recording buttons stay hidden.
class CEveryplayInterface
{
public:
    virtual ~CEveryplayInterface() = default;

    virtual void SetEventManager(CEventManager* events) {}
    // The player's switch, the system and the recorder all allow recording.
    virtual bool IsAvailable() const { return false; }
    virtual bool IsSupported() const { return false; }
    virtual void SetEnabled(bool enabled) {}
    virtual void StartRecording() {}
    virtual void StopRecording() {}
    virtual bool IsRecording() const { return false; }
    // Presents the platform's preview of the last recording over the game.
    virtual void ShowRecording() {}
    // A finished recording can be shown.
    virtual bool HasRecording() const { return false; }
    virtual bool HasNewRecording() const { return false; }
    virtual void ClearNewRecording() {}
    // What the game tells the recorder of the game recorded; kept with the next recording.
    virtual void SetMetadata(const std::map<std::string, std::string>& metadata) {}
    // The game that was being recorded has ended.
    virtual void GameEnded() {}
    // Told when the player's first touch after the preview ends the wait for it.
    virtual void DismissPreview() {}

    // The preview stands over the game.
    void OnPreviewShown() { m_bPreviewShowing = true; }
    void OnPreviewDismissed() { m_bPreviewShowing = false; }
    bool IsPreviewShowing() const { return m_bPreviewShowing; }

private:
    bool m_bPreviewShowing = false;
};

// The recording interface over the desktop's screen recorder: starts and stops wait for the
// recorder's answer, which comes on a later frame through the main thread's queue; every end of
// a recording, a refused start included, queues one CVideoStopped. Without a recorder recording is
// never available. Main thread only.
class CReplayKitInterface : public CEveryplayInterface, private IScreenRecorderListener
{
public:
    explicit CReplayKitInterface(CScreenRecorder* recorder = nullptr);
    ~CReplayKitInterface() override;

    void SetEventManager(CEventManager* events) override { m_pEventManager = events; }
    bool IsAvailable() const override;
    bool IsSupported() const override { return true; }
    void SetEnabled(bool enabled) override { m_bEnabled = enabled; }
    void StartRecording() override;
    void StopRecording() override;
    bool IsRecording() const override;
    void ShowRecording() override;
    bool HasRecording() const override;
    bool HasNewRecording() const override { return HasRecording() && m_bNewRecording; }
    void ClearNewRecording() override { m_bNewRecording = false; }
    void SetMetadata(const std::map<std::string, std::string>& metadata) override { m_Metadata = metadata; }
    void GameEnded() override;

    bool IsStartPending() const { return m_bStartPending; }
    bool IsStopPending() const { return m_bStopPending; }
    bool IsEnabled() const { return m_bEnabled; }
    const std::map<std::string, std::string>& GetMetadata() const { return m_Metadata; }

private:
    void OnRecordingStarted() override;
    void OnRecordingEnded() override;
    void OnRecorderPreviewShown() override { OnPreviewShown(); }
    void OnRecorderPreviewDismissed() override { OnPreviewDismissed(); }

    bool m_bNewRecording = false;
    CEventManager* m_pEventManager = nullptr;
    bool m_bStartPending = false;
    bool m_bStopPending = false;
    bool m_bEnabled = true;
    CScreenRecorder* m_pRecorder;
    std::map<std::string, std::string> m_Metadata;
};
