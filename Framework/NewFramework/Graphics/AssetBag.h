#pragma once

#include "BaseApplication/BasePointers.h"

#include <mutex>
#include <string>
#include <unordered_map>

// The textures and fonts one screen uses. The screen manager starts a screen only once its bag
// has nothing still loading; the screen's Uninit releases everything at once.
class CAssetBag
{
public:
    enum eAssetType : int32_t
    {
        Texture = 0,
        Font = 1
    };
    enum eAssetState : int32_t
    {
        NotLoaded = 0,
        Loading = 1,
        Loaded = 2,
        Failed = 3
    };

    CAssetBag(const IBasePointers& services, const std::string& name);
    ~CAssetBag();
    CAssetBag(const CAssetBag&) = delete;
    CAssetBag& operator=(const CAssetBag&) = delete;

    void StartUsing(eAssetType type, const std::string& name);
    void StopUsingAll();
    bool IsReady() const;

    const std::string& GetName() const { return m_name; }

private:
    CTextureManager* m_pTextureManager;
    CTextureLoader* m_pTextureLoader;
    CFontManager* m_pFontManager;
    std::unordered_map<int32_t, std::unordered_map<std::string, eAssetState>> m_assets;
    std::string m_name;
    mutable std::recursive_mutex m_lock;
};
