#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Game/Screens/Social/AvatarUpkeep.h"
#include "Game/Screens/Social/SocialList.h"
#include "Graphics/Objects/DynamicScrollerDelegate.h"
#include "Platform/GameCenter/GameCenterRecords.h"

#include <string>
#include <vector>

// The base of the friend and challenge popups: a vertical list of player rows under the panel,
// drawn inside a clip 150 points high, stepped a row by its two arrows or a flick, and the photos
// of its visible rows kept loaded. The rows, of the derived screen's kind, are sized by the
// default picture.
class CSocialListPopup : public CPopupScreenBase, public CDynamicScrollerDelegate, public CAchievementScoreDelegate
{
public:
    static constexpr const char* PictureSheet = "shared_sheet";
    static constexpr const char* PictureFrame = "default_picture_shared";
    static inline const CRGBA BarColour{23, 14, 14, 128};
    static constexpr uint32_t LineLength = 22;

    void Draw() override;

    CDynamicScroller* GetList() const { return m_pList.get(); }
    CSpriteButton* GetNextButton() const { return m_pNextButton; }
    CSpriteButton* GetPreviousButton() const { return m_pPreviousButton; }
    const CSocialListMove& GetMove() const { return m_Move; }

protected:
    CSocialListPopup(const std::string& name, CGameSystemPointers* pointers);

    // Looks the default picture up and makes an empty list centred at (x, y), its rows 1.15
    // pictures apart; the popup is its delegate.
    void MakeList(float x, float y);
    void MakeArrows(const std::string& next, const std::string& previous);
    // The arrows' presses; false for any other button.
    bool StepList(const std::string& button);
    // The input pass's first part: the arrows (and the extra button) take the input, a flick is
    // taken and the list processes its touches; false when there is no list to take them.
    bool TakeListInput(const GameTime& time, CBaseButton* extra);
    // Its last part: a drag cancels the move, a list at rest settles.
    void SettleList();
    // A frame of the list: the arrows shown where they can step, the list kept under the panel,
    // moved or processed; whether a move ran.
    bool ProcessList(const GameTime& time);
    // The photos of the rows, and the rows themselves, as the popup closes or rebuilds.
    template <typename Row> void TearDownList(std::vector<Row*>& rows)
    {
        if (m_bReleaseAvatarsOnClose)
            UnloadRowAvatars(rows);
        rows.clear();
        m_pList.reset();
    }
    // A row's picture on the bar: the photo when the service has one, else only the placeholder.
    CSprite* MakeAvatar(const std::string& playerId) const;
    CSprite* MakePlaceholder() const;
    CColouredQuad* MakeBar(float x) const;
    CTextObject* MakeRowText(float x, const std::string& text, SPRITE_ALIGNMENT vertical) const;
    void ForgetArrows();
    // Where a finger presses a row: only while the popup stands still and the point lies inside
    // the clip the rows are drawn in.
    bool IsRowPointReachable(const CVec2& point) const;
    // The top of the clip the rows are drawn in.
    float ClipTop() const;

    SSpriteInfo* m_pDefaultPicture = nullptr;
    float m_PictureW = 0.0f;
    float m_PictureH = 0.0f;
    SocialListPtr m_pList;
    CSpriteButton* m_pNextButton = nullptr;
    CSpriteButton* m_pPreviousButton = nullptr;
    CSocialListMove m_Move;
    int32_t m_SettledIndex = 0;
    bool m_bReleaseAvatarsOnClose = false;
    CAvatarUpkeep m_Upkeep;
};
