#pragma once

#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CBaseFileIO;
class CTexture;
class CTextureManager;
class WMError;
struct SSpriteInfo;

// One picture of a news item: the item's image text, and its texture and sprite once known.
struct SNewsImage
{
    std::string url;
    CTexture* texture = nullptr; // the texture manager's
    std::unique_ptr<SSpriteInfo> spriteInfo;
};

// One news item, of the local feed or of a special event.
struct SNewsItem
{
    std::string title;
    std::string content;
    std::string imageContent;
    std::string targetUrl;
    int32_t appId = 0;
    // The image's name or URL.
    std::string image;
    // The sort key: higher first.
    int32_t newsId = 0;
    // The local feed's; 0 for event news.
    int32_t version = 0;
    // The event that brought the item; empty for the local feed.
    std::string eventId;
    std::string eventType;
    std::vector<std::shared_ptr<SNewsImage>> images;
};

// The items are shared: a list a reader copied keeps its items alive through a refresh.
using tNewsItemList = std::vector<std::shared_ptr<SNewsItem>>;

// Told when event news has arrived.
class INewsReceivedEvent
{
public:
    virtual ~INewsReceivedEvent() = default;
    virtual void NewsReceived() = 0;
};

// The news the village's news building shows: the local feed of the data archive, read once at
// start-up, and the news of the special events, rebuilt each time the event list loads. Every item
// asks for its picture: a download kept in the cache folder, a texture of the game's own, or a
// download of an https URL (plain http only in the local environments). Main thread; the lists
// keep their lock for readers that copy them.
class CNewsFeed
{
public:
    static constexpr const char* LocalFeedFolder = "Assets/JSON/NewsFeed/";
    static constexpr const char* LocalFeedFile = "localfeed.json";
    // The picture's size in points, and the part of it shown.
    static constexpr float ImageWidth = 164.0f;
    static constexpr float ImageHeight = 52.0f;
    static constexpr float ImageInset = 1.0f;

    CNewsFeed(CBaseFileIO* fileIO, CTextureManager* textureManager);
    ~CNewsFeed();
    CNewsFeed(const CNewsFeed&) = delete;
    CNewsFeed& operator=(const CNewsFeed&) = delete;

    // Reads the local feed's items of this version number (major x 10000 + minor x 100 + patch)
    // and later ones.
    void LoadLocalFeed(int32_t version);
    // Parses a feed's text into the list; a broken text adds what it read before the fault.
    void ParseJSONIntoList(const std::string& json, tNewsItemList& list);
    // Rebuilds the event news from the active news and boss events on the server's clock, then
    // tells the listeners when there is any.
    void RefreshEventNews();
    // One event's news; false when a key is missing or the image is empty.
    bool AddEventDataFromJSON(const json_spirit::mObject& object, const std::string& eventId,
                              const std::string& eventType);
    void RequestImage(const std::shared_ptr<SNewsItem>& item, const std::string& image);
    void InsertItem(const std::shared_ptr<SNewsItem>& item, tNewsItemList& list);
    // The file client's answer to a picture's download: every event item's record of that file
    // takes the picture.
    void ImageDownloadCallback(bool success, const std::string& folder, const std::string& file,
                               const WMError* error);
    static bool CompareItemsByIdDescending(const std::shared_ptr<SNewsItem>& a, const std::shared_ptr<SNewsItem>& b);

    // Every "{{RES}}" as the upper-case name of the device's texture size.
    static std::string ResolveImageUrl(const std::string& text);
    // The text after the last "/", or all of it.
    static std::string GetFileNameFromUrl(const std::string& text);
    // The sprite that shows a news picture of the texture.
    static std::unique_ptr<SSpriteInfo> MakeImageSpriteInfo(CTexture* texture);

    // For the news building: copies of the lists, highest NewsID first.
    tNewsItemList GetLocalItems() const;
    // Both lists; equal NewsIDs keep the local item first.
    tNewsItemList GetAllItems() const;
    // The event items newer than the highest NewsID of the last refresh.
    tNewsItemList GetNewEventItems() const;
    std::shared_ptr<SNewsItem> FindLocalItem(int32_t newsId) const;
    void AddListener(INewsReceivedEvent* listener);
    void RemoveListener(INewsReceivedEvent* listener);
    // Queues the unload of every item's picture (by the name its texture has).
    void UnloadImages();

    bool IsEventNewsAvailable() const { return m_bEventNewsAvailable; }
    size_t GetEventItemCount() const;
    int32_t GetPendingDownloads() const { return m_PendingDownloads; }
    int32_t GetLatestEventNewsId() const { return m_LatestEventNewsId; }

private:
    // Whether the image text is a URL (http or https).
    static bool IsWebImage(const std::string& image);
    // Whether an image text may become a file name or a request: a plain name, or a URL of an
    // allowed scheme whose last part is a plain name.
    static bool IsAllowedImage(const std::string& image);
    bool LoadCachedDownload(SNewsImage& record, const std::string& url);
    bool LoadImageFromAssets(SNewsImage& record);
    void StartImageDownload(const std::string& url);
    void AnswerWaitingRequests(const std::string& url, bool success, const std::string& folder,
                               const std::string& file, const WMError* error);
    CTexture* RegisterDownload(const std::string& path, const std::string& file);
    void NotifyListeners();

    // A download's answer reaches the feed only while it lives.
    std::shared_ptr<CNewsFeed*> m_pSelf;
    mutable std::mutex m_Lock;
    CBaseFileIO* m_pFileIO;
    CTextureManager* m_pTextureManager;
    tNewsItemList m_LocalItems;
    tNewsItemList m_EventItems;
    std::vector<INewsReceivedEvent*> m_Listeners;
    bool m_bEventNewsAvailable = false;
    int32_t m_PendingDownloads = 0;
    // Per URL downloading: the requests that wait for its answer.
    std::map<std::string, int32_t> m_WaitingRequests;
    int32_t m_MinVersion = 0;
    int32_t m_LatestEventNewsId = 0;
};
