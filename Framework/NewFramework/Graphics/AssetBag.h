#pragma once

#include "BaseApplication/BasePointers.h"
#include "Graphics/Management/TextureLoader.h"

#include <mutex>
#include <string>
#include <unordered_map>

// The textures and fonts one screen uses. Each asset the bag names holds one reference on the
// texture or font, so its texture is loaded while the screen lives; the screen manager starts
// a screen only once nothing in its bag is still loading, and the screen's Uninit releases
// everything at once. The bag hears from the texture loader when its textures arrive.
class CAssetBag : public ITextureLoaderListener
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
    ~CAssetBag() override;
    CAssetBag(const CAssetBag&) = delete;
    CAssetBag& operator=(const CAssetBag&) = delete;

    // One reference per name and type, however often it is asked for. Main thread.
    void StartUsing(eAssetType type, const std::string& name);
    void StopUsingAll();
    // Nothing is loading; failed and unloaded assets do not hold a screen back.
    bool IsReady() const;
    // Render thread (the loader's listener lock held): follows the bag's textures and the
    // atlases of its fonts. Never creates an entry.
    void TextureEvent(eTextureLoaderEvent event, CTexture* texture) override;

    const std::string& GetName() const { return m_name; }
    // -1 when the bag does not hold the asset.
    int32_t GetState(eAssetType type, const std::string& name) const;

private:
    CTextureManager* m_pTextureManager;
    CTextureLoader* m_pTextureLoader;
    CFontManager* m_pFontManager;
    std::unordered_map<int32_t, std::unordered_map<std::string, eAssetState>> m_assets;
    // The atlas of each font entry, noted when the font is taken so that the render thread
    // never asks the font manager (which the main thread changes).
    std::unordered_map<std::string, std::string> m_fontTextures;
    std::string m_name;
    // The last lock of the texture system's order (written beside CTextureLoader's locks): held
    // only around the bag's own maps.
    mutable std::recursive_mutex m_lock;
};
