/*
 * Turns a map id into a sprite frame for its thumbnail: the id gives a texture name, the texture
 * manager supplies or registers that texture, and the finished frame is stored under the same name
 * for later calls to find.
 */
#include "Game/Screens/TrackSelect/TrackThumbnail.h"

#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/Assert.h"

#include <cmath>
#include <memory>

std::string TrackThumbnailName(const std::string& mapId)
{
    return TrackThumbnailPrefix + mapId + "_thumb";
}

SSpriteInfo* FindTrackThumbnail(CTextureManager& textures, const std::string& mapId, float width, float height)
{
    const std::string name = TrackThumbnailName(mapId);
    CTexture* texture = textures.GetTexture(name);
    if (!texture)
        texture = textures.AddTexture(TrackThumbnailFolder, name, TEXTURE_TYPE_JPG, false);
    if (!texture || width <= 0.0f || height <= 0.0f)
    {
        SKY_ASSERT(false, "No thumb texture?");
        return nullptr;
    }
    // The key holds no size, so the first successful call fixes the frame's size; a later call
    // with another width or height gets that same frame back.
    if (textures.SpriteExists(name, name))
        return textures.GetSpriteInfoPtr(name, name);
    // The thumbnail covers its whole texture, drawn at the list's thumbnail size.
    const float scale = CTextureManager::GetSpriteScale(texture->m_sizeClass);
    // At a scale of 0.5, a width of 100 gives a frame 200 pixels wide.
    const auto pixelsWide = static_cast<uint32_t>(std::lround(width / scale));
    const auto pixelsHigh = static_cast<uint32_t>(std::lround(height / scale));
    auto info = std::make_unique<SSpriteInfo>(MakeSpriteInfo(pixelsWide, pixelsHigh, 0.0f, 0.0f,
                                                             static_cast<float>(pixelsWide),
                                                             static_cast<float>(pixelsHigh), scale, scale, 0, 0, 0, 0));
    info->texture = texture;
    return textures.AddSpriteInfoStruct(name, name, std::move(info));
}
