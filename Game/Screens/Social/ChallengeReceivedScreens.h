#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/ButtonDelegate.h"

#include <array>
#include <cstdint>
#include <string>

class CSprite;
class CSpriteButton;
class CTextObject;

struct SChallengeScoreReceivedScreenData : public IScreenData
{
    std::string heading;
    uint64_t score = 0;
    std::string line3;
    std::string line4;
};

struct SChallengeAchievementReceivedScreenData : public IScreenData
{
    std::string heading;
    std::string line2;
    std::string line3;
    std::string line4;
};

// A received challenge announced on a wooden plank: four lines of text and two buttons,
// "AcceptChallenge" and "Later", either of which kills the popup and starts nothing.
class CChallengeReceivedScreen : public CPuffetsBaseScreen, public IButtonDelegate
{
public:
    static constexpr const char* Sheet = "icloud_popup";
    static constexpr const char* HeadingFont = "oetztype_30_black_stroke";
    static constexpr const char* LineFont = "oetztype_22_black_stroke";

    void LoadAssets() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    CTextObject* GetLine(size_t index) const { return m_Lines[index]; }
    CSpriteButton* GetAcceptButton() const { return m_pAccept; }
    CSpriteButton* GetLaterButton() const { return m_pLater; }

protected:
    CChallengeReceivedScreen(const std::string& name, CGameSystemPointers* pointers);
    ~CChallengeReceivedScreen() override;
    // The plank, its buttons and the four lines.
    void Build(const std::array<std::string, 4>& lines);

private:
    CSprite* m_pPlank = nullptr;
    CSpriteButton* m_pAccept = nullptr;
    CSpriteButton* m_pLater = nullptr;
    std::array<CTextObject*, 4> m_Lines{};
};

// "ChallengeScoreReceivedScreen": line 2 is the score in decimal digits.
class CChallengeScoreReceivedScreen : public CChallengeReceivedScreen
{
public:
    static constexpr const char* ScreenName = "ChallengeScoreReceivedScreen";
    explicit CChallengeScoreReceivedScreen(CGameSystemPointers* pointers);
    void Init(const IScreenData* data) override;
};

// "ChallengeAchievementReceivedScreen": four lines of text as given.
class CChallengeAchievementReceivedScreen : public CChallengeReceivedScreen
{
public:
    static constexpr const char* ScreenName = "ChallengeAchievementReceivedScreen";
    explicit CChallengeAchievementReceivedScreen(CGameSystemPointers* pointers);
    void Init(const IScreenData* data) override;
};
