#pragma once

#include "Game/Screens/TransitionScreen.h"

#include <memory>
#include <string>
#include <vector>

class CGameSystemPointers;
class CReplayKitInterface;

// Shows the player the recording of the game through the platform's preview, from behind a
// loading screen: the game's large sheets are freed while the preview stands, and the loading
// screen stays until they are back. The popup that offers the recording calls Update once a
// frame; the first touch after the preview has gone ends the wait for it.
class CEveryplayPopup : public ITransitionLoader
{
public:
    // The sheets each owner frees.
    static const std::vector<std::string> PauseSheets;
    static const std::vector<std::string> GameOverSheets;
    static const std::vector<std::string> WinSheets;

    CEveryplayPopup(CReplayKitInterface* recorder, std::vector<std::string> sheets);

    bool IsLoadFinished() override { return m_bDone; }
    void StartLoading() override;
    void Update(CGameSystemPointers* pointers);

    bool IsActive() const { return m_bActive; }
    bool IsReleased() const { return m_bReleased; }
    bool IsReloadRequested() const { return m_bReloadRequested; }

private:
    void Release(CGameSystemPointers& pointers);
    void Reload(CGameSystemPointers& pointers);

    CReplayKitInterface* m_pRecorder;
    bool m_bActive = false;
    bool m_bReloadRequested = false;
    bool m_bReleased = false;
    bool m_bDone = false;
    std::vector<std::string> m_Sheets;
};

// When the recorder holds a recording: a new loader in place of the owner's previous one, behind a
// loading screen over everything, which leaves the other screens standing. The owner keeps the
// loader and deletes it when it goes.
void ShowRecordingPreview(CGameSystemPointers* pointers, std::unique_ptr<CEveryplayPopup>& loader,
                          const std::vector<std::string>& sheets);
