#pragma once

#include <string>

class CTextureManager;
struct SSpriteInfo;

inline constexpr const char* TrackThumbnailFolder = "Assets/Textures/";
inline constexpr const char* TrackThumbnailPrefix = "track_thumbs/";

// The texture name of a map's thumbnail: "track_thumbs/<map>_thumb".
std::string TrackThumbnailName(const std::string& mapId);
// A frame showing the whole of a map's thumbnail at the given size in points, its jpg registered
// from "Assets/Textures/" the first time. Null (asserted) when it cannot be registered or the size
// is empty.
SSpriteInfo* FindTrackThumbnail(CTextureManager& textures, const std::string& mapId, float width, float height);
