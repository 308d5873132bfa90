/*
 * Finds one other app to promote by a chain of downloads: the index fills a queue of apps, each
 * app's file names its pictures, and a picture that arrives becomes a promotion. The app being
 * tried stays at the front of the queue until its file or all its pictures have failed, and then
 * the next one is asked for. Each callback ends by recomputing the busy flag from the download
 * counters and the pending pictures. The done flag is set when the queue runs out or the pictures
 * of a successful app are settled.
 */
#include "Networking/WMAPI/WMCrossPromo.h"

#include "Graphics/Management/TextureManager.h"
#include "IO/File/BaseFileIO.h"
#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"
#include "Utilities/UTCClock.h"

#include <algorithm>
#include <utility>

namespace
{
// A member the file must have: a missing or mistyped one throws JSON_PropertyException.
template <typename T> T RequiredMember(const json_spirit::mObject& object, const std::string& key)
{
    JSON_PropertyReader reader;
    reader.PropertyObject = &object;
    T value{};
    reader.Read(value, key);
    return value;
}

// Tags match as whole strings: \"iphoneos\" does not match a tag \"iphoneos-hd\".
bool HasTag(const std::vector<std::string>& tags, const std::string& tag)
{
    return std::find(tags.begin(), tags.end(), tag) != tags.end();
}

// Without a session the environment is -1, which lies outside the host table, so the base is
// empty.
std::string StaticBaseURL(const WMManager& manager)
{
    const WMSession* session = manager.GetSession();
    return WMEndpoints::GetStaticBaseURL(session ? session->GetEnvironment() : -1);
}
} // namespace

WMCrossPromo::WMCrossPromo(WMManager* manager, CBaseFileIO* fileIO, CTextureManager* textureManager,
                           std::string platformKey)
    : m_pManager(manager), m_pFileIO(fileIO), m_pTextureManager(textureManager),
      m_PlatformKey(std::move(platformKey))
{
}

std::string WMCrossPromo::ResolveURL(const std::string& url, int32_t textureSize)
{
    const std::string name =
        StringHelper::ToUpper(TextureSizeToString(static_cast<eTextureSize>(textureSize)));
    return StringHelper::ReplaceAll(url, ResolutionToken, name);
}

bool WMCrossPromo::Download(const std::string& indexURL)
{
    // The object must be owned by a shared_ptr, or this weak pointer is empty and the callbacks do
    // nothing. Holding it weakly also lets the object be destroyed while a download is under way.
    std::weak_ptr<WMCrossPromo> weak = weak_from_this();
    m_bBusy = WMFileClient::Download(
        indexURL,
        [weak](bool success, const std::string& directory, const std::string& name, const WMError* error)
        {
            if (auto self = weak.lock())
                self->OnIndexDownloaded(success, directory, name, error);
        },
        SHttpTimeoutOptions(), false, false);
    if (!m_bBusy)
        SKY_LOG("Failed to start download for cross promotion file");
    return m_bBusy;
}

// The pointer refers into the promotions vector, so registering another promotion may invalidate
// it.
const CrossPromotion* WMCrossPromo::FindPromoWithTag(const std::string& tag) const
{
    for (const CrossPromotion& promotion : m_Promotions)
        if (HasTag(promotion.tags, tag))
            return &promotion;
    return nullptr;
}

void WMCrossPromo::OnIndexDownloaded(bool success, const std::string& directory, const std::string& name,
                                     const WMError* error)
{
    // The counters cover the per-app files only; while the index itself is loading, the busy flag
    // set by Download stands alone.
    m_Started = 0;
    m_Completed = 0;
    if (error || !success)
    {
        // Not done: the next settings event tries again.
        UpdateBusy();
        return;
    }
    ParsePromoDownload(ReadDownloaded(directory, name));
    UpdateBusy();
}

// Looks up this app's own ID under \"promotions\" and queues the apps listed there. A missing or
// malformed member is logged and ends the reading, but apps queued before it are still tried; with
// none queued, the run is done.
void WMCrossPromo::ParsePromoDownload(const json_spirit::mObject& index)
{
    const int32_t own = m_pManager->GetAppID();
    const auto now = static_cast<uint64_t>(GetUTCTimeMS());
    try
    {
        const auto promotions = RequiredMember<json_spirit::mObject>(index, "promotions");
        // Only queued apps count toward the limit. With started apps 10, 11, 12, 13 and then 14
        // that has not started, the queue becomes 13, 12, 11.
        const auto entries = RequiredMember<json_spirit::mArray>(promotions, std::to_string(own));
        // Newest first: the index lists each app's promotions oldest first.
        for (auto entry = entries.rbegin(); entry != entries.rend() && m_AppQueue.size() < MaxQueuedApps;
             ++entry)
        {
            if (entry->type() != json_spirit::obj_type)
                throw JSON_PropertyException(std::to_string(own), "holds an entry that is not an object");
            const json_spirit::mObject& promotion = entry->get_obj();
            if (now < RequiredMember<uint64_t>(promotion, "startTime"))
                continue;
            const auto appID = RequiredMember<int32_t>(promotion, "appid");
            if (appID != own)
                m_AppQueue.push_back(static_cast<uint32_t>(appID));
        }
    }
    catch (const JSON_PropertyException& exception)
    {
        SKY_LOG("%s", std::string(exception.what()));
    }
    DownloadNextApp();
}

// Requests the file of the front app and returns once one request is accepted, so one app is tried
// at a time. The loop goes on only past requests that are refused at once.
void WMCrossPromo::DownloadNextApp()
{
    while (!m_AppQueue.empty())
    {
        const uint32_t appID = m_AppQueue.front();
        const std::string url =
            StaticBaseURL(*m_pManager) + StringHelper::Format("/appdocs/%d/appdocs/cross_promotion", appID);
        // Counted before the request; a refusal raises the completed count as well, so the two
        // stay balanced and the busy flag can fall.
        ++m_Started;
        std::weak_ptr<WMCrossPromo> weak = weak_from_this();
        if (WMFileClient::Download(
                url,
                [weak, appID](bool success, const std::string& directory, const std::string& name,
                              const WMError* error)
                {
                    if (auto self = weak.lock())
                        self->OnAppPromoDownloaded(success, directory, name, error,
                                                   static_cast<int32_t>(appID));
                },
                SHttpTimeoutOptions(), false, false))
            return;
        // A file that cannot be asked for counts as one that did not come.
        SKY_LOG("Cross promotion: the file of app %d could not be requested; the next app is tried", appID);
        ++m_Completed;
        DropFirstApp();
    }
    // The queue is empty here, so with no picture pending either, nothing can still bring a
    // promotion.
    if (m_PendingAssets.empty())
        m_bDone = true;
}

void WMCrossPromo::OnAppPromoDownloaded(bool success, const std::string& directory, const std::string& name,
                                        const WMError* error, int32_t appID)
{
    ++m_Completed;
    // Zero pictures started means the app has failed, and the next is tried. Otherwise it stays at
    // the front of the queue and OnAssetDownloaded decides what follows.
    if (error || !success || ParseAppPromoDownload(ReadDownloaded(directory, name), appID) == 0)
    {
        DropFirstApp();
        DownloadNextApp();
    }
    UpdateBusy();
}

// Returns how many picture downloads were started. An exception in a later asset does not cancel
// the earlier ones: they stay pending and are counted.
int32_t WMCrossPromo::ParseAppPromoDownload(const json_spirit::mObject& promo, int32_t appID)
{
    int32_t count = 0;
    try
    {
        const auto links = RequiredMember<json_spirit::mObject>(promo, "links");
        std::string link;
        if (!GetValueFromObject(&links, link, m_PlatformKey))
            GetValueFromObject(&links, link, std::string("default"));
        // A promotion without a link leads nowhere, so the app is given up before any picture is
        // requested.
        if (link.empty())
            return 0;
        const int32_t size = CTextureManager::GetDefaultTextureSize();
        const std::string appTag = StringHelper::Format("appid-%d", m_pManager->GetAppID());
        for (const json_spirit::mValue& value : RequiredMember<json_spirit::mArray>(promo, "assets"))
        {
            if (value.type() != json_spirit::obj_type)
                throw JSON_PropertyException("assets", "holds an entry that is not an object");
            const json_spirit::mObject& asset = value.get_obj();
            PendingAsset pending;
            pending.tags = RequiredMember<std::vector<std::string>>(asset, "tags");
            // Both tags are needed. For platform \"iphoneos-hd\" and own app 7, a picture must
            // carry \"iphoneos-hd\" and \"appid-7\"; either one alone is not enough.
            if (!HasTag(pending.tags, m_PlatformKey) || !HasTag(pending.tags, appTag))
                continue;
            pending.url = RequiredMember<std::string>(asset, "url");
            pending.id = m_NextAssetID++;
            pending.appID = appID;
            pending.link = link;
            pending.textureSize = size;
            // Pictures refused at every size are neither stored nor counted, so they cannot hold
            // up the end of the run.
            if (!StartAssetDownload(pending))
                continue;
            m_PendingAssets.push_back(std::move(pending));
            ++count;
        }
    }
    catch (const JSON_PropertyException& exception)
    {
        SKY_LOG("%s", std::string(exception.what()));
    }
    return count;
}

bool WMCrossPromo::StartAssetDownload(PendingAsset& asset)
{
    // The callback keeps the ID instead of a pointer, because the asset is moved into the pending
    // vector afterwards and may move again as that grows or shrinks.
    const int32_t assetID = asset.id;
    std::weak_ptr<WMCrossPromo> weak = weak_from_this();
    auto callback = [weak, assetID](bool success, const std::string& directory, const std::string& name,
                                    const WMError* error)
    {
        if (auto self = weak.lock())
            self->OnAssetDownloaded(success, directory, name, error, assetID);
    };
    // The loop changes the asset's own size, so on success it holds the size really requested,
    // which RegisterPromotion later passes on. Starting two steps above Low, at most three
    // addresses are tried.
    for (; asset.textureSize >= TEXTURE_SIZE_LOW; --asset.textureSize)
        if (WMFileClient::Download(ResolveURL(asset.url, asset.textureSize), callback, SHttpTimeoutOptions(),
                                   false, false))
            return true;
    SKY_LOG("Cross promotion: the picture '%s' of app %d could not be requested at any size", asset.url,
            asset.appID);
    return false;
}

// Handles a picture that arrived or failed after its request was accepted. A failure steps one
// size down and asks again; once Low has failed, the picture is dropped.
void WMCrossPromo::OnAssetDownloaded(bool success, const std::string& directory, const std::string& name,
                                     const WMError* error, int32_t assetID)
{
    auto asset = std::find_if(m_PendingAssets.begin(), m_PendingAssets.end(),
                              [assetID](const PendingAsset& pending) { return pending.id == assetID; });
    if (asset != m_PendingAssets.end())
    {
        if (!error && success)
        {
            // Must come before the erase, which would invalidate the asset passed here.
            RegisterPromotion(*asset, directory, name);
            // One promoted app per run: the apps after this one are not tried.
            m_AppQueue.clear();
            m_PendingAssets.erase(asset);
        }
        else if (asset->textureSize <= TEXTURE_SIZE_LOW)
            m_PendingAssets.erase(asset);
        else
        {
            --asset->textureSize;
            if (!StartAssetDownload(*asset))
                m_PendingAssets.erase(asset);
        }
    }
    // Nothing is decided while other pictures of the app are pending, so several of them can
    // become promotions.
    if (m_PendingAssets.empty())
    {
        // No picture of this app was registered, so the next app gets its turn. Without a texture
        // manager the queue is already cleared, and DownloadNextApp then just marks the run as
        // done.
        if (m_Promotions.empty())
        {
            DropFirstApp();
            DownloadNextApp();
        }
        else
            m_bDone = true;
    }
    UpdateBusy();
}

void WMCrossPromo::RegisterPromotion(const PendingAsset& asset, const std::string& directory,
                                     const std::string& name)
{
    if (!m_pTextureManager)
    {
        SKY_LOG("Cross promotion: no texture manager for the picture '%s'; app %d is not promoted", name,
                asset.appID);
        return;
    }
    // Splits at the last dot: \"promo.v2.png\" gives the texture name \"promo.v2\" and the
    // extension \"png\"; a name without a dot is used whole.
    const size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    // Pictures are images: a name that would ask for an empty texture is read as png.
    eTextureType type = ParseTextureType(extension);
    if (type == TEXTURE_TYPE_EMPTY)
        type = TEXTURE_TYPE_PNG;
    m_pTextureManager->AddTexture(base, directory + "/" + name, type,
                                  static_cast<eTextureSize>(asset.textureSize), eFileLocation::Cache);
    m_Promotions.push_back({asset.appID, base, asset.link, asset.tags});
    SKY_LOG("Cross promotion: app %d with the picture '%s' at %s", asset.appID, base,
            std::string(TextureSizeToString(static_cast<eTextureSize>(asset.textureSize))));
}

void WMCrossPromo::DropFirstApp()
{
    if (!m_AppQueue.empty())
        m_AppQueue.erase(m_AppQueue.begin());
}

void WMCrossPromo::UpdateBusy()
{
    // Two files started and one completed is busy; two of two is still busy while a picture is
    // pending.
    m_bBusy = m_Completed < m_Started || !m_PendingAssets.empty();
}

json_spirit::mObject WMCrossPromo::ReadDownloaded(const std::string& directory, const std::string& name) const
{
    // The empty object lacks the required members, so the parsers treat it like a file with
    // nothing to promote.
    if (!m_pFileIO)
        return {};
    CJSONWrapper json(m_pFileIO);
    return json.ReadObject(directory + "/" + name, m_pFileIO->CachePolicy);
}
