/*
 * Tracks the load state of a group of textures and fonts and holds their references. StartUsing
 * enters a name as Loading and takes its reference, TextureEvent moves the state on as the loader
 * reports, and StopUsingAll gives the references back. The maps are shared between threads, so
 * each access to them takes m_lock.
 */
#include "Graphics/AssetBag.h"

#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/Logger.h"

CAssetBag::CAssetBag(const IBasePointers& services, const std::string& name)
    : m_pTextureManager(services.m_pTextureManager), m_pTextureLoader(services.m_pTextureLoader),
      m_pFontManager(services.m_pFontManager), m_name(name)
{
    // Registration comes after all members are constructed, because TextureEvent may run on
    // another thread from here on.
    if (m_pTextureLoader)
        m_pTextureLoader->AddListener(this);
}

CAssetBag::~CAssetBag()
{
    StopUsingAll();
    if (m_pTextureLoader)
        m_pTextureLoader->RemoveListener(this);
}

void CAssetBag::StartUsing(eAssetType type, const std::string& name)
{
    const std::string fontTexture =
        type == Font && m_pFontManager ? m_pFontManager->GetFontTextureName(name) : std::string();
    // The entry exists before the load is asked for, so that the loader's answer finds it. The
    // texture and font managers are called without the bag's lock (see the lock order beside
    // CTextureLoader's locks).
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // Any existing entry ends the call, even a Failed or NotLoaded one, so asking again
        // neither adds a reference nor retries the load.
        if (!m_assets[type].try_emplace(name, Loading).second)
            return;
        if (type == Font)
            m_fontTextures[name] = fontTexture;
    }
    // Stays -1 when the needed manager is null, which is then handled like an unknown name: the
    // entry is taken out again.
    int32_t references = -1;
    if (type == Font && m_pFontManager)
        references = m_pFontManager->AddFontReference(name);
    else if (type == Texture && m_pTextureManager)
        references = m_pTextureManager->AddTextureReference(name);
    // A font's atlas may be loaded already; a texture's first reference asked for the load, a
    // later one finds it loaded or on its way.
    const bool loaded = references >= 0 && m_pTextureManager &&
                        (type == Font ? m_pTextureManager->IsTextureLoaded(fontTexture)
                                      : references >= 2 && m_pTextureManager->IsTextureLoaded(name));

    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto& names = m_assets[type];
    if (references < 0)
    {
        if (type == Font)
            SKY_LOG("Font not found? %s", name);
        else
            SKY_LOG("Texture not found? \"%s\"", name);
        names.erase(name);
        m_fontTextures.erase(name);
        return;
    }
    // The loader may have answered while the lock was free, so only a state still at Loading is
    // changed and a Failed stays. For example, a texture whose count comes back as 2 and is loaded
    // becomes Loaded here; with a count of 1 it waits for TextureEvent.
    if (loaded && names[name] == Loading)
        names[name] = Loaded;
}

void CAssetBag::StopUsingAll()
{
    decltype(m_assets) assets;
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // Swapping the entries out lets the references be released without the lock, and a second
        // call finds nothing to release twice.
        assets.swap(m_assets);
        m_fontTextures.clear();
    }
    for (const auto& [name, state] : assets[Texture])
        m_pTextureManager->RemoveTextureReference(name);
    for (const auto& [name, state] : assets[Font])
        m_pFontManager->RemoveFontReference(name);
}

bool CAssetBag::IsReady() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // An empty bag counts as ready.
    for (const auto& [type, names] : m_assets)
        for (const auto& [name, state] : names)
            if (state == Loading)
                return false;
    return true;
}

int32_t CAssetBag::GetState(eAssetType type, const std::string& name) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto names = m_assets.find(type);
    if (names == m_assets.end())
        return -1;
    auto found = names->second.find(name);
    return found == names->second.end() ? -1 : found->second;
}

void CAssetBag::TextureEvent(eTextureLoaderEvent event, CTexture* texture)
{
    if (!texture)
        return;
    eAssetState state;
    switch (event)
    {
    case TEXTURE_EVENT_LOADED:
    case TEXTURE_EVENT_ALREADY_LOADED:
        state = Loaded;
        break;
    case TEXTURE_EVENT_FAILED:
        state = Failed;
        break;
    case TEXTURE_EVENT_UNLOADED:
        state = NotLoaded;
        break;
    // Other events say nothing about the load state, so the entries keep theirs.
    default:
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto textures = m_assets.find(Texture);
    if (textures != m_assets.end())
    {
        auto found = textures->second.find(texture->m_name);
        if (found != textures->second.end())
            found->second = state;
    }
    // Fonts are matched by atlas name, so one event can change several: if two fonts share an
    // atlas, both become Loaded when it arrives.
    auto fonts = m_assets.find(Font);
    if (fonts != m_assets.end())
        for (auto& [name, fontState] : fonts->second)
            if (m_fontTextures[name] == texture->m_name)
                fontState = state;
}
