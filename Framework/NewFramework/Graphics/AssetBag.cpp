#include "Graphics/AssetBag.h"

#include "Utilities/Logger.h"

CAssetBag::CAssetBag(const IBasePointers& services, const std::string& name)
    : m_pTextureManager(services.m_pTextureManager), m_pTextureLoader(services.m_pTextureLoader),
      m_pFontManager(services.m_pFontManager), m_name(name)
{
}

CAssetBag::~CAssetBag() { StopUsingAll(); }

void CAssetBag::StartUsing(eAssetType type, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto& names = m_assets[type];
    if (names.count(name))
        return;
    // Without the texture and font services no asset can be registered.
    if (type == Font)
        SKY_LOG("Font not found? %s", name);
    else
        SKY_LOG("Texture not found? \"%s\"", name);
}

void CAssetBag::StopUsingAll()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_assets.clear();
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
