#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <string>

class CBaseFileIO;
class CSprite;
class CTextObject;

// "AchievementPopupScreen": an achievement completed in the game, announced over it on a wooden
// card with the award ribbon, a fixed heading and the achievement's title, which the hall of
// fame's file gives. The profile records the achievement as seen as soon as the popup is built, so
// each one is announced once. Any tap closes it.
class CAchievementPopupScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "AchievementPopupScreen";
    static constexpr uint32_t TitleText = 134;
    static constexpr uint32_t HeadingText = 135;

    explicit CAchievementPopupScreen(CGameSystemPointers* pointers);
    ~CAchievementPopupScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void SetPopupState(int32_t state) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // The text id of the achievement's title: the "BackupTitle" of the first entry of the hall of
    // fame's file whose type the type table maps to the id. Entries of unknown types are logged
    // and skipped; an entry that does not read (or a file without entries) ends the search with
    // the empty id, logged.
    static std::string GetAchievementName(CBaseFileIO* fileIO, const std::string& achievementId);

    CTextObject* GetHeading() const { return m_pHeading; }
    CTextObject* GetAchievementTitle() const { return m_pAchievementTitle; }

private:
    void RecordViewed(const std::string& achievementId);

    CTextObject* m_pHeading = nullptr;
    CTextObject* m_pAchievementTitle = nullptr;
    CSprite* m_pAward = nullptr;
};
