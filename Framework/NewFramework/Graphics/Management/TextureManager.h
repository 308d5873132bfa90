#pragma once

#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Render/TextureCommandTarget.h"
#include "IO/File/FilePolicy.h"
#include "Utilities/Images/PixelFormat.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class CBaseFileIO;
class CFilePolicy;
class CTextureLoader;
struct SCompoundSprite;

namespace ticpp
{
class Document;
class Element;
} // namespace ticpp

enum eTextureLoadMethod : int32_t
{
    TEXTURE_LOAD_ASYNC = 0, // decoded on the loader thread
    TEXTURE_LOAD_SYNC = 1,  // decoded at once on the calling thread
};

// "Low", "High", "Tablet", "Ultra": the folders of the size classes; "Null" for other values.
const char* TextureSizeToString(eTextureSize size);
// "png", "pvr", "jpg", "jpng", "empty"; "" for other values.
const char* TextureTypeToExtension(eTextureType type);
// The exact lower-case extension; anything else is png.
eTextureType ParseTextureType(const std::string& text);

// Hash maps keyed by std::string that also find by std::string_view, without building a key.
struct SStringHash
{
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};
template <typename Value>
using StringMap = std::unordered_map<std::string, Value, SStringHash, std::equal_to<>>;

// One registered texture.
struct STextureEntry
{
    eTextureSize sizeClass = TEXTURE_SIZE_NONE;
    bool loaded = false;
    std::unique_ptr<CTexture> texture;
    uint32_t lookupCount = 0;
};

// The registry of textures and of the sprites, animations and compound sprites cut from them.
// Sprite sheets are XML documents read from "Assets/Textures/SpriteInfo.xml" down; each sheet
// is looked for in the folder of the device's size class and then in the smaller ones.
// Records live until the process ends and never move, so pointers to them stay valid.
class CTextureManager : public ITextureCommandTarget
{
public:
    CTextureManager(CTextureLoader* loader, CBaseFileIO* fileIO);
    ~CTextureManager() override;
    CTextureManager(const CTextureManager&) = delete;
    CTextureManager& operator=(const CTextureManager&) = delete;

    // Unique among the managers a process makes, so a cache of its records outliving it can tell
    // a later manager at the same address from it.
    uint64_t GetSerial() const { return m_serial; }

    // Sprite-sheet documents. False (logged) when the document cannot be read or is malformed;
    // what was registered before a fault stays.
    bool LoadTextureXMLFile(const std::string& path, CFilePolicy& policy, bool lowMemory);
    bool LoadTextureXMLFile(const std::string& path, bool lowMemory);
    void ParseSpriteXmlDoc(std::string& basePath, ticpp::Document& document, bool lowMemory);
    void PrepareTextures(const std::string& basePath, ticpp::Element* element);
    void PrepareSpriteInfo(const std::string& basePath, ticpp::Element* element);
    // Take ownership; the registered record (an existing one of the same name, which the new
    // one overwrites in place) or null when the sheet is unknown.
    SSpriteInfo* AddSpriteInfoStruct(const std::string& textureName, const std::string& spriteName,
                                     std::unique_ptr<SSpriteInfo> info);
    SAnimationInfo* AddAnimationStruct(const std::string& textureName, const std::string& animationName,
                                       std::unique_ptr<SAnimationInfo> info);

    // Textures. Null when no image file is found (logged).
    CTexture* AddTexture(const std::string& basePath, const std::string& name, const std::string& fileName,
                         const eTextureType& type, bool premultiply, CFilePolicy& policy);
    CTexture* AddTexture(const std::string& basePath, const std::string& name, const eTextureType& type,
                         bool premultiply);
    // A picture of a storage location (a downloaded one) at a known size class, registered under
    // the name and queued for the render thread to load. A texture already under the name is
    // returned as it is and nothing is loaded.
    CTexture* AddTexture(const std::string& name, const std::string& path, eTextureType type,
                         eTextureSize size, eFileLocation location);
    // Registers a texture at an explicit path, or returns the one already under the name.
    CTexture* GetOrCreateTexture(const std::string& name, const std::string& path, eTextureType type,
                                 eTextureSize sizeClass, bool premultiply);
    CTexture* GetTexture(const std::string& name);
    bool TextureExists(std::string_view name);
    bool IsTextureLoaded(const std::string& name);
    // How far the loader has got with a registered texture; TEXTURE_STATE_NONE for any other name.
    eTextureLoadState GetTextureState(const std::string& name);
    // The same for many registered textures at once, by their objects, under the loader's lock
    // alone: for a screen that watches a long row of them every frame.
    void GetTextureStates(std::span<CTexture* const> textures, std::span<eTextureLoadState> states);
    int32_t GetTextureReferenceCount(const std::string& name);

    // Loads a registered texture: on the loader thread, or decoded at once with the upload at
    // the render thread's next pass. A loaded one is only reported as loaded.
    void LoadTexture(const std::string& name, eTextureLoadMethod method);
    // True when the texture is unloaded (or was not loaded); false, changing nothing, while its
    // load is queued or decoded but not yet handed over.
    bool UnloadTexture(const std::string& name) override;
    // Use counts of the asset bags: the first use queues a load command for the render thread,
    // the last release an unload. -1 for a texture that is not registered.
    int32_t AddTextureReference(const std::string& name);
    int32_t RemoveTextureReference(const std::string& name);
    // Queues a load of a texture that is used but not loaded.
    bool RequestLoadIfReferenced(const std::string& name);
    // Render thread, after its commands, with the texture lock held.
    void Process();

    // The render thread's texture commands.
    std::recursive_mutex& GetTextureLock() override { return m_textureLock; }
    void LoadTexture(const std::string& name) override { LoadTexture(name, TEXTURE_LOAD_ASYNC); }
    void CreateEmptyTexture(CTexture* texture) override;
    void UpdateTextureData(CTexture* texture) override;
    void ProcessFrame() override { Process(); }

    // Sprites: the record of a sheet's sprite. A missing sheet or sprite is logged and
    // answered with the "error" sheet's "texture_not_found" or "sprite_not_found" when that
    // sheet is registered, else null. The found path takes no lock and allocates nothing.
    SSpriteInfo* GetSpriteInfoPtr(std::string_view textureName, std::string_view spriteName);
    bool SpriteExists(std::string_view textureName, std::string_view spriteName) const;
    SAnimationInfo* GetAnimationInfoPtr(std::string_view textureName, std::string_view animationName) const;
    static float GetSpriteScale(eTextureSize size);
    static eTextureSize GetDefaultTextureSize();

    // Compound sprites from stage files, registered under file name + directory. keepOnFailure
    // registers even a definition whose file could not be read.
    SCompoundSprite* LoadCompound(const std::string& directory, const std::string& fileName,
                                  bool keepOnFailure);
    SCompoundSprite* GetCompoundPtr(const std::string& key, bool warn);
    // The registered definition: the new one, or the one already under the key.
    SCompoundSprite* AddCompoundStruct(const std::string& key, std::unique_ptr<SCompoundSprite> compound,
                                       bool warnDuplicate);

private:
    using SpriteTable = StringMap<std::unique_ptr<SSpriteInfo>>;

    // The rectangle, texture size and turns that cells and cell blocks share.
    struct SCellArea
    {
        float x, y, w, h;
        uint32_t textureWidth, textureHeight;
        int32_t flipX, flipY, rotate;
    };
    using AnimationTable = StringMap<std::unique_ptr<SAnimationInfo>>;

    STextureEntry* FindTextureEntry(std::string_view name);
    int32_t ChangeTextureReference(const std::string& name, bool add);
    // The first size class, from the device's down, whose folder holds basePath + folder +
    // "/" + name + "." + extension; 0 when none does.
    eTextureSize FindSizeClass(const std::string& basePath, const std::string& name, const char* extension,
                               const CFilePolicy& policy);
    // Reads and interprets a nested document; faults are logged and end only that document.
    void ParseNestedDocument(std::string& basePath, const std::string& path);
    bool ParseDocumentText(std::string& basePath, const std::string& path, const std::string& text,
                           bool lowMemory);
    void ApplyEntryFormat(CTexture* texture, const std::string& targetFormat, bool lowMemory);
    std::unique_ptr<SSpriteInfo> ReadCell(ticpp::Element* element, eTextureSize sizeClass);
    SCellArea ReadCellArea(const ticpp::Element& element) const;
    // The cell's "opaque" rows ("top bottom", sheet pixels) into the record; logged and left out
    // when they do not lie inside the cell.
    static void ReadOpaqueRows(const ticpp::Element& element, const SCellArea& area, float scale,
                               SSpriteInfo& record);
    // False (logged) for a rectangle without a size or reaching outside the area's texture.
    static bool IsInsideTexture(const SCellArea& area, float x, float y, float w, float h,
                                const std::string& name);
    std::unique_ptr<SAnimationInfo> ReadAnimation(ticpp::Element* element, CTexture* sheetTexture);
    void ReadAnimationFrame(ticpp::Element* element, CTexture* sheetTexture, SAnimationInfo& animation);
    void ReadCellBlock(ticpp::Element* element, CTexture* sheetTexture, SAnimationInfo& animation);
    SSpriteInfo* SubstituteError(std::string_view spriteName);

    CTextureLoader* m_loader;
    StringMap<std::unique_ptr<STextureEntry>> m_textures;
    StringMap<SpriteTable> m_sprites;
    StringMap<AnimationTable> m_animations;
    StringMap<std::unique_ptr<SCompoundSprite>> m_compounds;
    StringMap<STextureEntry*> m_loaded;
    int32_t m_defaultCellWidth = 0;
    int32_t m_defaultCellHeight = 0;
    CBaseFileIO* m_fileIO;
    uint64_t m_serial;
    // The first lock of the texture system's order (written beside CTextureLoader's locks).
    std::recursive_mutex m_textureLock;
    std::recursive_mutex m_compoundLock;
    // Documents and compounds being read, so that one that includes itself is refused.
    std::vector<std::string> m_openDocuments;
    std::vector<std::string> m_openCompounds;
};
