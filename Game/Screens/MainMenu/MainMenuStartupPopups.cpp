#include "Game/Screens/MainMenu/MainMenuScreen.h"

#include "BaseApplication/App.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Application/AppStorePage.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Game/Screens/ScreenFactory.h"
#include "Loc/Loc.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <stdexcept>

namespace
{
constexpr const char* MoreGamesName = "MoreGames";
constexpr uint32_t UpdateTitleText = 34;
constexpr uint32_t UpdateBodyText = 35;
constexpr const char* UpdateSheet = "update_required";
constexpr const char* UpdateSprite = "update_zedezo";
constexpr float UpdateImageY = 20.0f;

// The forced update's state lives for the process: the minimum last read, and whether the check
// has been decided for it (accepted, or the popup opened).
struct SForcedUpdateCheck
{
    int32_t lastMinimum = 0;
    bool handled = false;
};

SForcedUpdateCheck& ForcedUpdate()
{
    static SForcedUpdateCheck check;
    return check;
}

// The remote settings' "versions"."minimum"; 0 without one. A malformed value throws.
int32_t ReadMinimumVersion()
{
    const json_spirit::mValue versions = WMSKUSettings::GetInstance()->GetValue("versions", false);
    int32_t minimum = 0;
    if (versions.is_null())
        return minimum;
    if (versions.type() != json_spirit::obj_type)
        throw std::runtime_error("\"versions\" is not an object");
    JSON_PropertyReader reader;
    reader.PropertyObject = &versions.get_obj();
    reader.Optional = true;
    reader.Read(minimum, "minimum");
    return minimum;
}
} // namespace

void CMainMenuScreen::ResetForcedUpdateCheck()
{
    ForcedUpdate() = {};
}

bool CMainMenuScreen::CheckMinimumVersion()
{
    const int32_t version = m_pApp ? m_pApp->m_version.GetNumber() : 0;
    int32_t minimum = 0;
    try
    {
        minimum = ReadMinimumVersion();
    }
    catch (const std::exception& error)
    {
        SKY_LOG("CheckMinimumVersion ERROR : %s", error.what());
        m_bVersionAccepted = true;
        return true;
    }
    SForcedUpdateCheck& check = ForcedUpdate();
    if (minimum > check.lastMinimum)
        check.handled = false;
    check.lastMinimum = minimum;
    if (check.handled)
        return false;
    m_bVersionAccepted = version >= minimum;
    if (m_bVersionAccepted)
    {
        check.handled = true;
        return true;
    }
    if (m_pScreenManager && m_pScreenManager->FindChildScreen(MoreGamesName))
        return false;
    CMoreGamesData update(m_pLoc ? m_pLoc->GetText(UpdateTitleText) : std::string(),
                          m_pLoc ? m_pLoc->GetText(UpdateBodyText) : std::string(), GetAppStoreURL(), -1);
    update.imageSheet = UpdateSheet;
    update.imageSprite = UpdateSprite;
    update.imagePosition = CVec2(0.0f, UpdateImageY);
    update.closable = true;
    update.closeAfterLink = false;
    update.separateLinkButton = true;
    // Without its screen the case is skipped unmarked: the next check tries again.
    if (!OpenMenuChild(MoreGamesName, &update))
    {
        SKY_LOG("CheckMinimumVersion: version %d is below the minimum %d, and there is no \"%s\" screen "
                "to ask for the update",
                version, minimum, MoreGamesName);
        return false;
    }
    SKY_LOG("CheckMinimumVersion: version %d is below the minimum %d; the update is asked for", version,
            minimum);
    check.handled = true;
    return false;
}
