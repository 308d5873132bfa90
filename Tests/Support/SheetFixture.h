#pragma once

#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Math/RGBA.h"
#include "Support/TestFileIO.h"
#include "Utilities/ScreenInfo.h"

#include <mutex>
#include <string>
#include <vector>

// Writes sprite-sheet documents and images into the assets of a test file IO, below
// "Assets/Textures/".
struct SheetWriter
{
    explicit SheetWriter(TestFileIO& files) : files(files) {}

    // relative: below "Assets/Textures/", e.g. "High/ui.xml".
    void Xml(const std::string& relative, const std::string& text) const;
    // A FrameInformation document for a sheet with the given cells (already written XML).
    void Sheet(const std::string& sizeFolder, const std::string& name, const std::string& type, int texw,
               int texh, const std::string& cells) const;
    // An image of width × height filled with colour, in the format of the extension (png, jpg
    // or jpng).
    void Image(const std::string& relative, uint32_t width, uint32_t height, CRGBA colour) const;
    // An image whose left half is one colour and right half another.
    void SplitImage(const std::string& relative, uint32_t width, uint32_t height, CRGBA left,
                    CRGBA right) const;
    std::string Path(const std::string& relative) const;
    // A white Low-class sheet of the given size and cells, listed alone in "SpriteInfo.xml".
    void ListedSheet(const std::string& name, uint32_t width, uint32_t height,
                     const std::string& cells) const;

    TestFileIO& files;
};

// Records every texture-loader event with the engine thread it came on.
struct TextureEventRecorder : ITextureLoaderListener
{
    struct SEvent
    {
        eTextureLoaderEvent event;
        CTexture* texture;
        int32_t thread;
    };

    void TextureEvent(eTextureLoaderEvent event, CTexture* texture) override;
    std::vector<SEvent> Events();
    size_t Count(eTextureLoaderEvent event);

    std::mutex lock;
    std::vector<SEvent> events;
};

// Sets the screen's quality class for the life of the object.
struct ScopedQuality
{
    explicit ScopedQuality(eQualityClass quality) : saved(CScreenInfo::GetInstance()->qualityClass)
    {
        CScreenInfo::GetInstance()->qualityClass = quality;
    }
    ~ScopedQuality() { CScreenInfo::GetInstance()->qualityClass = saved; }
    eQualityClass saved;
};
