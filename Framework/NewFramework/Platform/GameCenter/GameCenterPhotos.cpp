// The game service's player photos: square PNG files per screen quality in the cache folder,
// fetched in batches and kept for a month, shown as sprites by the social screens.
#include "Platform/GameCenter/GameCenterManager.h"

#include "BaseApplication/App.h"
#include "Graphics/Management/ImageFormats/PNGLoader.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/PngWriter.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>

namespace
{
// A friend's photo file larger than this, or wider or taller than the side limit, is not read.
constexpr uint64_t MaxPhotoFileBytes = 4u << 20;
// Checked after decoding, while MaxPhotoFileBytes is enforced by the read itself.
constexpr int32_t MaxPhotoSide = 4096;
constexpr int64_t PhotoSecondsPerDay = 86400;

uint32_t StoredPhotoSide(eQualityClass quality)
{
    switch (quality)
    {
    case QUALITY_LOW:
        return 32;
    case QUALITY_HIGH:
    case QUALITY_TABLET:
        return 64;
    case QUALITY_ULTRA:
        return 128;
    }
    // A quality class not listed above stores no photos. DownloadPlayerPhoto, WritePhoto and
    // CreateAvatarSprite all stop on 0, which also keeps the sprite's scale from being divided by
    // it.
    return 0;
}

eQualityClass CurrentQuality()
{
    return CScreenInfo::GetInstance()->qualityClass;
}

// A square in a colour of the id's hash, for a player without a photo.
std::vector<uint8_t> HashColourSquare(const std::string& playerId, uint32_t side)
{
    // The three low bytes of the hash become red, green and blue, so an id keeps its colour at
    // every side: low bytes 0x123456 give red 0x12, green 0x34, blue 0x56.
    const uint64_t hash = StringHelper::HashDJB2(playerId);
    std::vector<uint8_t> rgba(static_cast<size_t>(side) * side * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        rgba[i] = static_cast<uint8_t>(hash >> 16);
        rgba[i + 1] = static_cast<uint8_t>(hash >> 8);
        rgba[i + 2] = static_cast<uint8_t>(hash);
        rgba[i + 3] = 255;
    }
    return rgba;
}

// Grey, grey and alpha, RGB or RGBA pixels as RGBA.
std::vector<uint8_t> ExpandedToRgba(const uint8_t* pixels, size_t count, uint32_t bytesPerPixel)
{
    std::vector<uint8_t> rgba(count * 4);
    for (size_t i = 0; i < count; ++i)
    {
        const uint8_t* in = pixels + i * bytesPerPixel;
        // One or two bytes per pixel mean grey, which is repeated into all three colours. With two
        // bytes the second is alpha: 200, 128 becomes 200, 200, 200, 128. Pixels without alpha
        // come out opaque.
        const bool colour = bytesPerPixel >= 3;
        rgba[i * 4] = in[0];
        rgba[i * 4 + 1] = colour ? in[1] : in[0];
        rgba[i * 4 + 2] = colour ? in[2] : in[0];
        rgba[i * 4 + 3] = bytesPerPixel == 2 ? in[1] : bytesPerPixel == 4 ? in[3] : 255;
    }
    return rgba;
}

// Box filter: each stored pixel is the mean of the source pixels its square covers.
std::vector<uint8_t> BoxScaled(const uint8_t* rgba, int32_t width, int32_t height, uint32_t side)
{
    std::vector<uint8_t> out(static_cast<size_t>(side) * side * 4);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
        {
            // The covered range is x0 up to but not including x1. Shrinking 100 columns to 64,
            // stored column 1 averages source columns 1 and 2 (100/64 = 1, 200/64 = 3). Enlarging
            // 16 to 64, column 5 would get an empty range (80/64 = 1, 96/64 = 1), so the max
            // widens it to one source pixel. The same holds for rows.
            const int32_t x0 = static_cast<int32_t>(x * width / side);
            const int32_t x1 = std::max(x0 + 1, static_cast<int32_t>((x + 1) * width / side));
            const int32_t y0 = static_cast<int32_t>(y * height / side);
            const int32_t y1 = std::max(y0 + 1, static_cast<int32_t>((y + 1) * height / side));
            uint64_t sum[4] = {};
            for (int32_t sy = y0; sy < y1; ++sy)
                for (int32_t sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += rgba[(static_cast<size_t>(sy) * width + sx) * 4 + c];
            // At least 1, because both ranges hold one pixel or more, so the division below is
            // defined.
            const uint64_t count = static_cast<uint64_t>(x1 - x0) * (y1 - y0);
            for (int c = 0; c < 4; ++c)
                out[(static_cast<size_t>(y) * side + x) * 4 + c] = static_cast<uint8_t>(sum[c] / count);
        }
    return out;
}

// The friend's PNG scaled to the side; nothing when it is missing, too large or not a PNG.
std::optional<std::vector<uint8_t>> FriendPhoto(CBaseFileIO& fileIO, const CFilePolicy& folder,
                                                const std::string& file, uint32_t side)
{
    std::string bytes;
    if (file.empty() || fileIO.ReadWholeFile(file, folder, bytes, MaxPhotoFileBytes).status != FILEIO_SUCCESS)
        return std::nullopt;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t bytesPerPixel = 0;
    uint8_t* rgba = load_png_memory(reinterpret_cast<const uint8_t*>(bytes.data()),
                                    static_cast<uint32_t>(bytes.size()), &width, &height, &bytesPerPixel);
    std::optional<std::vector<uint8_t>> scaled;
    // In spite of its name the decoded buffer has bytesPerPixel channels, so it is expanded before
    // scaling. The expanded vector is a temporary that lives until the whole expression ends,
    // which is long enough for BoxScaled to read it.
    if (rgba && bytesPerPixel >= 1 && bytesPerPixel <= 4 && width > 0 && height > 0 && width <= MaxPhotoSide &&
        height <= MaxPhotoSide)
        scaled = BoxScaled(ExpandedToRgba(rgba, static_cast<size_t>(width) * height, bytesPerPixel).data(), width,
                           height, side);
    else
        SKY_LOG("The photo %s is not a PNG of at most %d pixels a side; a coloured square stands in", file,
                MaxPhotoSide);
    // Reached whether or not the picture was accepted; free takes the null of a failed decode.
    std::free(rgba);
    return scaled;
}
} // namespace

std::string CGameCenterManager::PhotoTextureName(const std::string& playerId)
{
    // The name is the decimal hash, so it holds digits alone whatever characters the id contains.
    // The file and the texture share it.
    return StringHelper::Format("%lu", static_cast<unsigned long>(StringHelper::HashDJB2(playerId)));
}

std::string CGameCenterManager::PhotoFolder()
{
    // The stored side depends on the quality class, so each class has its own folder and a change
    // of class looks for the photos afresh.
    return std::string(QualityClassNames[CurrentQuality()]) + "/";
}

// Takes the oldest ids off the queue and resolves them on a later frame: a queue of 12 is emptied
// by three calls, of 5, 5 and 2. The busy flag is set here but not tested, so a caller that wants
// one batch at a time asks IsDownloadingAvatars first.
void CGameCenterManager::DownloadFriendAvatars()
{
    if (m_PhotoQueue.empty())
        return;
    std::vector<std::string> batch;
    while (batch.size() < PhotoBatchSize && !m_PhotoQueue.empty())
    {
        batch.push_back(m_PhotoQueue.front());
        m_PhotoQueue.pop_front();
    }
    m_bPhotosDownloading = true;
    // The batch is captured by copy because the local vector is gone when the step runs.
    Later([this, batch] { ResolvePhotoBatch(batch); });
}

// Ids that are neither the local player nor a loaded friend are logged and dropped; they do not
// return to the queue.
void CGameCenterManager::ResolvePhotoBatch(const std::vector<std::string>& batch)
{
    for (const std::string& id : batch)
        if (id == m_LocalPlayer.playerId || m_Friends.contains(id))
            DownloadPlayerPhoto(id);
        else
            SKY_LOG("Error loading players for identifiers: (%d) %s : %s.", 17, std::string("No such player"), id);
    // Cleared once the batch is looked up, though the files are written on later frames still.
    // m_PhotosInFlight covers that gap.
    m_bPhotosDownloading = false;
}

// Also returns false without file access, for a quality class without photos and for a photo
// already on its way.
bool CGameCenterManager::DownloadPlayerPhoto(const std::string& playerId)
{
    CBaseFileIO* fileIO = m_pApp ? m_pApp->m_pFileIO : nullptr;
    if (!fileIO || StoredPhotoSide(CurrentQuality()) == 0)
        return false;
    const std::string folder = fileIO->GetFullPath(eFileLocation::Cache, PhotoFolder());
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const std::string file = folder + PhotoTextureName(playerId) + ".png";
    struct stat attributes = {};
    if (stat(file.c_str(), &attributes) == 0)
    {
        // Both times are cut to whole days before subtracting, so day boundaries are counted, not
        // spans of 24 hours. A file written late on day 100 is due again as soon as day 130
        // starts. A file dated in the future gives a negative number and counts as fresh.
        const int64_t days = CCore::GetCalendarTime() / PhotoSecondsPerDay - attributes.st_mtime / PhotoSecondsPerDay;
        if (days < PhotoFreshDays)
            return false;
    }
    // A photo on its way is not asked for again.
    if (!m_PhotosInFlight.insert(playerId).second)
        return false;
    Later([this, playerId] { WritePhoto(playerId); });
    return true;
}

void CGameCenterManager::WritePhoto(const std::string& playerId)
{
    // Done before any early return, so a photo that could not be made can be asked for again.
    m_PhotosInFlight.erase(playerId);
    CBaseFileIO* fileIO = m_pApp ? m_pApp->m_pFileIO : nullptr;
    // The quality is read again on this frame; the side here and the folder below both follow the
    // current class, not the one at the time of the request.
    const uint32_t side = StoredPhotoSide(CurrentQuality());
    if (!fileIO || side == 0)
        return;
    std::optional<std::vector<uint8_t>> rgba;
    if (m_pService)
        for (const CLocalSocialService::SFriend& record : m_pService->GetFriends())
            if (record.id == playerId && !record.photo.empty())
                rgba = FriendPhoto(*fileIO, m_pService->GetFolder(), record.photo, side);
    // Used for a player with no friend record, a friend without a photo and a friend whose picture
    // was refused.
    if (!rgba)
        rgba = HashColourSquare(playerId, side);
    std::vector<uint8_t> png;
    if (!EncodePNG(side, side, rgba->data(), 4, png))
        return;
    // Through a temporary name: a sprite never reads half a photo.
    const std::string name = PhotoFolder() + PhotoTextureName(playerId) + ".png";
    const SFileIOResult written =
        fileIO->WriteWholeFile(name, fileIO->CachePolicy, png.data(), png.size(), IFile::WRITE_NO_SYNC);
    if (written.status == FILEIO_SUCCESS)
        SKY_LOG("The game service fetched the photo of %s", playerId);
    else
        SKY_LOG("The photo of %s was not written: %s", playerId, written.message);
}

// Gives null until the photo's file exists and does not start a download itself. The sprite is
// created with new and handed to the caller.
CSprite* CGameCenterManager::CreateAvatarSprite(const std::string& playerId, uint32_t size, CBaseFileIO* fileIO,
                                                CTextureManager* textures)
{
    const std::string texture = PhotoTextureName(playerId);
    const std::string file = PhotoFolder() + texture + ".png";
    const uint32_t side = StoredPhotoSide(CurrentQuality());
    if (!fileIO || !textures || side == 0 || !fileIO->FileExists(file, fileIO->CachePolicy))
        return nullptr;
    // The texture is registered once under the hash name and found again by later calls.
    CTexture* registered = textures->GetTexture(texture);
    if (!registered)
        registered = textures->AddTexture("", texture, texture, TEXTURE_TYPE_PNG, false, fileIO->CachePolicy);
    if (!registered)
        return nullptr;
    SSpriteInfo* info = textures->SpriteExists(texture, texture) ? textures->GetSpriteInfoPtr(texture, texture) : nullptr;
    if (!info)
    {
        // Scales the stored square to the wanted size: 96 over a stored 64 gives 1.5, over 128 it
        // gives 0.75.
        const float scale = static_cast<float>(size) / static_cast<float>(side);
        auto record = std::make_unique<SSpriteInfo>(MakeSpriteInfo(side, side, 0.0f, 0.0f, static_cast<float>(side),
                                                                   static_cast<float>(side), scale, scale, 0, 0, 0, 0));
        // Set before the record is moved away; from then on the pointer that AddSpriteInfoStruct
        // returns is the one to use.
        record->texture = registered;
        info = textures->AddSpriteInfoStruct(texture, texture, std::move(record));
    }
    return info ? new CSprite(info, false, 0.0f, 0.0f) : nullptr;
}

void CGameCenterManager::RegisterAvatarTexture(const std::string& textureName)
{
    m_AvatarTextureUses.Register(textureName);
}

int32_t CGameCenterManager::GetAvatarTextureUses(const std::string& textureName) const
{
    return m_AvatarTextureUses.GetUses(textureName);
}
