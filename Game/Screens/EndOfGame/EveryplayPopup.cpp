/*
 * Shows a recording while the game's texture sheets are unloaded. StartLoading arms the object and
 * suspends the music; Update, called repeatedly, then moves it through its stages: release the
 * sheets and show the preview, wait until the preview is gone, reload, and resume the music once
 * the sheets are ready. The flags m_bActive, m_bReleased and m_bDone record how far it has come.
 */
#include "Game/Screens/EndOfGame/EveryplayPopup.h"

#include "BaseApplication/Input.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Render/RenderSystem.h"
#include "Platform/ReplayKitInterface.h"

namespace
{
constexpr float PreviewScreenPriority = -1.0f;
} // namespace

const std::vector<std::string> CEveryplayPopup::PauseSheets = {"InGame", "in_game_hud", "upgrades_popup",
                                                               "shared_sheet"};
const std::vector<std::string> CEveryplayPopup::GameOverSheets = {"InGame", "in_game_hud", "game_over_popup",
                                                                  "upgrades_popup", "shared_sheet"};
const std::vector<std::string> CEveryplayPopup::WinSheets = {
    "InGame", "in_game_hud", "congrats_rewards_popup", "upgrades_popup", "shared_sheet"};

CEveryplayPopup::CEveryplayPopup(CReplayKitInterface* recorder, std::vector<std::string> sheets)
    : m_pRecorder(recorder), m_Sheets(std::move(sheets))
{
}

void CEveryplayPopup::StartLoading()
{
    m_bActive = true;
    C_GameMusicManager::GetInstance()->SuspendMusic();
}

void CEveryplayPopup::Update(CGameSystemPointers* pointers)
{
    if (!pointers || !m_pRecorder)
        return;
    const bool touchHeld = pointers->m_pInput && pointers->m_pInput->TouchHasFlags(0, TOUCH_DOWN);
    bool previewShown = m_pRecorder->IsPreviewShowing();
    // Touches reach the game again only once the preview has gone, so the first one ends it.
    if (previewShown && touchHeld)
    {
        // previewShown is cleared as well, so reloading can begin in this same call.
        m_pRecorder->DismissPreview();
        m_pRecorder->OnPreviewDismissed();
        previewShown = false;
    }
    if (!m_bActive || previewShown || m_bDone)
        return;
    if (!m_bReleased)
        Release(*pointers);
    else
        Reload(*pointers);
}

void CEveryplayPopup::Release(CGameSystemPointers& pointers)
{
    for (const std::string& sheet : m_Sheets)
        RenderSystem::UnloadTexture(sheet);
    // From here on Update goes to Reload, though not while the preview is still showing.
    m_bReleased = true;
    m_pRecorder->OnPreviewShown();
    m_pRecorder->ShowRecording();
    m_bReloadRequested = false;
    if (pointers.m_pInput)
        pointers.m_pInput->Reset();
}

void CEveryplayPopup::Reload(CGameSystemPointers& pointers)
{
    bool allLoaded = true;
    CTextureManager* textures = pointers.m_pTextureManager;
    for (const std::string& sheet : m_Sheets)
    {
        // A sheet that is not registered is not waited for.
        if (!textures || !textures->GetTexture(sheet))
            continue;
        // The first pass requests the sheets and counts as not loaded; later passes just ask for
        // their state. If none of the sheets is registered, the first pass already finishes.
        if (!m_bReloadRequested)
        {
            RenderSystem::LoadTexture(sheet);
            allLoaded = false;
        }
        else
            allLoaded = allLoaded && textures->GetTextureState(sheet) == TEXTURE_STATE_READY;
    }
    // Set after the loop, so that the first pass requests every registered sheet and not just the
    // first.
    m_bReloadRequested = true;
    if (!allLoaded)
        return;
    m_bDone = true;
    C_GameMusicManager::GetInstance()->ResumeMusic();
}

void ShowRecordingPreview(CGameSystemPointers* pointers, std::unique_ptr<CEveryplayPopup>& loader,
                          const std::vector<std::string>& sheets)
{
    CReplayKitInterface* recorder = pointers ? pointers->m_pScreenRecorder : nullptr;
    if (!recorder || !recorder->HasRecording())
        return;
    // The caller keeps the loader, because the loading screen gets a bare pointer to it. A loader
    // from an earlier replay is replaced here; without a recording the old one is left alone.
    loader = std::make_unique<CEveryplayPopup>(recorder, sheets);
    // The popup that owns the loader, and the game under it, are there again after the preview.
    StartLoadingScreen(pointers, loader.get(), PreviewScreenPriority, false);
}
