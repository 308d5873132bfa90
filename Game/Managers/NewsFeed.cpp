/*
 * Builds two lists of news items, one from a JSON feed file and one from the active special
 * events, and looks for a picture for each item. New items go through RequestImage, which tries
 * the game's textures or an earlier download before it starts a new one, and then through
 * InsertItem, which sorts by descending id. A finished download returns through
 * AnswerWaitingRequests to ImageDownloadCallback, which gives the texture to the event items
 * waiting for it. RefreshEventNews tells the listeners before it raises m_LatestEventNewsId, the
 * mark GetNewEventItems compares against.
 */
#include "Game/Managers/NewsFeed.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Render/RenderSystem.h"
#include "IO/File/BaseFileIO.h"
#include "IO/File/File.h"
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Networking/WMAPI/WMCrossPromo.h"
#include "Networking/WMAPI/WMError.h"
#include "Networking/WMAPI/WMFileClient.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSession.h"
#include "Utilities/Compression/ZipArchive.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <sstream>

namespace
{
constexpr const char* GameTextureFolder = "Assets/Textures/";

bool StartsWith(const std::string& text, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the text is
    // not scanned.
    return text.rfind(prefix, 0) == 0;
}

// Plain http only where the web API itself may use it: the local environments.
bool IsPlainHttpAllowed()
{
    const WMSession* session = GetWMSession();
    // Without a session the environment is -1, which does not allow plain http.
    const int32_t environment = session ? session->GetEnvironment() : -1;
    return environment == 0 || environment == 1;
}

std::shared_ptr<SNewsItem> ReadFeedItem(const Json::Value& entry)
{
    // A missing key takes its default, so an entry without a version counts as version 0. A value
    // that cannot be converted throws, and ParseJSONIntoList catches that.
    auto item = std::make_shared<SNewsItem>();
    item->title = entry.get("title", "").asString();
    item->content = entry.get("content", "").asString();
    item->imageContent = entry.get("image-content", "").asString();
    item->appId = entry.get("app_id", 0).asInt();
    item->targetUrl = entry.get("link", "").asString();
    item->image = entry.get("image", "").asString();
    item->newsId = entry.get("id", 0).asInt();
    item->version = entry.get("version", 0).asInt();
    return item;
}
} // namespace

// m_pSelf is a shared handle to this feed that download callbacks hold only weakly. It goes when
// the feed is destroyed, so a late answer finds it expired and does nothing.
CNewsFeed::CNewsFeed(CBaseFileIO* fileIO, CTextureManager* textureManager)
    : m_pSelf(std::make_shared<CNewsFeed*>(this)), m_pFileIO(fileIO), m_pTextureManager(textureManager)
{
}

CNewsFeed::~CNewsFeed() = default;

void CNewsFeed::LoadLocalFeed(int32_t version)
{
    // Must be set before the parsing below, which drops items under this version.
    m_MinVersion = version;
    // Without event items the mark stays 0, and then an event item with an id above 0 counts as
    // new.
    m_LatestEventNewsId = 0;
    const std::string path = std::string(LocalFeedFolder) + LocalFeedFile;
    std::string text;
    if (C_ZipArchive* archive = C_ZipArchiveManager::GetInstance()->FindArchiveWithFile(path))
    {
        std::string error;
        std::unique_ptr<IFile> file(archive->OpenFile(path, error));
        if (file)
        {
            file->ReadString(text);
            file->Close(IFile::WRITE_NO_SYNC);
        }
        else
            SKY_LOG("News feed: cannot open %s: %s", path, error);
    }
    // If no archive has the file or it cannot be opened, the text is empty and the local list
    // stays as it was.
    if (!text.empty())
        ParseJSONIntoList(text, m_LocalItems);
    std::lock_guard lock(m_Lock);
    if (!m_EventItems.empty())
        m_LatestEventNewsId = m_EventItems.front()->newsId;
}

void CNewsFeed::ParseJSONIntoList(const std::string& json, tNewsItemList& list)
{
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::istringstream stream(json);
    // The hash has to be present, but its value is not read here.
    if (!Json::parseFromStream(builder, stream, &root, &errors) || !root.isObject() || !root.isMember("count") ||
        !root.isMember("hash") || !root.isMember("items"))
        return;
    try
    {
        // The count is only a switch: at 0 nothing is read, while a count of 2 beside five entries
        // still reads all five.
        if (root["count"].asInt() < 1)
            return;
        for (const Json::Value& entry : root["items"])
        {
            std::shared_ptr<SNewsItem> item = ReadFeedItem(entry);
            // Tested before the image is requested, so an outdated item causes no download. With a
            // minimum of 3, version 2 is dropped and version 3 stays.
            if (item->version < m_MinVersion)
                continue;
            RequestImage(item, item->image);
            InsertItem(item, list);
        }
    }
    catch (const std::exception&)
    {
        // Items inserted before the failing entry remain in the list.
        SKY_LOG("Error parsing NewsFeed JSON");
    }
}

void CNewsFeed::RefreshEventNews()
{
    {
        // The lock gets a block of its own because InsertItem takes it again for each event item
        // below.
        std::lock_guard lock(m_Lock);
        m_EventItems.clear();
    }
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (events)
    {
        const uint64_t now = WMManager::GetInstance()->GetServerTime();
        const std::string newsType = SpecialEventType::Keys[SpecialEventType::News];
        const std::vector<const CSpecialEvents::SpecialEvent*> news = events->GetActiveEventsOfType(newsType, now);
        for (const CSpecialEvents::SpecialEvent* event : news)
            AddEventDataFromJSON(event->metadata, event->id, newsType);
        if (!news.empty())
            m_bEventNewsAvailable = true;
        const std::string bossType = SpecialEventType::Keys[SpecialEventType::Boss];
        // A boss event raises the flag only if its news data gives an item.
        for (const CSpecialEvents::SpecialEvent* event : events->GetActiveEventsOfType(bossType, now))
            if (const auto* boss = dynamic_cast<const CZLT5SpecialEvents::BossEvent*>(event))
                if (AddEventDataFromJSON(boss->newsData, boss->id, bossType))
                    m_bEventNewsAvailable = true;
    }
    // The listeners hear of the items while they are still newer than the last refresh's.
    if (GetEventItemCount() > 0)
        NotifyListeners();
    // Taken only after NotifyListeners, because listeners may call getters that lock too. Example:
    // with the mark at 40 and items 42, 41 and 38, listeners see 42 and 41 as new; then the mark
    // becomes 42, the first id of the sorted list. An empty list leaves the mark alone.
    std::lock_guard lock(m_Lock);
    if (!m_EventItems.empty())
        m_LatestEventNewsId = m_EventItems.front()->newsId;
}

bool CNewsFeed::AddEventDataFromJSON(const json_spirit::mObject& object, const std::string& eventId,
                                     const std::string& eventType)
{
    auto item = std::make_shared<SNewsItem>();
    try
    {
        // If a read throws, the half-filled item is simply dropped, as it enters the list only at
        // the end.
        JSON_PropertyReader reader;
        reader.PropertyObject = &object;
        reader.Read(item->title, "Title");
        reader.Read(item->content, "Text");
        reader.Read(item->targetUrl, "URL");
        reader.Read(item->image, "Image");
        reader.Read(item->imageContent, "ImageContent");
        reader.Read(item->newsId, "NewsID");
    }
    catch (const std::exception&)
    {
        return false;
    }
    // Event news must name an image, whereas an item of the local feed is kept without one.
    if (item->image.empty())
    {
        SKY_LOG("No image specified for NewsFeed data");
        return false;
    }
    item->eventId = eventId;
    item->eventType = eventType;
    RequestImage(item, item->image);
    InsertItem(item, m_EventItems);
    return true;
}

bool CNewsFeed::IsWebImage(const std::string& image)
{
    return StartsWith(image, "https://") || StartsWith(image, "http://");
}

bool CNewsFeed::IsAllowedImage(const std::string& image)
{
    // Text without a web prefix names a game texture and goes into a file path, so it must be a
    // plain name.
    if (!IsWebImage(image))
        return CBaseFileIO::IsPlainName(image);
    if (!StartsWith(image, "https://") && !IsPlainHttpAllowed())
        return false;
    // The check is on the resolved URL, the one that is downloaded, because its last part becomes
    // a file name in the cache.
    return CBaseFileIO::IsPlainName(GetFileNameFromUrl(ResolveImageUrl(image)));
}

void CNewsFeed::RequestImage(const std::shared_ptr<SNewsItem>& item, const std::string& image)
{
    // The record joins the item before any check, so an item with an empty, refused or failed
    // image still has one.
    auto record = std::make_shared<SNewsImage>();
    record->url = image;
    item->images.push_back(record);
    if (image.empty())
        return;
    if (!IsAllowedImage(image))
    {
        SKY_LOG("News feed: refused the image '%s' of item %d: not a plain name or an allowed URL", image,
                item->newsId);
        return;
    }
    if (!IsWebImage(image))
    {
        if (!LoadImageFromAssets(*record))
            SKY_LOG("News feed: no picture '%s' among the game's textures for item %d", image, item->newsId);
        return;
    }
    // The resolved URL serves as cache key, download address and key of m_WaitingRequests, so all
    // three must use this same string.
    const std::string url = ResolveImageUrl(image);
    if (LoadCachedDownload(*record, url))
        return;
    StartImageDownload(url);
}

// A download of an earlier run, where the file client keeps it.
bool CNewsFeed::LoadCachedDownload(SNewsImage& record, const std::string& url)
{
    if (!m_pFileIO || !m_pTextureManager)
        return false;
    const std::string path = WMFileClient::GetDownloadPath(url);
    if (!m_pFileIO->FileExists(path, m_pFileIO->CachePolicy))
        return false;
    record.texture = RegisterDownload(path, GetFileNameFromUrl(url));
    record.spriteInfo = MakeImageSpriteInfo(record.texture);
    // False sends RequestImage on to a new download, also when the cached file exists but gave no
    // texture.
    return record.texture != nullptr;
}

// A texture registered under the image's name, else "Assets/Textures/<size>/<image>.png".
bool CNewsFeed::LoadImageFromAssets(SNewsImage& record)
{
    if (!m_pTextureManager)
        return false;
    record.texture = m_pTextureManager->TextureExists(record.url)
                         ? m_pTextureManager->GetTexture(record.url)
                         : m_pTextureManager->AddTexture(GameTextureFolder, record.url, TEXTURE_TYPE_PNG, false);
    record.spriteInfo = MakeImageSpriteInfo(record.texture);
    return record.texture != nullptr;
}

void CNewsFeed::StartImageDownload(const std::string& url)
{
    // Counts requests, not transfers, so a request that joins a running download is counted as
    // well.
    ++m_PendingDownloads;
    // A download of ours already runs: its answer serves this request too.
    if (++m_WaitingRequests[url] > 1)
        return;
    std::weak_ptr<CNewsFeed*> feed = m_pSelf;
    // The lambda holds its own copies of the handle and the URL, since it may run after this
    // method has returned.
    if (WMFileClient::Download(
            url,
            [feed, url](bool success, const std::string& folder, const std::string& file, const WMError* error)
            {
                if (const std::shared_ptr<CNewsFeed*> self = feed.lock())
                    (*self)->AnswerWaitingRequests(url, success, folder, file, error);
            },
            SHttpTimeoutOptions(), false, false))
        return;
    // The download could not be started. Removing the entry lets a later request for this URL try
    // again, and the direct call to ImageDownloadCallback takes the request off the count and logs
    // the error.
    m_WaitingRequests.erase(url);
    const WMError error(kWMErrorRequest, "Failed to send http request for news image file", "", "", -1);
    ImageDownloadCallback(false, "", "", &error);
}

// One answer for every request that waited for the download.
void CNewsFeed::AnswerWaitingRequests(const std::string& url, bool success, const std::string& folder,
                                      const std::string& file, const WMError* error)
{
    const auto waiting = m_WaitingRequests.find(url);
    if (waiting != m_WaitingRequests.end())
    {
        std::lock_guard lock(m_Lock);
        // Takes off all waiting requests but one, which ImageDownloadCallback subtracts itself.
        // With three requests for one URL, 2 go here and 1 there. The lock ends with this block
        // because the callback takes it again.
        m_PendingDownloads -= waiting->second - 1;
    }
    if (waiting != m_WaitingRequests.end())
        m_WaitingRequests.erase(waiting);
    ImageDownloadCallback(success, folder, file, error);
}

// A picture of the cache folder, under its file's name without the extension.
CTexture* CNewsFeed::RegisterDownload(const std::string& path, const std::string& file)
{
    // Only the last dot separates the extension: "a.b.png" is registered as "a.b" with the type
    // read from "png".
    const size_t dot = file.rfind('.');
    const std::string base = dot == std::string::npos ? file : file.substr(0, dot);
    eTextureType type = ParseTextureType(dot == std::string::npos ? std::string() : file.substr(dot + 1));
    // A missing or unknown extension is loaded as PNG.
    if (type == TEXTURE_TYPE_EMPTY)
        type = TEXTURE_TYPE_PNG;
    return m_pTextureManager->AddTexture(base, path, type, CTextureManager::GetDefaultTextureSize(),
                                         eFileLocation::Cache);
}

void CNewsFeed::InsertItem(const std::shared_ptr<SNewsItem>& item, tNewsItemList& list)
{
    std::lock_guard lock(m_Lock);
    list.push_back(item);
    // The stable sort leaves items with equal ids in the order they were inserted.
    std::stable_sort(list.begin(), list.end(), CompareItemsByIdDescending);
}

bool CNewsFeed::CompareItemsByIdDescending(const std::shared_ptr<SNewsItem>& a, const std::shared_ptr<SNewsItem>& b)
{
    // Has to stay a strict comparison: with >= two equal ids would each come before the other,
    // which std::stable_sort does not permit.
    return a->newsId > b->newsId;
}

void CNewsFeed::ImageDownloadCallback(bool success, const std::string& folder, const std::string& file,
                                      const WMError* error)
{
    std::lock_guard lock(m_Lock);
    // Lowered before any return, so failed downloads leave the count as well.
    --m_PendingDownloads;
    if (!success || error)
    {
        // An error object with code 0 and only empty texts tells nothing, so it is logged as if
        // there were none.
        if (!error || (error->code == 0 && error->type.empty() && error->reason.empty() && error->fix.empty()))
            SKY_LOG("File download failed for %s with no or invalid error (possible missing file upload)", file);
        else
            SKY_LOG("File download failed for %s with error.\nReason: %s\nType: %s\nFix: %s\nError Code: %i", file,
                    error->reason, error->type, error->fix, error->code);
        return;
    }
    // The name in the answer is checked again, as this one goes into the path below.
    if (!m_pTextureManager || !CBaseFileIO::IsPlainName(file))
        return;
    CTexture* texture = RegisterDownload(folder + "/" + file, file);
    // The answer carries a file name and no URL, so records are matched by the file name of their
    // resolved URL. A record that already has a texture keeps it.
    for (const std::shared_ptr<SNewsItem>& item : m_EventItems)
        for (const std::shared_ptr<SNewsImage>& record : item->images)
            if (!record->texture && GetFileNameFromUrl(ResolveImageUrl(record->url)) == file)
            {
                record->texture = texture;
                if (!record->spriteInfo)
                    record->spriteInfo = MakeImageSpriteInfo(texture);
            }
}

std::string CNewsFeed::ResolveImageUrl(const std::string& text)
{
    return WMCrossPromo::ResolveURL(text, CTextureManager::GetDefaultTextureSize());
}

std::string CNewsFeed::GetFileNameFromUrl(const std::string& text)
{
    return WMFileClientImpl::GetURLFileName(text);
}

std::unique_ptr<SSpriteInfo> CNewsFeed::MakeImageSpriteInfo(CTexture* texture)
{
    if (!texture)
        return nullptr;
    // Dividing points by the scale gives pixels: at a scale of 0.5, 100 points become 200 pixels.
    const float scale = CTextureManager::GetSpriteScale(texture->m_sizeClass);
    const auto pixels = [scale](float points) { return points / scale; };
    // The inset is cut from both sides, so the inner area starts at the inset and is two insets
    // smaller: a width of 100 with an inset of 2 leaves 96.
    auto info = std::make_unique<SSpriteInfo>(MakeSpriteInfo(
        static_cast<uint32_t>(std::lround(pixels(ImageWidth))), static_cast<uint32_t>(std::lround(pixels(ImageHeight))),
        pixels(ImageInset), pixels(ImageInset), pixels(ImageWidth - 2.0f * ImageInset),
        pixels(ImageHeight - 2.0f * ImageInset), scale, scale, 0, 0, 0, 0));
    info->texture = texture;
    return info;
}

tNewsItemList CNewsFeed::GetLocalItems() const
{
    // The caller gets a copy of the list made under the lock, but the items in it are shared with
    // the feed.
    std::lock_guard lock(m_Lock);
    return m_LocalItems;
}

tNewsItemList CNewsFeed::GetAllItems() const
{
    std::lock_guard lock(m_Lock);
    // Local items go in first, so on equal ids the stable sort places them before event items.
    tNewsItemList all = m_LocalItems;
    all.insert(all.end(), m_EventItems.begin(), m_EventItems.end());
    std::stable_sort(all.begin(), all.end(), CompareItemsByIdDescending);
    return all;
}

tNewsItemList CNewsFeed::GetNewEventItems() const
{
    std::lock_guard lock(m_Lock);
    tNewsItemList fresh;
    for (const std::shared_ptr<SNewsItem>& item : m_EventItems)
        if (item->newsId > m_LatestEventNewsId)
            fresh.push_back(item);
    return fresh;
}

size_t CNewsFeed::GetEventItemCount() const
{
    std::lock_guard lock(m_Lock);
    return m_EventItems.size();
}

std::shared_ptr<SNewsItem> CNewsFeed::FindLocalItem(int32_t newsId) const
{
    for (const std::shared_ptr<SNewsItem>& item : m_LocalItems)
        if (item->newsId == newsId)
            return item;
    return nullptr;
}

void CNewsFeed::AddListener(INewsReceivedEvent* listener)
{
    m_Listeners.push_back(listener);
}

void CNewsFeed::RemoveListener(INewsReceivedEvent* listener)
{
    // Removes every entry of the listener, as AddListener does not prevent a second one.
    std::erase(m_Listeners, listener);
}

// A listener may leave while it is told: a copy is walked, and one gone is skipped.
void CNewsFeed::NotifyListeners()
{
    // A listener added during the walk is not in this copy and first hears of the next
    // notification.
    const std::vector<INewsReceivedEvent*> listeners = m_Listeners;
    for (INewsReceivedEvent* listener : listeners)
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
            listener->NewsReceived();
}

void CNewsFeed::UnloadImages()
{
    std::lock_guard lock(m_Lock);
    // A loaded record is unloaded by its texture's name, which can differ from the URL, as
    // RegisterDownload drops the extension. A record without a texture falls back on its image
    // text.
    for (const tNewsItemList* list : {&m_LocalItems, &m_EventItems})
        for (const std::shared_ptr<SNewsItem>& item : *list)
            for (const std::shared_ptr<SNewsImage>& record : item->images)
                RenderSystem::UnloadTexture(record->texture ? record->texture->m_name : record->url);
}
