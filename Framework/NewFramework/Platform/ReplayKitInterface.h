#pragma once

// The screen recorder the game offers the player. This platform has none yet: recording is
// never available, so the recording buttons stay hidden. A platform's recorder (or a test's)
// overrides the operations.
class CReplayKitInterface
{
public:
    virtual ~CReplayKitInterface() = default;

    // The player's switch, the system and the recorder all allow recording.
    virtual bool IsAvailable() const { return false; }
    bool IsRecordingAvailable() const { return IsAvailable(); }
    virtual void StartRecording() {}
    virtual void StopRecording() {}
    virtual bool IsRecording() const { return false; }
    // A finished recording can be shown.
    virtual bool HasRecording() const { return false; }
    // Presents the platform's preview of the last recording over the game.
    virtual void ShowLastRecording() {}
    // Told when the player's first touch after the preview ends the wait for it.
    virtual void DismissPreview() {}

    // Marks that the preview stands over the game.
    void SetPreviewShown() { m_bPreviewShown = true; }
    void ClearPreviewShown() { m_bPreviewShown = false; }
    bool IsPreviewShown() const { return m_bPreviewShown; }

private:
    bool m_bPreviewShown = false;
};
