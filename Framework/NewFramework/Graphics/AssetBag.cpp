#include "Graphics/AssetBag.h"

#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/Logger.h"

CAssetBag::CAssetBag(const IBasePointers& services, const std::string& name)
    : m_pTextureManager(services.m_pTextureManager), m_pTextureLoader(services.m_pTextureLoader),
      m_pFontManager(services.m_pFontManager), m_name(name)
{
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
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto& names = m_assets[type];
    if (names.count(name))
        return;
    if (type == Font)
    {
        const std::string texture = m_pFontManager ? m_pFontManager->GetFontTextureName(name) : std::string();
        const int32_t references = m_pFontManager ? m_pFontManager->AddFontReference(name) : -1;
        if (references < 0)
        {
            SKY_LOG("Font not found? %s", name);
            return;
        }
        const bool loaded = m_pTextureManager && m_pTextureManager->IsTextureLoaded(texture);
        names[name] = loaded ? Loaded : Loading;
        m_fontTextures[name] = texture;
        return;
    }
    const int32_t references = m_pTextureManager ? m_pTextureManager->AddTextureReference(name) : -1;
    if (references < 0)
    {
        SKY_LOG("Texture not found? \"%s\"", name);
        return;
    }
    // The first reference asked for the load; a later one finds it loaded or on its way.
    names[name] = references >= 2 && m_pTextureManager->IsTextureLoaded(name) ? Loaded : Loading;
}

void CAssetBag::StopUsingAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (const auto& [name, state] : m_assets[Texture])
        m_pTextureManager->RemoveTextureReference(name);
    for (const auto& [name, state] : m_assets[Font])
        m_pFontManager->RemoveFontReference(name);
    m_assets.clear();
    m_fontTextures.clear();
}

bool CAssetBag::IsReady() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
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
    auto fonts = m_assets.find(Font);
    if (fonts != m_assets.end())
        for (auto& [name, fontState] : fonts->second)
            if (m_fontTextures[name] == texture->m_name)
                fontState = state;
}
