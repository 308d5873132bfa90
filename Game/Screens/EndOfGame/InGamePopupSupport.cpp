/*
 * Helpers shared by the popups that open over a running game. They reach the game, profile,
 * recorder and rules through one set of system pointers, and a null set counts as nothing being
 * there, so callers need no check of their own. Screens are made by name from a table or for the
 * current paradigm and then handed to a parent as children, with failure reported by the return
 * value and a log line. The rest cover the replay button, the recording, the control scheme's text
 * and the profile save.
 */
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"

#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Managers/GameMusicManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/TransitionScreen.h"
#include "Loc/Loc.h"
#include "Platform/ReplayKitInterface.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <set>

namespace
{
// Shared by the popups OpenInGamePopup adds, so they enter their parent at one priority.
constexpr float InGamePopupPriority = -1.0f;
} // namespace

CGameScreen* FindRunningGameScreen(const CGameSystemPointers* pointers)
{
    return pointers ? pointers->m_pGameScreen : nullptr;
}

void ResumeGameAfterPopup(const CGameSystemPointers* pointers)
{
    if (CGameScreen* game = FindRunningGameScreen(pointers))
        game->RestoreMusicVolume();
}

bool OpenInGamePopup(CBaseScreen* parent, std::span<const SScreenEntry> table, const std::string& name,
                     CGameSystemPointers* pointers, const IScreenData* data)
{
    // Until AddChildScreen takes it, the new screen belongs to this function. A screen that was
    // made but has no parent to go to is therefore deleted below, and deleting null does nothing
    // when the table made none.
    CPuffetsBaseScreen* screen = MakeScreenFromTable(table, name, CurrentParadigm(), pointers);
    if (!screen || !parent)
    {
        SKY_LOG("The popup %s could not be opened", name);
        delete screen;
        return false;
    }
    parent->AddChildScreen(screen, data, 0, InGamePopupPriority);
    return true;
}

eAskedPopup OpenZedezoMoneyStore(CPuffetsBaseScreen& screen, IButtonDelegate* caller)
{
    // The screen serves as the shop's parent as well as its maker; the result is translated so
    // that the caller can store it as the popup whose answers it now expects.
    switch (screen.OpenZedezoMoneyShop(&screen, caller, false))
    {
    case CPuffetsBaseScreen::eShopOpened::Shop:
        return eAskedPopup::Store;
    case CPuffetsBaseScreen::eShopOpened::Notice:
        return eAskedPopup::StoreNotice;
    case CPuffetsBaseScreen::eShopOpened::None:
        break;
    }
    return eAskedPopup::None;
}

bool StartLoadingScreen(CGameSystemPointers* pointers, ITransitionLoader* loader, float priority,
                        bool killOthers)
{
    CBaseScreen* root = pointers ? pointers->m_pScreenManager : nullptr;
    CPuffetsBaseScreen* screen =
        root ? GetScreenForParadigm(CTransitionScreen::FactoryName, CurrentParadigm(), pointers) : nullptr;
    // A missing root leaves the screen null too, so this one test covers both and root can be used
    // below it.
    if (!screen)
    {
        SKY_LOG("No loading screen could be started");
        return false;
    }
    STransitionScreenData data;
    data.loader = loader;
    data.killOthers = killOthers;
    root->AddChildScreen(screen, &data, 0, priority);
    return true;
}

void StopRunningRecording(const CGameSystemPointers* pointers)
{
    CReplayKitInterface* recorder = pointers ? pointers->m_pScreenRecorder : nullptr;
    // Leaving here when nothing records also keeps the music as it is, so callers may call this on
    // every way out of a game.
    if (!recorder || !recorder->IsRecording())
        return;
    C_GameMusicManager::GetInstance()->ResumeMusic();
    recorder->StopRecording();
}

CMainButton* AddReplayButton(CPopupScreenBase& popup, const CGameSystemPointers* pointers)
{
    const CReplayKitInterface* recorder = pointers ? pointers->m_pScreenRecorder : nullptr;
    const CGameRules* rules = pointers ? pointers->m_pGameRules : nullptr;
    // Missing rules do not forbid the button; only rules that are present and disable recording
    // do.
    if (!recorder || !recorder->IsAvailable() || (rules && rules->DisableEveryplay))
        return nullptr;
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    CMainButton* replay =
        popup.CreateAnimatedButton(popup.GetMainLayer(), "Replay", "newshared_button", "camera_icon", "",
                                   static_cast<float>(50 - screen.width / 2),
                                   static_cast<float>(screen.height / 2 - 50));
    // 50 points in from the left edge, unless the button is too wide to show whole there.
    constexpr float EdgeMargin = 8.0f;
    // X counts from the middle of the screen, so half the width is taken off the distance from the
    // left edge. A button 100 wide gives max(50, 58) = 58, which on a screen 1024 wide is x =
    // -454.
    const float left = std::max(50.0f, replay->GetW() / 2.0f + EdgeMargin);
    replay->SetX(left - static_cast<float>(screen.width / 2));
    replay->SetActive(recorder->HasRecording());
    return replay;
}

void RefreshReplayButton(CMainButton* replay, const CGameSystemPointers* pointers)
{
    const CReplayKitInterface* recorder = pointers ? pointers->m_pScreenRecorder : nullptr;
    // The look only goes from inactive to active here, and an already active button is skipped, so
    // this can be called repeatedly.
    if (replay && !replay->IsActive() && recorder && recorder->HasRecording())
        replay->SetActive(true);
}

void LogPopupNotMade(const std::string& popupName, const char* button)
{
    // Keyed by the popup's name alone: a second button that waits for the same popup adds no
    // further line.
    static std::set<std::string> logged;
    if (logged.insert(popupName).second)
        SKY_LOG("The %s button is left out: the popup %s cannot be made yet", button, popupName);
}

std::string ControlSchemeText(const CLoc* loc, int32_t scheme)
{
    constexpr uint32_t SchemeOffText = 184;
    constexpr uint32_t SchemeTouchText = 185;
    constexpr uint32_t SchemeMouseText = 3119;
    // Any scheme other than 1 or 2 reads as off, so 0 and an unknown 7 both give text 184.
    const uint32_t id = scheme == 1 ? SchemeTouchText : scheme == 2 ? SchemeMouseText : SchemeOffText;
    return loc ? loc->GetText(id) : std::string();
}

void SavePlayerProfileOf(const CGameSystemPointers* pointers)
{
    // Both the profile and the file access are needed; without either one nothing is written and
    // the caller is not told.
    if (pointers && pointers->m_pPlayerProfile && pointers->m_pFileIO)
        pointers->m_pPlayerProfile->InternalSave(pointers->m_pFileIO, true, true);
}
