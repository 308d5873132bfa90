#pragma once

#include "Game/Managers/NewsFeed.h"
#include "Graphics/Objects/CompoundSpriteButton.h"

#include <memory>
#include <string>

class CGameSystemPointers;
class CLoc;
class CNotificationDot;
class CSprite;
struct CMoreGamesData;

// A village building that shows the game's news: each item's picture for three seconds on the
// building with a quarter-second blend, newly arrived event news at the front of the rotation, and
// a badge counting the items not yet shown. Full-size buildings rotate only while they stand in the
// middle of the screen. The items are the feed's shared records, so a refresh of the feed never
// frees one on show. A tap opens what the shown item points to (the main menu asks for it). Main
// thread; the feed tells it about new news there.
class CNewsBuilding : public CCompoundSpriteButton, public INewsReceivedEvent
{
public:
    static constexpr float ShowSeconds = 3.0f;
    static constexpr float BlendSeconds = 0.25f;
    static constexpr const char* BadgeFont = "oetztype_30_black_stroke";
    // Items of this address open the premium store, shown only during a sale of a skin.
    static constexpr const char* UpgradeShopAddress = "UpgradeShop";
    static constexpr const char* LocalFeedTextPrefix = "LOC_LOCAL_FEED_";

    CNewsBuilding(CInput* input, const std::string& name, bool fullSize, SCompoundSprite* definition,
                  CGameSystemPointers* pointers);
    ~CNewsBuilding() override;
    CNewsBuilding(const CNewsBuilding&) = delete;
    CNewsBuilding& operator=(const CNewsBuilding&) = delete;

    void PreDestroyChildren() override;
    void Process(const GameTime& time) override;
    void ProcessRecursive(const GameTime& time) override;
    // The building, then the old picture and over it the new one, each once its texture is ready.
    void Draw(bool drawChildren) override;
    // The feed's new event items join the rotation; the building stops listening.
    void NewsReceived() override;

    // The more-games popup's packet for the shown item; null when none is shown.
    std::unique_ptr<CMoreGamesData> CreateMoreGamesData() const;
    // An item is shown and names its event's id and type.
    bool HasEventData() const;
    std::string GetEventType() const;
    std::string GetEventID() const;

    const std::shared_ptr<SNewsItem>& GetCurrentItem() const { return m_pCurrentItem; }
    const tNewsItemList& GetPendingItems() const { return m_PendingItems; }
    const tNewsItemList& GetIncomingItems() const { return m_IncomingItems; }
    int32_t GetUnseenCount() const { return m_UnseenCount; }
    bool IsWaitingForNews() const { return m_bWaitingForNews; }
    float GetTimer() const { return m_fTimer; }
    CNotificationDot* GetBadge() const { return m_pBadge; }
    CSprite* GetOldImage() const { return m_pOldImage; }
    CSprite* GetNewImage() const { return m_pNewImage; }

private:
    void ShowNextItem();
    void UpdateBadge(const std::shared_ptr<SNewsItem>& item);
    void ProcessNews(float dt);
    bool IsCentred() const;
    bool IsShowable(const SNewsItem& item) const;
    bool IsSaleOfKnownSkin() const;
    void MakeNewImage(const SNewsItem& item);
    void DeleteImage(CSprite*& image, std::shared_ptr<SNewsImage>& record);
    static bool IsTextureReady(const std::shared_ptr<SNewsImage>& record);
    static void SetImageAlpha(CSprite* image, float alpha);
    std::string Localised(const std::string& text) const;

    CGameSystemPointers* m_pSystemPointers;
    CNewsFeed* m_pNewsFeed;
    CLoc* m_pLoc;
    CNotificationDot* m_pBadge = nullptr; // a child
    float m_fTimer = ShowSeconds;
    bool m_bFullSize;
    // Children while they exist; their pictures stay alive with the records.
    CSprite* m_pOldImage = nullptr;
    CSprite* m_pNewImage = nullptr;
    std::shared_ptr<SNewsImage> m_pOldRecord;
    std::shared_ptr<SNewsImage> m_pNewRecord;
    std::shared_ptr<SNewsItem> m_pCurrentItem;
    tNewsItemList m_PendingItems;
    tNewsItemList m_IncomingItems;
    tNewsItemList m_ShownItems;
    bool m_bWaitingForNews = false;
    int32_t m_UnseenCount = 0;
};
