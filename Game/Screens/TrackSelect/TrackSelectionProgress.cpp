// The track selection screen's mastery toggle and the popups that follow the player's progress.
#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"

#include "BaseApplication/Input.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/MasteryManager.h"
#include "Game/Objects/PoppingObject.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/Generic/Menu/MapUnlockPopup.h"
#include "Game/Screens/Generic/Menu/MasteryUnlockPopup.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/TrackSelect/MapSelectItem.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Easing.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <cmath>

namespace
{
constexpr const char* ProgressToggleFont = "oetztype_22_grey_stroke";
constexpr const char* ProgressButtonSheet = "newshared";
constexpr const char* ProgressIconSheet = "shared_sheet";
constexpr const char* ProgressCrossSheet = "map_select";
const CVec2 ProgressLabelOffset(0.0f, 30.0f);
constexpr float ProgressToggleScale = 0.7f;
// Measured outwards from the thumbnail's left edge. On a 1280-wide screen with a 300-wide
// thumbnail, the toggle's x is 640 - (150 + 45) = 445.
constexpr float ProgressToggleSideGap = 45.0f;
// A multiple of half the thumbnail's height: for a thumbnail 200 high, the toggle's y is 111 less
// than the middle of the screen, 11 past the thumbnail's edge.
constexpr float ProgressToggleRise = 1.11f;
constexpr float ProgressPopSeconds = 0.2f;
constexpr float ProgressPopupPriority = -1.0f;
const CVec2 ProgressLightPosition(20.0f, -6.0f);
const CVec2 ProgressLampPosition(14.0f, -16.0f);
const CVec2 ProgressSashPosition(-10.0f, -27.0f);
const CVec2 ProgressBadgePosition(0.0f, -1.0f);
const CVec2 ProgressMasteryPicture(0.0f, -80.0f);
const CVec2 ProgressIntroPicture(0.0f, 128.0f);
constexpr float ProgressIntroPictureOffsetY = -35.0f;
const CRGBA ProgressOnColour(255, 255, 255, 255);
const CRGBA ProgressOffColour(175, 175, 175, 255);

// The sprite and every sprite below it take the colour; their alphas stay.
void ProgressTint(CSprite& sprite, const CRGBA& colour)
{
    sprite.SetColourRGB(colour.r, colour.g, colour.b, AllCorners);
    // The list hands out const children, hence the cast. A child that is not a sprite is skipped
    // together with everything below it.
    for (const CBasePositionableObject& child : sprite.GetChildren())
        if (auto* below = dynamic_cast<CSprite*>(const_cast<CBasePositionableObject*>(&child)))
            ProgressTint(*below, colour);
}

// The caller owns the result until it is attached to a parent or handed to a popup. Without a
// texture manager the sprite is still made, with no sprite info, so callers can position and
// attach it as usual.
CSprite* ProgressSprite(CTextureManager* textures, const char* sheet, const char* name, const CVec2& at)
{
    return new CSprite(textures ? textures->GetSpriteInfoPtr(sheet, name) : nullptr, false, at.x, at.y);
}
} // namespace

// Builds the button with its three state marks but attaches it to nothing; the caller must give it
// a parent. A labelText of 0 gives an empty label, and an empty iconSprite gives no icon.
CMainButton* CTrackSelectionScreen::CreateLockableButton(const std::string& name, const std::string& buttonSprite,
                                                         const std::string& iconSprite, uint32_t labelText,
                                                         float x, float y)
{
    SButtonStyle style;
    style.font = m_pFontManager ? m_pFontManager->GetFont(ProgressToggleFont) : nullptr;
    style.labelOffset = ProgressLabelOffset;
    style.buttonSheet = ProgressButtonSheet;
    const auto frame = [this](const char* sheet, const std::string& sprite)
    { return m_pTextureManager ? m_pTextureManager->GetSpriteInfoPtr(sheet, sprite) : nullptr; };
    const std::string label = labelText != 0 && m_pLoc ? m_pLoc->GetText(labelText) : std::string();
    auto* button = new CMainButton(m_pInput, this, name, label, frame(ProgressButtonSheet, buttonSprite),
                                   iconSprite.empty() ? nullptr : frame(ProgressIconSheet, iconSprite), style);
    button->SetXY(x, y);
    button->AddOverlaySprite(CMainButton::NewSashSlot, frame(ProgressIconSheet, "new_sash"), ProgressSashPosition.x,
                             ProgressSashPosition.y);
    button->AddOverlaySprite(CMainButton::PadlockSlot, frame(ProgressIconSheet, "padlock_shared"), 0.0f, 0.0f);
    button->AddOverlaySprite(CMainButton::CrossSlot, frame(ProgressCrossSheet, "large_cross"), 0.0f, 0.0f);
    return button;
}

// The container carries the screen position and the pop transition, so the toggle sits at 0, 0
// inside it. The container itself is not added to the screen here.
void CTrackSelectionScreen::CreateMasteryToggle()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const CTrackList* list = m_pSystemPointers->m_pTrackList;
    // Without a track list the thumbnail counts as zero-sized, which leaves the toggle 45 left of
    // the screen's centre and level with it.
    const float thumbWidth = list ? list->Size.first : 0.0f;
    const float thumbHeight = list ? list->Size.second : 0.0f;
    m_masteryContainer = new CPoppingObject(m_pSystemPointers, CPoppingObject::SHOWN, TRANSITION_BACK_OUT,
                                            TRANSITION_BACK_IN, ProgressPopSeconds);
    m_masteryContainer->SetXY(
        std::floor(static_cast<float>(screen.width) / 2.0f - (thumbWidth / 2.0f + ProgressToggleSideGap)),
        std::floor(static_cast<float>(screen.height) / 2.0f - ProgressToggleRise * thumbHeight / 2.0f));
    m_masteryToggle = CreateLockableButton(MasteryToggleName, "newshared_button", "", 0, 0.0f, 0.0f);
    m_masteryToggle->SetScale(ProgressToggleScale, ProgressToggleScale);
    m_masteryContainer->AddChild(m_masteryToggle);

    // Under the state marks, which stay on top.
    CSprite* marks = m_masteryToggle->GetOverlay(CMainButton::NewSashSlot);
    // Each insertion goes directly before the sash, so the child order ends up as badge, light,
    // sash. The badge has to go in first to stay beneath the light.
    m_masteryToggle->AddChildBefore(
        ProgressSprite(m_pTextureManager, ProgressIconSheet, "mastery_badge", ProgressBadgePosition), marks);
    m_masteryLight =
        ProgressSprite(m_pTextureManager, ProgressButtonSheet, "newshared_button_light", ProgressLightPosition);
    m_masteryToggle->AddChildBefore(m_masteryLight, marks);
    m_masteryLight->AddChild(
        ProgressSprite(m_pTextureManager, ProgressButtonSheet, "newshared_lightOFF_small", ProgressLampPosition));
    // Shares its position with the unlit lamp and is added after it. Showing or hiding this one
    // sprite is therefore enough to switch the lamp.
    m_masteryLightOn =
        ProgressSprite(m_pTextureManager, ProgressButtonSheet, "newshared_lightON_small", ProgressLampPosition);
    m_masteryLight->AddChild(m_masteryLightOn);
    m_masteryInfo = ProgressSprite(m_pTextureManager, ProgressButtonSheet, "newshared_info", ProgressLampPosition);
    m_masteryInfo->SetScale(ProgressToggleScale, ProgressToggleScale);
    m_masteryInfo->SetVisible(false);
    m_masteryLight->AddChild(m_masteryInfo);
    // Has to come last: the tint only reaches sprites already attached, and TintMasteryToggle uses
    // m_masteryLightOn without checking it.
    TintMasteryToggle(m_rules.IsMasteryMode());
}

// Changes only the look of the toggle, not the mode. The check on m_masteryToggle also stands for
// the lit lamp, as CreateMasteryToggle makes both.
void CTrackSelectionScreen::TintMasteryToggle(bool on)
{
    if (!m_masteryToggle)
        return;
    ProgressTint(*m_masteryToggle, on ? ProgressOnColour : ProgressOffColour);
    m_masteryLightOn->SetVisible(on);
}

void CTrackSelectionScreen::SetMasteryMode(bool on)
{
    TintMasteryToggle(on);
    // Stored before the tiles are refreshed, so anything in that refresh that reads the profile
    // finds the new mode. This method does not itself request a save.
    m_pSystemPointers->m_pPlayerProfile->Mastery.Enabled = on;
    RefreshTiles(on);
}

void CTrackSelectionScreen::PressMasteryToggle()
{
    if (m_coop || !m_masteryToggle)
        return;
    // At level 0 there is no mode to switch, so the press opens the explanation and leaves Enabled
    // as it was. From level 1 up it flips the mode.
    if (m_pSystemPointers->m_pPlayerProfile->Mastery.UnlockedLevel == 0)
        ExplainMastery();
    else if (m_masteryLight)
        SetMasteryMode(!m_pSystemPointers->m_pPlayerProfile->Mastery.Enabled);
    if (m_pInput)
        m_pInput->Reset();
}

void CTrackSelectionScreen::ExplainMastery()
{
    SInfoBoxPopUpData info;
    info.titleLocId = MasteryInfoTitleText;
    info.textLocId = MasteryInfoText;
    info.ExtraIcon = ProgressSprite(m_pTextureManager, ProgressIconSheet, "mastery_badge", ProgressMasteryPicture);
    // If no popup was made, nobody else has the icon and it must be freed here. After a successful
    // open it is no longer this method's to delete.
    if (!OpenPopup(CInfoBoxPopUp::ScreenName, &info))
        delete info.ExtraIcon;
}

// Callers pass the address of a local structure, so data is valid only during this call and the
// popup must not keep the pointer. False means no screen was made and data was passed to nobody,
// which leaves its contents with the caller.
bool CTrackSelectionScreen::OpenPopup(const char* name, const IScreenData* data)
{
    CPuffetsBaseScreen* popup = MakeScreenFromTable(m_ScreenTable, name, CurrentParadigm(), m_pSystemPointers);
    if (!popup)
        return false;
    AddChildScreen(popup, data, 0, ProgressPopupPriority);
    return true;
}

// Meant to be called repeatedly: each call waits while the screen has children, then moves the
// sequence on. The order is mastery level, collectible introduction, map unlocks, so that one
// popup is closed before the next is considered.
void CTrackSelectionScreen::ProcessPendingPopups()
{
    if (m_popupsDone || !GetChildren().empty())
        return;
    if (!m_masteryChecked)
    {
        m_masteryChecked = true;
        if (!m_coop)
        {
            CheckMasteryLevel();
            // Returns even if no popup opened; the next call checks for children again before
            // going on. In co-op the mastery step is skipped and the same call continues below.
            return;
        }
    }
    if (ShowCollectibleIntroduction())
        return;
    // Set before the last step, so map unlocks are tried once in this sequence even when that step
    // returns early.
    m_popupsDone = true;
    ShowMapUnlocks();
}

void CTrackSelectionScreen::CheckMasteryLevel()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    // Read before UpdateMasteryLevel, which may change the stored level. Going from 0 to 1 gives
    // the popup old level 0 and new level 1; an unchanged level opens nothing.
    const int32_t before = profile.Mastery.UnlockedLevel;
    CMasteryManager* mastery = m_pSystemPointers->m_pMasteryManager;
    if (mastery && mastery->UpdateMasteryLevel() && profile.Mastery.UnlockedLevel > before)
    {
        SMasteryUnlockData levels;
        levels.newLevel = profile.Mastery.UnlockedLevel;
        levels.oldLevel = before;
        OpenPopup(MasteryUnlockPopupName, &levels);
    }
    if (m_masteryToggle)
    {
        // Taken from the level after the update, so a toggle unlocked a moment ago loses its
        // padlock and info mark at once.
        const bool locked = profile.Mastery.UnlockedLevel == 0;
        m_masteryToggle->SetOverlayVisible(CMainButton::PadlockSlot, locked);
        m_masteryInfo->SetVisible(locked);
    }
}

// Returns true if an introduction was due. Only the last event's id is remembered: with "A"
// stored, an active "B" is introduced once, and a later return of "A" would be introduced again.
bool CTrackSelectionScreen::ShowCollectibleIntroduction()
{
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const int64_t now = profile.GetClock().GetServerTimeMs();
    // A negative time skips the lookup, since the cast would turn -1 into the largest 64-bit
    // value. The dynamic_cast also yields null for an active event of another type.
    const auto* event = events && now >= 0
                            ? dynamic_cast<const CZLT5SpecialEvents::CollectibleEvent*>(events->FindActiveEvent(
                                  SpecialEventType::Keys[SpecialEventType::Collectible], static_cast<uint64_t>(now)))
                            : nullptr;
    if (!event || event->id == profile.LastCollectibleEventPopup)
        return false;
    profile.ResetCollectibleEventData();
    profile.LastCollectibleEventPopup = event->id;
    profile.InternalSave(m_pFileIO, false, false);

    SInfoBoxPopUpData info;
    // Without localisation the string ids themselves are shown.
    info.title = m_pLoc ? m_pLoc->GetText(event->titleStringID) : event->titleStringID;
    info.text = m_pLoc ? m_pLoc->GetText(event->introStringID) : event->introStringID;
    // The sheet's name comes from the event list: only a plain name is looked up.
    if (CBaseFileIO::IsPlainName(event->introSheet) && m_pTextureManager)
    {
        auto* picture = new CSprite(m_pTextureManager->GetSpriteInfoPtr(event->introSheet, event->introTexture),
                                    false, ProgressIntroPicture.x, ProgressIntroPicture.y);
        picture->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
        info.ExtraIcon = picture;
        // The text is moved only when there is a picture to make room for.
        info.textOffsetY = ProgressIntroPictureOffsetY;
        info.textureSheets.push_back(event->introSheet);
    }
    else
        SKY_LOG("Collectible event %s: no intro sheet \"%s\"; its introduction has no picture", event->id.c_str(),
                event->introSheet.c_str());
    if (!OpenPopup(CInfoBoxPopUp::ScreenName, &info))
        delete info.ExtraIcon;
    // True even if the popup could not be made. The id is already stored, so the next call finds
    // nothing due for this event and the sequence moves on.
    return true;
}

void CTrackSelectionScreen::ShowMapUnlocks()
{
    // Mastery mode opens tracks by its own rule: their unlocks wait for a visit outside it.
    if (m_coop || m_rules.IsMasteryMode())
        return;
    CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    // All new unlocks go into one bundle, so several tracks share a single popup. Of three tiles,
    // one locked, one already viewed and one newly unlocked, only the last is listed.
    SMapUnlockBundleData bundle;
    for (const CMapSelectItem* tile : m_tiles)
    {
        const SMapTileInfo& record = tile->GetRecord();
        if (record.Difficulty <= 0 || !m_rules.IsTrackRecordUnlocked(record) ||
            profile.HasViewedMapUnlock(record.MapID))
            continue;
        // Marked during the loop, so a second tile with the same MapID is not listed twice. Tiles
        // skipped above stay unmarked and can still be announced on a later visit.
        profile.AddViewedMapUnlock(record.MapID);
        bundle.items.push_back({eMapUnlock_Track, record.MapID});
    }
    // With nothing new, neither the save nor the popup happens.
    if (bundle.items.empty())
        return;
    profile.InternalSave(m_pFileIO, false, false);
    OpenPopup(MapUnlockPopupName, &bundle);
}
