#pragma once

#include "Game/Objects/UI/CardUpgrades.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/BaseScrollerItem.h"
#include "Math/RGBA.h"
#include "Platform/GameCenter/GameCenterRecords.h"

#include <cstdint>
#include <memory>
#include <string>

class CColouredQuad;
class CTexture;
class CFont;
class CTextObject;

// The rows of the social lists. A row parents the display objects its screen built and, each
// frame it draws, shows the player's photo while its texture is on the GPU and the placeholder
// picture otherwise, so that a photo loaded later replaces the placeholder without a rebuild.

// The photo's texture; null without a photo or texture.
inline const CTexture* AvatarTexture(const CSprite* avatar)
{
    const SSpriteInfo* info = avatar ? avatar->GetSpriteInfo() : nullptr;
    return info ? info->texture : nullptr;
}
// Whether the photo shows: it has a texture and that texture is ready to draw.
bool IsAvatarReady(const CSprite* avatar);
// The avatar's texture name; empty without an avatar or texture.
const std::string& AvatarTextureName(const CSprite* avatar);

// A friend who can be ticked to receive a challenge. The bar holds everything but the tick,
// which the box holds.
class CFriendScrollerItem : public CBaseScrollerItem
{
public:
    CFriendScrollerItem(CColouredQuad* bar, CSprite* placeholder, CSprite* avatar, const SPlayerInfo& player,
                        CSprite* box, CSprite* tick, CTextObject* nameLabel);

    void Draw(bool drawChildren) override;
    // Flips the selection when the point lies on the box's on-screen rectangle.
    bool ToggleIfBoxHit(const CVec2& point);
    void ToggleSelected() { m_bSelected = !m_bSelected; }
    // The box's centre on screen.
    CVec2 GetBoxCentre() const;

    bool IsSelected() const { return m_bSelected; }
    const SPlayerInfo& GetPlayer() const { return m_Player; }
    CSprite* GetAvatar() const { return m_pAvatar; }
    CSprite* GetPlaceholder() const { return m_pPlaceholder; }
    CSprite* GetTick() const { return m_pTick; }
    CTextObject* GetNameLabel() const { return m_pNameLabel; }

private:
    CColouredQuad* m_pBar;
    SPlayerInfo m_Player;
    CSprite* m_pPlaceholder;
    CSprite* m_pAvatar;
    CSprite* m_pBox;
    CSprite* m_pTick;
    CTextObject* m_pNameLabel;
    bool m_bSelected = false;
};

// A challenge the local player received: who sent it and what it is about.
class CChallengeScrollerItem : public CBaseScrollerItem
{
public:
    CChallengeScrollerItem(CColouredQuad* bar, CSprite* placeholder, CSprite* avatar, const SChallengeInfo& challenge,
                           CTextObject* nameLabel, CTextObject* detailLabel);

    void Draw(bool drawChildren) override;

    const SChallengeInfo& GetChallenge() const { return m_Challenge; }
    CSprite* GetAvatar() const { return m_pAvatar; }
    CSprite* GetPlaceholder() const { return m_pPlaceholder; }
    CTextObject* GetNameLabel() const { return m_pNameLabel; }
    CTextObject* GetDetailLabel() const { return m_pDetailLabel; }

private:
    CColouredQuad* m_pBar;
    SChallengeInfo m_Challenge;
    CSprite* m_pPlaceholder;
    CSprite* m_pAvatar;
    CTextObject* m_pNameLabel;
    CTextObject* m_pDetailLabel;
};

// One leaderboard entry, clipped to its list. Medal, score and avatar may be absent.
class CLeaderboardScrollerItem : public CBaseScrollerItem
{
public:
    // The entry's rank in the low 32 bits, its friend flag in the next byte.
    static uint64_t PackRank(int32_t rank, bool isFriend);

    CLeaderboardScrollerItem(CColouredQuad* background, CTextObject* rankLabel, CSprite* placeholder, CSprite* avatar,
                             CTextObject* nameLabel, CTextObject* scoreLabel, CSprite* medal, uint64_t rankAndFriend);

    void Draw(bool drawChildren) override;

    int32_t GetRank() const { return m_Rank; }
    bool IsFriend() const { return m_bFriend; }
    CSprite* GetAvatar() const { return m_pAvatar; }
    CSprite* GetPlaceholder() const { return m_pPlaceholder; }
    CSprite* GetMedal() const { return m_pMedal; }
    CTextObject* GetRankLabel() const { return m_pRankLabel; }
    CTextObject* GetNameLabel() const { return m_pNameLabel; }
    CTextObject* GetScoreLabel() const { return m_pScoreLabel; }

private:
    CColouredQuad* m_pBackground;
    CSprite* m_pPlaceholder;
    CSprite* m_pAvatar;
    CSprite* m_pMedal;
    CTextObject* m_pRankLabel;
    CTextObject* m_pNameLabel;
    CTextObject* m_pScoreLabel;
    int32_t m_Rank;
    bool m_bFriend;
};

// One achievement of the hall of fame: a card with its icon, its progress on the bar and, with a
// delegate, a share button. Below 100 percent the icon is shaded.
class CAchievementScrollerItem : public CCardUpgrades
{
public:
    static constexpr uint32_t ShareText = 193;
    static constexpr const char* Sheet = "achievements";
    static constexpr const char* ShareIcon = "share_buttono";
    static constexpr const char* BarSheet = "shared_sheet";
    static constexpr const char* BarFrame = "green_xp_bar";
    static inline const CRGBA ShadeColour{0, 0, 0, 70};
    static inline const CRGBA PercentColour{94, 214, 0, 255};

    // The int32 argument is kept for the card index the screens pass; the card does not use it.
    CAchievementScrollerItem(CBasePositionableObject* icon, const SAchievementDescription& description,
                             const std::string& title, const std::shared_ptr<CFont>& titleFont,
                             CBasePositionableObject* card, CGameSystemPointers* systems, IButtonDelegate* delegate,
                             float percentComplete, int32_t index, const std::shared_ptr<CFont>& barFont);

    void Draw(bool drawChildren) override;
    void Process(const GameTime& time) override { CCardUpgrades::Process(time); }

    bool IsIncomplete() const { return m_bIncomplete; }
    const SAchievementDescription& GetDescription() const { return m_Description; }
    CBasePositionableObject* GetIcon() const { return m_pIcon; }

private:
    void ShowProgress(float percentComplete);

    CBasePositionableObject* m_pIcon;
    bool m_bIncomplete = false;
    CRGBA m_ShadeColour{0, 0, 0, 0};
    SAchievementDescription m_Description;
};
