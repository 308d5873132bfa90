/*
 * Keeps a registry of textures and of the sprites, animations and compound sprites that belong to
 * them, filled from XML sheets and queried by name. ParseSpriteXmlDoc walks a document, recurses
 * through ParseNestedDocument into the sheets it names, and passes elements to PrepareTextures and
 * PrepareSpriteInfo. A texture has to be registered before its sprites, because GetOrCreateTexture
 * makes the per-sheet maps that AddSpriteInfoStruct and AddAnimationStruct fill. Reading a sheet
 * loads no pixels: reference counts send load and unload requests to RenderSystem, while
 * LoadTexture and UnloadTexture drive the loader. The texture map is guarded by m_textureLock and
 * the compound map by m_compoundLock; sprite and animation lookups take no lock.
 */
#include "Graphics/Management/TextureManager.h"

#include "Graphics/Management/StageData.h"
#include "Graphics/Management/StageLoader.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Render/RenderSystem.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/BlockPool.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/XML/Ticpp.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>

namespace
{
constexpr const char* DefaultBasePath = "Assets/Textures/";
constexpr const char* ErrorSheet = "error";
// Deeper nesting than any real sheet tree; also stops include chains that a cycle check
// cannot see (the same file reached under different names).
constexpr size_t MaxNestingDepth = 16;
// Cell blocks cut at most this many frames.
constexpr int64_t MaxBlockFrames = 4096;

// The atomic increment gives concurrent constructors different numbers. The first one is 1, so 0
// is not handed out.
uint64_t NextTextureManagerSerial()
{
    static std::atomic<uint64_t> last{0};
    return ++last;
}

// An entry without the attribute counts as required. With it, just the exact texts "yes" and
// "true" do; "True" or "1" make the entry optional.
bool IsRequired(const ticpp::Element& entry)
{
    if (!entry.HasAttribute("required"))
        return true;
    const std::string value = entry.GetAttribute("required");
    return value == "yes" || value == "true";
}

// An empty file counts as a failure. The opened flag lets the caller tell a file that could not be
// opened from one that opened but gave no usable text.
bool ReadWholeText(CBaseFileIO* fileIO, const std::string& path, const CFilePolicy& policy, std::string& text,
                   bool& opened)
{
    std::unique_ptr<IFile> file(fileIO->OpenFile(path, policy, FILE_READ));
    opened = file != nullptr;
    if (!file)
        return false;
    const bool read = file->ReadStringWithResult(text).status == FILEIO_SUCCESS;
    file->Close(IFile::WRITE_NO_SYNC);
    return read && !text.empty();
}

// Mirrors and quarter turns of a cell. A flip rebuilds the record from a copy, which drops
// its anchor offset.
void ApplyCellTransforms(SSpriteInfo& record, int32_t flipX, int32_t flipY, int32_t rotate)
{
    if (flipX > 0)
    {
        record = CopySpriteInfo(record);
        FlipSpriteInfoY(&record);
    }
    if (flipY > 0)
    {
        record = CopySpriteInfo(record);
        FlipSpriteInfoX(&record);
    }
    // Full turns drop out: 5 becomes 1 quarter turn. The turn comes after the flips, and since a
    // flip and a quarter turn do not commute, swapping these steps would change cells that use
    // both.
    if (rotate > 0)
        RotateSpriteInfo(&record, rotate % 4);
}
} // namespace

// These names are also the folder names below the base path, so changing one changes where files
// are looked for. Callers that build paths rule out TEXTURE_SIZE_NONE first and so never ask for a
// "Null" folder.
const char* TextureSizeToString(eTextureSize size)
{
    switch (size)
    {
    case TEXTURE_SIZE_LOW:
        return "Low";
    case TEXTURE_SIZE_HIGH:
        return "High";
    case TEXTURE_SIZE_TABLET:
        return "Tablet";
    case TEXTURE_SIZE_ULTRA:
        return "Ultra";
    default:
        return "Null";
    }
}

const char* TextureTypeToExtension(eTextureType type)
{
    // Indexed by the enum value, so the order here must follow eTextureType. A value outside the
    // table gives an empty extension.
    static constexpr const char* Extensions[] = {"png", "pvr", "jpg", "jpng", "empty"};
    return type >= 0 && type < static_cast<int32_t>(std::size(Extensions)) ? Extensions[type] : "";
}

// Searches through TextureTypeToExtension, so both directions share one table. Unknown text,
// including empty text or another letter case, is taken as PNG.
eTextureType ParseTextureType(const std::string& text)
{
    for (eTextureType type :
         {TEXTURE_TYPE_PNG, TEXTURE_TYPE_PVR, TEXTURE_TYPE_JPG, TEXTURE_TYPE_JPNG, TEXTURE_TYPE_EMPTY})
        if (text == TextureTypeToExtension(type))
            return type;
    return TEXTURE_TYPE_PNG;
}

CTextureManager::CTextureManager(CTextureLoader* loader, CBaseFileIO* fileIO)
    : m_loader(loader), m_fileIO(fileIO), m_serial(NextTextureManagerSerial())
{
}

CTextureManager::~CTextureManager()
{
    // Clears the target just when it is still this object. Otherwise RenderSystem would keep a
    // pointer to a destroyed manager, or a manager that has since taken over would lose its
    // registration.
    if (RenderSystem::GetTextureCommandTarget() == this)
        RenderSystem::SetTextureCommandTarget(nullptr);
}

// Larger size classes get smaller factors so that a cell comes out equally big from any of them:
// 256 pixels of an Ultra sheet times 0.25 give 64, as do 128 High pixels times 0.5. A texture
// found directly under the base path has no size class and takes the default branch, which logs
// and uses 1.
float CTextureManager::GetSpriteScale(eTextureSize size)
{
    switch (size)
    {
    case TEXTURE_SIZE_LOW:
        return 1.0f;
    case TEXTURE_SIZE_HIGH:
    case TEXTURE_SIZE_TABLET:
        return 0.5f;
    case TEXTURE_SIZE_ULTRA:
        return 0.25f;
    default:
        SKY_LOG("Unhandled texture resolution: %d", size);
        return 1.0f;
    }
}

// Upper limit for FindSizeClass. A quality class not listed here falls to Low.
eTextureSize CTextureManager::GetDefaultTextureSize()
{
    switch (CScreenInfo::GetInstance()->qualityClass)
    {
    case QUALITY_ULTRA:
        return TEXTURE_SIZE_ULTRA;
    case QUALITY_TABLET:
        return TEXTURE_SIZE_TABLET;
    case QUALITY_HIGH:
        return TEXTURE_SIZE_HIGH;
    default:
        return TEXTURE_SIZE_LOW;
    }
}

eTextureSize CTextureManager::FindSizeClass(const std::string& basePath, const std::string& name,
                                            const char* extension, const CFilePolicy& policy)
{
    // Steps down from the device's own class and takes the first file that exists, so a device
    // never gets a class above its own. An Ultra device whose file exists just under High and Low
    // gets High. This relies on the enum values being consecutive, ordered by size, with Low as
    // the smallest.
    for (int32_t size = GetDefaultTextureSize(); size >= TEXTURE_SIZE_LOW; --size)
    {
        const std::string candidate =
            basePath + TextureSizeToString(static_cast<eTextureSize>(size)) + "/" + name + "." + extension;
        if (m_fileIO->FileExists(candidate, policy))
            return static_cast<eTextureSize>(size);
    }
    return TEXTURE_SIZE_NONE;
}

bool CTextureManager::LoadTextureXMLFile(const std::string& path, bool lowMemory)
{
    return LoadTextureXMLFile(path, m_fileIO->AssetPolicy, lowMemory);
}

// The given policy applies to this top document; the sheets and images it leads to are opened with
// AssetPolicy. A true result means that the document itself parsed. Problems in nested documents
// or single entries are logged without changing the result.
bool CTextureManager::LoadTextureXMLFile(const std::string& path, CFilePolicy& policy, bool lowMemory)
{
    std::string text;
    bool opened = false;
    if (!ReadWholeText(m_fileIO, path, policy, text, opened))
    {
        if (opened)
            SKY_LOG("TextureManager: Texture XML exists, but is unreadable (%s)", path);
        else
            SKY_LOG("TextureManager: Couldn't load texture XML file (%s)", path);
        return false;
    }
    // Each top-level load starts from the default folder. The string is then passed on by
    // reference, so a "location" read anywhere in the tree stays in force for what is parsed after
    // it.
    std::string basePath = DefaultBasePath;
    return ParseDocumentText(basePath, path, text, lowMemory);
}

bool CTextureManager::ParseDocumentText(std::string& basePath, const std::string& path,
                                        const std::string& text, bool lowMemory)
{
    // m_openDocuments is the stack of paths now being parsed. A path still on it would recurse
    // without end, whereas one that has been finished may be read again. With a limit of 16, a
    // document that would be the 17th on the stack is refused.
    if (std::find(m_openDocuments.begin(), m_openDocuments.end(), path) != m_openDocuments.end() ||
        m_openDocuments.size() >= MaxNestingDepth)
    {
        SKY_LOG("Sprite information '%s' includes itself or nests too deeply; not read again", path);
        return false;
    }
    m_openDocuments.push_back(path);
    bool parsed = true;
    // Catching here confines a ticpp error to the document that caused it: the pop below still
    // runs, the enclosing document goes on with its next entry, and whatever was registered before
    // the error stays registered.
    try
    {
        ticpp::Document document;
        document.Parse(text);
        ParseSpriteXmlDoc(basePath, document, lowMemory);
    }
    catch (const ticpp::Exception& e)
    {
        SKY_LOG("%s\n", e.what());
        parsed = false;
    }
    m_openDocuments.pop_back();
    return parsed;
}

void CTextureManager::ParseNestedDocument(std::string& basePath, const std::string& path)
{
    std::string text;
    bool opened = false;
    if (!ReadWholeText(m_fileIO, path, m_fileIO->AssetPolicy, text, opened))
    {
        SKY_LOG("XML exists, but is unreadable (%s)", path);
        return;
    }
    // The result is dropped, so a broken nested sheet does not stop its parent. Low memory is
    // passed as false; for a SpriteInfoXml entry the parent applies that setting itself once the
    // sheet has been read.
    ParseDocumentText(basePath, path, text, false);
}

// Makes two passes: first the SpriteInfoXml entries, then the remaining kinds in document order.
// Referenced sheets are therefore registered before the document's own textures and frames,
// wherever they stand in the file.
void CTextureManager::ParseSpriteXmlDoc(std::string& basePath, ticpp::Document& document, bool lowMemory)
{
    ticpp::Element root = document.FirstChildElement("SpriteInformation");
    for (ticpp::Element entry : root.ChildElements("SpriteInfoXml"))
    {
        const std::string name = entry.GetAttribute("name");
        const std::string wrap = entry.GetAttributeOrEmpty("wrap");
        // The location sticks: later entries without one use the last that was set. As basePath is
        // a reference, the change also reaches nested documents and the caller.
        if (entry.HasAttribute("location"))
            basePath = entry.GetAttribute("location");
        const eTextureSize size = FindSizeClass(basePath, name, "xml", m_fileIO->AssetPolicy);
        if (size == TEXTURE_SIZE_NONE)
        {
            // A missing optional sheet costs just its own entry. A missing required one ends this
            // document at once, including the second pass, while sheets read so far stay
            // registered.
            if (!IsRequired(entry))
                continue;
            SKY_LOG("No XML file exists for texture '%s'.", name);
            return;
        }
        ParseNestedDocument(basePath, basePath + TextureSizeToString(size) + "/" + name + ".xml");

        // This must follow the nested parse, which is what normally registers the texture. The
        // entry's wrap attribute then replaces the sheet's own setting, and an entry without it
        // switches wrapping off. If no texture goes by the entry's name, there is nothing to
        // adjust.
        STextureEntry* registered = FindTextureEntry(name);
        if (!registered)
            continue;
        registered->texture->m_wrapMode = wrap == "true" ? 1 : 0;
        ApplyEntryFormat(registered->texture.get(), entry.GetAttributeOrEmpty("target_format"), lowMemory);
    }

    // Passing false makes the last sibling yield an empty element that ends the loop, where the
    // default would throw.
    for (ticpp::Element child = root.FirstChildElement(); child; child = child.NextSiblingElement(false))
    {
        // Kinds not matched below are passed over without a message. That covers the SpriteInfoXml
        // entries already handled above and a FrameInformation that has no name.
        const std::string& kind = child.Value();
        if (kind == "Textures")
            PrepareTextures(basePath, &child);
        else if (kind == "FrameInformation" && !child.GetAttributeOrEmpty("name").empty())
            PrepareSpriteInfo(basePath, &child);
        else if (kind == "SubXMLFile")
            ParseNestedDocument(basePath, child.GetAttribute("name"));
    }
}

// A named format takes precedence over the low-memory choice, and an unknown name is logged and
// blocks that choice too. Otherwise low memory selects 16 bits per pixel: RGBA_4444 for PNG and
// JPNG, which keeps alpha, and RGB_565 for JPG. A 1024 x 1024 image then takes 2 MiB instead of 4
// MiB at 32 bits. Other types keep their format.
void CTextureManager::ApplyEntryFormat(CTexture* texture, const std::string& targetFormat, bool lowMemory)
{
    if (targetFormat == "RGB_565")
        texture->m_targetFormat = PIXEL_FORMAT_RGB_565;
    else if (!targetFormat.empty())
        SKY_LOG("Unhandled target format: '%s'.", targetFormat);
    else if (lowMemory && (texture->m_type == TEXTURE_TYPE_PNG || texture->m_type == TEXTURE_TYPE_JPNG))
        texture->m_targetFormat = PIXEL_FORMAT_RGBA_4444;
    else if (lowMemory && texture->m_type == TEXTURE_TYPE_JPG)
        texture->m_targetFormat = PIXEL_FORMAT_RGB_565;
}

void CTextureManager::PrepareTextures(const std::string& basePath, ticpp::Element* element)
{
    const bool premultiply = element->GetAttributeOrEmpty("premultiply_alpha") == "y";
    for (ticpp::Element child : element->ChildElements("Texture"))
    {
        const std::string name = child.GetAttribute("name");
        const eTextureType type = ParseTextureType(child.GetAttribute("type"));
        // The name serves as both registry key and file name. If the key is already known, the
        // existing texture comes back with its first path, type and premultiply setting, and the
        // lines below still update its wrap mode and, where one is given, its format.
        CTexture* texture = AddTexture(basePath, name, name, type, premultiply, m_fileIO->AssetPolicy);
        if (!texture)
            continue;
        texture->m_wrapMode = child.GetAttributeOrEmpty("wrap") == "true" ? 1 : 0;
        ApplyEntryFormat(texture, child.GetAttributeOrEmpty("target_format"), false);
    }
}

void CTextureManager::PrepareSpriteInfo(const std::string& basePath, ticpp::Element* element)
{
    const std::string sheet = element->GetAttribute("name");
    const eTextureType type = ParseTextureType(element->GetAttribute("type"));
    const bool premultiply = element->GetAttributeOrEmpty("premultiply_alpha") == "y";
    CTexture* texture = AddTexture(basePath, sheet, sheet, type, premultiply, m_fileIO->AssetPolicy);
    if (texture)
        ApplyEntryFormat(texture, element->GetAttributeOrEmpty("target_format"), false);
    // Held in members because ReadCellArea falls back on them for cells without "tw" or "th". They
    // must be set before any child is read, or cells would be measured against the previous sheet.
    m_defaultCellWidth = element->GetAttribute<int32_t>("texw");
    m_defaultCellHeight = element->GetAttribute<int32_t>("texh");
    // Without its image the sheet has nothing to cut; AddTexture has said why.
    if (!texture)
        return;

    for (ticpp::Element child : element->ChildElements())
    {
        if (child.Value() == "Cell")
        {
            const std::string name = child.GetAttribute("name");
            std::unique_ptr<SSpriteInfo> record = ReadCell(&child, texture->m_sizeClass);
            if (!record)
                continue;
            record->texture = texture;
            AddSpriteInfoStruct(sheet, name, std::move(record));
        }
        else if (child.Value() == "Animation")
        {
            std::unique_ptr<SAnimationInfo> animation = ReadAnimation(&child, texture);
            // Copied before the call because the evaluation order of arguments is unspecified:
            // animation->name could otherwise be read after the pointer had been moved away.
            const std::string name = animation->name;
            AddAnimationStruct(sheet, name, std::move(animation));
        }
    }
}

std::unique_ptr<SSpriteInfo> CTextureManager::ReadCell(ticpp::Element* element, eTextureSize sizeClass)
{
    // ReadAnimationFrame passes in any child that is not a CellBlock, so this test is what keeps
    // unknown elements from becoming frames.
    if (element->Value() != "Cell")
        return nullptr;
    const SCellArea area = ReadCellArea(*element);
    // Checked before any geometry is built, so an empty or overhanging cell yields null and the
    // caller leaves it out.
    if (!IsInsideTexture(area, area.x, area.y, area.w, area.h, element->GetAttribute("name")))
        return nullptr;
    // Without these attributes the offset is zero and the size is the cell's own, with the
    // fraction cut off: a width of 33.5 gives 33.
    const int32_t ax = element->GetAttributeOrDefault<int32_t>("ax", 0);
    const int32_t ay = element->GetAttributeOrDefault<int32_t>("ay", 0);
    const int32_t aw = element->GetAttributeOrDefault<int32_t>("aw", static_cast<int32_t>(area.w));
    const int32_t ah = element->GetAttributeOrDefault<int32_t>("ah", static_cast<int32_t>(area.h));
    const float scale = GetSpriteScale(sizeClass);
    auto record = std::make_unique<SSpriteInfo>(MakeSpriteInfo(
        area.textureWidth, area.textureHeight, area.x, area.y, area.w, area.h, scale, scale, ax, ay, aw, ah));
    // Comes before the flips and turns because the rows are counted and checked against the cell
    // as it is written in the sheet.
    ReadOpaqueRows(*element, area, scale, *record);
    ApplyCellTransforms(*record, area.flipX, area.flipY, area.rotate);
    return record;
}

void CTextureManager::ReadOpaqueRows(const ticpp::Element& element, const SCellArea& area, float scale,
                                     SSpriteInfo& record)
{
    const std::string rows = element.GetAttributeOrEmpty("opaque");
    if (rows.empty())
        return;
    int32_t top = 0, bottom = 0;
    char rest = 0;
    // The trailing %c detects leftovers: "4 60" converts two values and passes, "4 60 x" converts
    // three and is refused, and "4" converts one and is refused. The bottom may equal the height,
    // so "0 64" is valid for a cell 64 rows high, but "10 10" and "0 65" are not.
    if (std::sscanf(rows.c_str(), "%d %d %c", &top, &bottom, &rest) != 2 || top < 0 || bottom <= top ||
        static_cast<float>(bottom) > area.h)
    {
        SKY_LOG("Cell '%s' names opaque rows '%s' outside its %g rows; it draws as if none were opaque",
                element.GetAttribute("name"), rows, area.h);
        return;
    }
    SetOpaqueRows(record, scale, scale, top, bottom);
}

CTextureManager::SCellArea CTextureManager::ReadCellArea(const ticpp::Element& element) const
{
    SCellArea area;
    area.x = element.GetAttribute<float>("x");
    area.y = element.GetAttribute<float>("y");
    area.w = element.GetAttribute<float>("w");
    area.h = element.GetAttribute<float>("h");
    // Clamping comes before the cast, because -1 would turn into 4294967295 and let nearly any
    // cell pass the bounds check. With 0, IsInsideTexture rejects the cell.
    area.textureWidth =
        static_cast<uint32_t>(std::max(element.GetAttributeOrDefault<int32_t>("tw", m_defaultCellWidth), 0));
    area.textureHeight =
        static_cast<uint32_t>(std::max(element.GetAttributeOrDefault<int32_t>("th", m_defaultCellHeight), 0));
    area.flipX = element.GetAttributeOrDefault<int32_t>("flipx", 0);
    area.flipY = element.GetAttributeOrDefault<int32_t>("flipy", 0);
    area.rotate = element.GetAttributeOrDefault<int32_t>("rotate", 0);
    return area;
}

// The rectangle is passed separately from the area so that ReadCellBlock can test each cut cell
// against the same texture size. Touching the edge is allowed: in a texture 1024 wide, x 960 with
// w 64 ends at 1024 and fits, while x 961 does not.
bool CTextureManager::IsInsideTexture(const SCellArea& area, float x, float y, float w, float h,
                                      const std::string& name)
{
    const auto width = static_cast<float>(area.textureWidth), height = static_cast<float>(area.textureHeight);
    // Written so that NaN fails every comparison.
    if (x >= 0.0f && y >= 0.0f && w > 0.0f && h > 0.0f && x + w <= width && y + h <= height)
        return true;
    SKY_LOG("Cell '%s' (%g, %g, %g x %g) is empty or outside its %u x %u texture; left out", name, x, y, w, h,
            area.textureWidth, area.textureHeight);
    return false;
}

std::unique_ptr<SAnimationInfo> CTextureManager::ReadAnimation(ticpp::Element* element,
                                                               CTexture* sheetTexture)
{
    auto animation = std::make_unique<SAnimationInfo>();
    animation->name = element->GetAttribute("name");
    animation->loop = element->GetAttributeOrDefault<int32_t>("loop", 0) != 0;
    const float length = element->GetAttributeOrDefault<float>("length", 0.0f);
    for (ticpp::Element child : element->ChildElements())
    {
        child.GetAttribute("name");
        if (child.Value() == "CellBlock")
            ReadCellBlock(&child, sheetTexture, *animation);
        else
            ReadAnimationFrame(&child, sheetTexture, *animation);
        // A positive animation length is shared out equally and replaces the frames' own lengths:
        // 2.0 over 4 frames gives 0.5 each. It is worked out again after each child, so the last
        // pass uses the final frame count. Without a length the frames keep their own.
        if (length > 0.0f && !animation->frames.empty())
            for (SAnimationFrame& frame : animation->frames)
                frame.length = length / static_cast<float>(animation->frames.size());
    }
    return animation;
}

void CTextureManager::ReadAnimationFrame(ticpp::Element* element, CTexture* sheetTexture,
                                         SAnimationInfo& animation)
{
    std::unique_ptr<SSpriteInfo> record = ReadCell(element, sheetTexture->m_sizeClass);
    if (!record)
        return;
    const float length = element->GetAttributeOrDefault<float>("length", 1.0f);
    record->texture = sheetTexture;
    // The record is owned by the sheet's sprite map and the frame just borrows the pointer, so an
    // animation frame can also be fetched as an ordinary sprite. If a later cell reuses the name,
    // this frame shows the later geometry.
    if (SSpriteInfo* sprite =
            AddSpriteInfoStruct(sheetTexture->m_name, element->GetAttribute("name"), std::move(record)))
        animation.frames.push_back({length, sprite});
}

// Cuts a grid row by row, left to right, and registers each cell as a sprite and as a frame of the
// animation. Frames added before an early return stay.
void CTextureManager::ReadCellBlock(ticpp::Element* element, CTexture* sheetTexture,
                                    SAnimationInfo& animation)
{
    const std::string blockName = element->GetAttribute("name");
    const SCellArea area = ReadCellArea(*element);
    const int32_t frameCount = element->GetAttribute<int32_t>("nFrames");
    const int32_t rows = element->GetAttribute<int32_t>("nRows");
    int32_t columns = element->GetAttributeOrDefault<int32_t>("nColumns", 0);
    const float length = element->GetAttributeOrDefault<float>("length", 0.0f);
    const float padX = element->GetAttributeOrDefault<float>("padx", 0.0f);
    const float padY = element->GetAttributeOrDefault<float>("pady", 0.0f);
    // Rounds up so that the rows can hold all frames: 10 frames in 3 rows need (10 + 2) / 3 = 4
    // columns. Zero frames lead to zero columns, which the next check refuses.
    if (rows > 0 && columns <= 0)
        columns = (frameCount + rows - 1) / rows;
    // This also guards the divisions below against zero. The product is taken in 64 bits so that
    // large attribute values cannot overflow it: 64 x 64 is exactly 4096 and passes, 64 x 65 does
    // not.
    if (rows <= 0 || columns <= 0 || frameCount > MaxBlockFrames ||
        static_cast<int64_t>(rows) * columns > MaxBlockFrames)
    {
        SKY_LOG("Cell block '%s' of %d frames in %d rows and %d columns cannot be cut", blockName, frameCount,
                rows, columns);
        return;
    }

    // Padding lies between cells and not at the outer edges, hence columns - 1. With a width of
    // 130, 4 columns and a padding of 2, a cell is (130 - 6) / 4 = 31 wide; columns start 33 apart
    // and the last one runs from 99 to 130.
    const float cellW = (area.w - padX * static_cast<float>(columns - 1)) / static_cast<float>(columns);
    const float cellH = (area.h - padY * static_cast<float>(rows - 1)) / static_cast<float>(rows);
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            // The grid may have more cells than frames. For a block that opens its animation, 10
            // frames in 3 rows of 4 leave the last two cells uncut.
            if (animation.frames.size() >= static_cast<size_t>(std::max(frameCount, 0)))
                return;
            // Numbering starts at 1, so the first frame of a block "walk" in an empty animation is
            // named "walk_frame_1".
            std::string name = blockName + "_frame_" + std::to_string(animation.frames.size() + 1);
            name = name.substr(0, name.find_first_of(" \t\r\n"));
            const float x = area.x + static_cast<float>(column) * (cellW + padX);
            const float y = area.y + static_cast<float>(row) * (cellH + padY);
            // The first cell that does not fit ends the whole block; later cells are not tried.
            if (!IsInsideTexture(area, x, y, cellW, cellH, name))
                return;
            auto record = std::make_unique<SSpriteInfo>(MakeSpriteInfo(
                area.textureWidth, area.textureHeight, x, y, cellW, cellH, 1.0f, 1.0f, 0, 0, 0, 0));
            ApplyCellTransforms(*record, area.flipX, area.flipY, area.rotate);
            record->texture = sheetTexture;
            if (SSpriteInfo* sprite = AddSpriteInfoStruct(sheetTexture->m_name, name, std::move(record)))
                animation.frames.push_back({length, sprite});
        }
}

SSpriteInfo* CTextureManager::AddSpriteInfoStruct(const std::string& textureName,
                                                  const std::string& spriteName,
                                                  std::unique_ptr<SSpriteInfo> info)
{
    // The map for a sheet exists once GetOrCreateTexture has registered its texture. For an
    // unknown sheet the record is dropped and null returned.
    auto sheet = m_sprites.find(textureName);
    if (sheet == m_sprites.end())
    {
        SKY_LOG("Texture Not Found ('%s').", textureName);
        return nullptr;
    }
    info->name = spriteName;
    // The slot is created empty first, so the record is moved once it is known whether the name
    // was new or an existing record has to be overwritten.
    auto [at, inserted] = sheet->second.try_emplace(spriteName, nullptr);
    if (inserted)
    {
        at->second = std::move(info);
        return at->second.get();
    }
    SKY_LOG("Duplicate sprite info id ('%s').", spriteName);
    // The record keeps its address, so pointers held elsewhere see the new geometry.
    *at->second = std::move(*info);
    return at->second.get();
}

SAnimationInfo* CTextureManager::AddAnimationStruct(const std::string& textureName,
                                                    const std::string& animationName,
                                                    std::unique_ptr<SAnimationInfo> info)
{
    auto sheet = m_animations.find(textureName);
    if (sheet == m_animations.end())
    {
        SKY_LOG("Texture Not Found ('%s').", textureName);
        return nullptr;
    }
    // Unlike a sprite, a duplicate animation does not replace the first one: the new one is
    // discarded and the caller gets null.
    auto [at, inserted] = sheet->second.try_emplace(animationName, nullptr);
    if (!inserted)
    {
        SKY_LOG("Duplicate animation info id ('%s').", animationName);
        return nullptr;
    }
    at->second = std::move(info);
    return at->second.get();
}

CTexture* CTextureManager::AddTexture(const std::string& basePath, const std::string& name,
                                      const eTextureType& type, bool premultiply)
{
    return AddTexture(basePath, name, name, type, premultiply, m_fileIO->AssetPolicy);
}

CTexture* CTextureManager::AddTexture(const std::string& basePath, const std::string& name,
                                      const std::string& fileName, const eTextureType& type, bool premultiply,
                                      CFilePolicy& policy)
{
    const char* extension = TextureTypeToExtension(type);
    // Tries the size folders first and then the base path itself. For "hero" as PNG on a High
    // device the order is High/hero.png, Low/hero.png, hero.png, each below basePath; the last
    // case registers with no size class. As the file check comes before the registry lookup, a
    // missing file gives null even for a known name.
    const eTextureSize size = FindSizeClass(basePath, fileName, extension, policy);
    std::string path;
    if (size != TEXTURE_SIZE_NONE)
        path = basePath + TextureSizeToString(size) + "/" + fileName + "." + extension;
    else
    {
        path = basePath + fileName + "." + extension;
        if (!m_fileIO->FileExists(path, policy))
        {
            SKY_LOG("File does not exist '%s', '%s'.", basePath, fileName);
            return nullptr;
        }
    }
    return GetOrCreateTexture(name, path, type, size, premultiply);
}

CTexture* CTextureManager::AddTexture(const std::string& name, const std::string& path, eTextureType type,
                                      eTextureSize size, eFileLocation location)
{
    // Held across lookup and creation so that two callers cannot both find the name missing.
    // GetOrCreateTexture locks again, which needs the mutex to be recursive.
    std::lock_guard<std::recursive_mutex> lock(m_textureLock);
    // A known name is returned untouched: its storage location stays and no new load is requested.
    if (auto found = m_textures.find(name); found != m_textures.end())
        return found->second->texture.get();
    CTexture* texture = GetOrCreateTexture(name, path, type, size, false);
    texture->m_storageLocation = static_cast<int32_t>(location);
    RenderSystem::LoadTexture(name);
    return texture;
}

CTexture* CTextureManager::GetOrCreateTexture(const std::string& name, const std::string& path,
                                              eTextureType type, eTextureSize sizeClass, bool premultiply)
{
    std::lock_guard<std::recursive_mutex> lock(m_textureLock);
    auto found = m_textures.find(name);
    if (found != m_textures.end())
        return found->second->texture.get();
    auto entry = std::make_unique<STextureEntry>();
    entry->sizeClass = sizeClass;
    entry->texture = std::make_unique<CTexture>();
    CTexture& texture = *entry->texture;
    texture.m_name = name;
    texture.m_path = path;
    texture.m_type = type;
    texture.m_sizeClass = sizeClass;
    texture.m_premultiply = premultiply;
    // JPG carries no alpha, so three channels suffice. Other types keep the formats a new CTexture
    // starts with, and ApplyEntryFormat may still change the target.
    if (type == TEXTURE_TYPE_JPG)
        texture.m_sourceFormat = texture.m_targetFormat = PIXEL_FORMAT_RGB_888;
    m_textures.emplace(name, std::move(entry));
    // The empty sprite and animation maps make the name valid for AddSpriteInfoStruct and
    // AddAnimationStruct, which refuse sheets without one.
    m_sprites.try_emplace(name);
    m_animations.try_emplace(name);
    return &texture;
}

// The lock covers just the search. The pointer stays usable afterwards because entries are
// allocated separately and not erased here, but a caller that tests and then changes an entry must
// hold the lock itself, as LoadTexture does. Each hit raises lookupCount; TextureExists probes
// without counting.
STextureEntry* CTextureManager::FindTextureEntry(std::string_view name)
{
    std::lock_guard<std::recursive_mutex> lock(m_textureLock);
    auto found = m_textures.find(name);
    if (found == m_textures.end())
        return nullptr;
    ++found->second->lookupCount;
    return found->second.get();
}

CTexture* CTextureManager::GetTexture(const std::string& name)
{
    STextureEntry* entry = FindTextureEntry(name);
    return entry ? entry->texture.get() : nullptr;
}

bool CTextureManager::TextureExists(std::string_view name)
{
    std::lock_guard<std::recursive_mutex> lock(m_textureLock);
    return m_textures.find(name) != m_textures.end();
}

// True from the moment LoadTexture has handed the texture to the loader, so an asynchronous load
// may still be under way. GetTextureState reports the loader's actual progress.
bool CTextureManager::IsTextureLoaded(const std::string& name)
{
    STextureEntry* entry = FindTextureEntry(name);
    return entry && entry->loaded;
}

eTextureLoadState CTextureManager::GetTextureState(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_textureLock);
    STextureEntry* entry = FindTextureEntry(name);
    return entry ? m_loader->GetTextureState(entry->texture.get()) : TEXTURE_STATE_NONE;
}

void CTextureManager::GetTextureStates(std::span<CTexture* const> textures,
                                       std::span<eTextureLoadState> states)
{
    // The objects never go, and their states change only under the loader's lock, which is all
    // this takes.
    m_loader->GetTextureStates(textures, states);
}

// Returns -1 for an unknown name, which differs from 0 for a known texture that nobody uses.
int32_t CTextureManager::GetTextureReferenceCount(const std::string& name)
{
    STextureEntry* entry = FindTextureEntry(name);
    return entry ? entry->texture->GetUseCount() : -1;
}

void CTextureManager::LoadTexture(const std::string& name, eTextureLoadMethod method)
{
    // Held from the loaded test to the final assignment, so two threads cannot both queue the same
    // texture.
    std::lock_guard<std::recursive_mutex> lock(m_textureLock);
    STextureEntry* entry = FindTextureEntry(name);
    if (!entry)
    {
        SKY_LOG("Texture %s could not be loaded. Add to XML first", name);
        return;
    }
    CTexture* texture = entry->texture.get();
    if (entry->loaded)
    {
        // Listeners are notified even though nothing is loaded, so a caller waiting for an event
        // still gets one.
        m_loader->NotifyListeners(TEXTURE_EVENT_ALREADY_LOADED, texture);
        return;
    }
    // This type goes to the loader's creation call whichever load method was asked for, and no
    // file is read through this path.
    if (texture->m_type == TEXTURE_TYPE_EMPTY)
        m_loader->CreateEmptyTexture(texture);
    else if (method == TEXTURE_LOAD_SYNC)
    {
        m_loader->QueueTexture(texture);
        m_loader->LoadTexture(texture, m_fileIO->AssetPolicy);
    }
    else
        m_loader->QueueTextureAsync(texture);
    // Set as soon as the loader has been called, whatever the outcome, which keeps repeated
    // requests from queueing the texture again. UnloadTexture resets it.
    entry->loaded = true;
    m_loaded[name] = entry;
}

bool CTextureManager::UnloadTexture(const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(m_textureLock);
    STextureEntry* entry = FindTextureEntry(name);
    // Unknown or unloaded names count as success, as there is nothing left to release.
    if (!entry || !entry->loaded)
        return true;
    CTexture* texture = entry->texture.get();
    const eTextureLoadState state = m_loader->GetTextureState(texture);
    // In these two states nothing is changed and the entry remains marked as loaded. The caller
    // has to ask again later.
    if (state == TEXTURE_STATE_QUEUED || state == TEXTURE_STATE_LOADED)
        return false;
    m_loader->RemoveTexture(texture);
    entry->loaded = false;
    m_loaded.erase(name);
    return true;
}

void CTextureManager::CreateEmptyTexture(CTexture* texture)
{
    m_loader->CreateEmptyTexture(texture);
}

void CTextureManager::UpdateTextureData(CTexture* texture)
{
    m_loader->UpdateTextureData(texture);
}

void CTextureManager::Process()
{
    if (m_loader->HasQueuedTextures())
        m_loader->Process();
}

int32_t CTextureManager::AddTextureReference(const std::string& name)
{
    return ChangeTextureReference(name, true);
}

int32_t CTextureManager::RemoveTextureReference(const std::string& name)
{
    return ChangeTextureReference(name, false);
}

int32_t CTextureManager::ChangeTextureReference(const std::string& name, bool add)
{
    STextureEntry* entry = FindTextureEntry(name);
    if (!entry)
        return -1;
    CTexture& texture = *entry->texture;
    if (add)
        texture.AddUse();
    else
        texture.ReleaseUse();
    const int32_t uses = texture.GetUseCount();
    // Requests go out just on the first and the last use: two adds followed by two removes return
    // 1, 2, 1, 0 and cause one load and one unload. The count is changed first, since it decides
    // whether a request is due.
    if (add && uses == 1)
        RenderSystem::LoadTexture(name);
    else if (!add && uses == 0)
        RenderSystem::UnloadTexture(name);
    return uses;
}

bool CTextureManager::RequestLoadIfReferenced(const std::string& name)
{
    STextureEntry* entry = FindTextureEntry(name);
    // Nothing is requested for an unknown, already loaded or unused texture. A true result means
    // that a load was requested, not that it has finished.
    if (!entry || entry->loaded || entry->texture->GetUseCount() < 1)
        return false;
    RenderSystem::LoadTexture(name);
    return true;
}

SSpriteInfo* CTextureManager::GetSpriteInfoPtr(std::string_view textureName, std::string_view spriteName)
{
    auto sheet = m_sprites.find(textureName);
    if (sheet != m_sprites.end())
    {
        auto sprite = sheet->second.find(spriteName);
        if (sprite != sheet->second.end())
        {
            SSpriteInfo* info = sprite->second.get();
            // The count goes to the record that was asked for, not to the one its redirects lead
            // to. The chain is followed to its end, so redirects must not form a loop.
            ++info->lookupCount;
            while (info->redirect)
                info = info->redirect;
            return info;
        }
        SKY_LOG("No SSpriteInfo found by the name '%s' in texture '%s'.", spriteName, textureName);
        return textureName == ErrorSheet ? nullptr : SubstituteError("sprite_not_found");
    }
    SKY_LOG("No texture found with name '%s' while searching for sprite '%s'.", textureName, spriteName);
    return textureName == ErrorSheet ? nullptr : SubstituteError("texture_not_found");
}

SSpriteInfo* CTextureManager::SubstituteError(std::string_view spriteName)
{
    // Checking first avoids a second "no texture found" message when there is no error sheet.
    return TextureExists(ErrorSheet) ? GetSpriteInfoPtr(ErrorSheet, spriteName) : nullptr;
}

bool CTextureManager::SpriteExists(std::string_view textureName, std::string_view spriteName) const
{
    auto sheet = m_sprites.find(textureName);
    return sheet != m_sprites.end() && sheet->second.find(spriteName) != sheet->second.end();
}

SAnimationInfo* CTextureManager::GetAnimationInfoPtr(std::string_view textureName,
                                                     std::string_view animationName) const
{
    auto sheet = m_animations.find(textureName);
    if (sheet == m_animations.end())
        return nullptr;
    auto animation = sheet->second.find(animationName);
    return animation == sheet->second.end() ? nullptr : animation->second.get();
}

SCompoundSprite* CTextureManager::LoadCompound(const std::string& directory, const std::string& fileName,
                                               bool keepOnFailure)
{
    if (fileName.empty())
        return nullptr;
    // The key puts the file name before the directory: "boss" in "Levels/" becomes "bossLevels/".
    // GetCompoundPtr has to be given the same form.
    const std::string key = fileName + directory;
    if (SCompoundSprite* found = GetCompoundPtr(key, false))
        return found;
    // A compound enters m_compounds after it has loaded, so the lookup above cannot see one that
    // is still loading. This stack catches one that reaches itself through its parts.
    if (std::find(m_openCompounds.begin(), m_openCompounds.end(), key) != m_openCompounds.end() ||
        m_openCompounds.size() >= MaxNestingDepth)
    {
        SKY_LOG("Compound '%s%s' includes itself or nests too deeply; not loaded", directory, fileName);
        return nullptr;
    }
    // Definitions are shared and outlive any game: their parts come from the heap, not from the
    // pool of the game that happened to ask first.
    CBlockPool::CUse heap(nullptr);
    auto compound = std::make_unique<SCompoundSprite>();
    compound->name = fileName;
    compound->directory = directory;
    m_openCompounds.push_back(key);
    const bool loaded = CStageLoader::Load(this, m_fileIO, directory, fileName, *compound, keepOnFailure);
    m_openCompounds.pop_back();
    // With keepOnFailure set, a compound that failed to load is registered with whatever was read,
    // and later requests get it without another attempt.
    if (!loaded && !keepOnFailure)
        return nullptr;
    return AddCompoundStruct(key, std::move(compound), true);
}

SCompoundSprite* CTextureManager::GetCompoundPtr(const std::string& key, bool warn)
{
    std::lock_guard<std::recursive_mutex> lock(m_compoundLock);
    auto found = m_compounds.find(key);
    if (found == m_compounds.end())
    {
        if (warn)
            SKY_LOG("No SCompoundSprite found by the name ('%s').", key);
        return nullptr;
    }
    ++found->second->lookupCount;
    return found->second.get();
}

SCompoundSprite* CTextureManager::AddCompoundStruct(const std::string& key,
                                                    std::unique_ptr<SCompoundSprite> compound,
                                                    bool warnDuplicate)
{
    std::lock_guard<std::recursive_mutex> lock(m_compoundLock);
    auto [at, inserted] = m_compounds.try_emplace(key, nullptr);
    if (!inserted)
    {
        // The first compound under a key wins: the new one is destroyed and the caller gets the
        // one already stored, so pointers given out earlier stay valid.
        if (warnDuplicate)
            SKY_LOG("Duplicate compound info id ('%s').", key);
        return at->second.get();
    }
    // Replaces the plain file name that LoadCompound set for the load, so a stored compound
    // carries its full key.
    compound->name = key;
    at->second = std::move(compound);
    return at->second.get();
}
