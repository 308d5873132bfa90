#pragma once

#include "Networking/WMAPI/WMFileClient.h"
#include "Utilities/JsonSpirit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBaseFileIO;
class CTextureManager;
class WMManager;

// A promotion of one of our other apps, ready for the menus: its picture is registered with the
// texture manager under textureName.
struct CrossPromotion
{
    int32_t appID = 0;
    std::string textureName;
    std::string link;
    std::vector<std::string> tags;
};

// The promotions of our other apps that this app may show. The index names, per source app,
// which apps are promoted from when; the newest three that have started are tried in turn, each
// with its per-app file of a store link and pictures. The pictures tagged for this platform and
// this app are downloaded at the device's texture size, falling back one size at a time to Low;
// the first picture that arrives ends the search (one promoted app per run). Downloads go
// through the file client; its callbacks hold this object weakly. Main thread.
class WMCrossPromo : public std::enable_shared_from_this<WMCrossPromo>
{
public:
    // The token of asset addresses that stands for the texture size's name in capitals.
    static constexpr const char* ResolutionToken = "{{RES}}";
    // Apps tried from one index at most.
    static constexpr size_t MaxQueuedApps = 3;

    // platformKey: "iphoneos", with "-hd" on tablets; the per-app links and the pictures' tags
    // are chosen by it.
    WMCrossPromo(WMManager* manager, CBaseFileIO* fileIO, CTextureManager* textureManager,
                 std::string platformKey);

    // Starts the index download; false (logged) when the file client refuses it.
    bool Download(const std::string& indexURL);
    // The first finished promotion whose tags hold the tag, or null.
    const CrossPromotion* FindPromoWithTag(const std::string& tag) const;

    // Downloads are in flight or pending.
    bool IsBusy() const { return m_bBusy; }
    // Nothing is left to download in this run; the game starts no new download.
    bool IsDone() const { return m_bDone; }
    const std::vector<CrossPromotion>& GetPromotions() const { return m_Promotions; }
    const std::string& GetPlatformKey() const { return m_PlatformKey; }
    // The address with every token replaced by the size's name in capitals ("NULL" for a size
    // that is none of the four).
    static std::string ResolveURL(const std::string& url, int32_t textureSize);

private:
    struct PendingAsset
    {
        int32_t id = 0;
        int32_t appID = 0;
        std::string url;
        std::string link;
        int32_t textureSize = 0;
        std::vector<std::string> tags;
    };

    void OnIndexDownloaded(bool success, const std::string& directory, const std::string& name,
                           const WMError* error);
    void ParsePromoDownload(const json_spirit::mObject& index);
    void DownloadNextApp();
    void OnAppPromoDownloaded(bool success, const std::string& directory, const std::string& name,
                              const WMError* error, int32_t appID);
    int32_t ParseAppPromoDownload(const json_spirit::mObject& promo, int32_t appID);
    void OnAssetDownloaded(bool success, const std::string& directory, const std::string& name,
                           const WMError* error, int32_t assetID);
    // Downloads the asset at its size, or at the next smaller one the file client accepts; false
    // when it accepts none.
    bool StartAssetDownload(PendingAsset& asset);
    void RegisterPromotion(const PendingAsset& asset, const std::string& directory, const std::string& name);
    void DropFirstApp();
    void UpdateBusy();
    json_spirit::mObject ReadDownloaded(const std::string& directory, const std::string& name) const;

    bool m_bBusy = false;
    bool m_bDone = false;
    WMManager* m_pManager;
    CBaseFileIO* m_pFileIO;
    CTextureManager* m_pTextureManager;
    int32_t m_Started = 0;
    int32_t m_Completed = 0;
    int32_t m_NextAssetID = 0;
    std::string m_PlatformKey;
    std::vector<uint32_t> m_AppQueue;
    std::vector<PendingAsset> m_PendingAssets;
    std::vector<CrossPromotion> m_Promotions;
};
