/*
 * Puts sprite documents and images on disk below one textures folder, so that loading code can be
 * tested on real files. A sheet needs a document, an image and an entry in the list; ListedSheet
 * writes the three together, while the other writers make one file each. The event recorder is
 * independent of them and collects loader events under a mutex, so events and queries may come
 * from different threads.
 */
#include "Support/SheetFixture.h"

#include "Graphics/JpegWriter.h"
#include "Graphics/PngWriter.h"
#include "Platform/Core.h"

#include <filesystem>
#include <stdexcept>

std::string SheetWriter::Path(const std::string& relative) const
{
    return files.folder / ("assets/Assets/Textures/" + relative);
}

void SheetWriter::Xml(const std::string& relative, const std::string& text) const
{
    files.folder.Write("assets/Assets/Textures/" + relative, text);
}

// Writes the document alone; the image has to be written separately. The strings go in unescaped,
// so a name with a quote or an ampersand would break the XML.
void SheetWriter::Sheet(const std::string& sizeFolder, const std::string& name, const std::string& type,
                        int texw, int texh, const std::string& cells) const
{
    Xml(sizeFolder + "/" + name + ".xml", "<SpriteInformation><FrameInformation name=\"" + name +
                                              "\" type=\"" + type + "\" texw=\"" + std::to_string(texw) +
                                              "\" texh=\"" + std::to_string(texh) + "\">" + cells +
                                              "</FrameInformation></SpriteInformation>");
}

// Each call replaces "SpriteInfo.xml", so after two calls only the second sheet is listed.
void SheetWriter::ListedSheet(const std::string& name, uint32_t width, uint32_t height,
                              const std::string& cells) const
{
    Image("Low/" + name + ".png", width, height, CRGBA(255, 255, 255, 255));
    Sheet("Low", name, "png", static_cast<int>(width), static_cast<int>(height), cells);
    Xml("SpriteInfo.xml", "<SpriteInformation><SpriteInfoXml name=\"" + name + "\"/></SpriteInformation>");
}

void SheetWriter::Image(const std::string& relative, uint32_t width, uint32_t height, CRGBA colour) const
{
    SplitImage(relative, width, height, colour, colour);
}

void SheetWriter::SplitImage(const std::string& relative, uint32_t width, uint32_t height, CRGBA left,
                             CRGBA right) const
{
    // Widened before multiplying, so that the size is not worked out in 32 bits.
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
        {
            // The half rounds down: a width of 5 gives 2 left columns and 3 right ones, and a
            // width of 1 only the right colour.
            const CRGBA c = x < width / 2 ? left : right;
            uint8_t* p = &rgba[(size_t(y) * width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    // Xml gets its folders from TempFolder::Write; the image writers are given a bare path, so the
    // folders are made here.
    const std::string path = Path(relative);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::string extension = std::filesystem::path(path).extension().string();
    // The comparison is case-sensitive, and an extension other than these two gives a PNG.
    const bool written = extension == ".jpg"    ? WriteJPEG(path, width, height, rgba.data(), 95)
                         : extension == ".jpng" ? WriteJPNG(path, width, height, rgba.data(), 95)
                                                : WritePNG(path, width, height, rgba.data());
    if (!written)
        throw std::runtime_error("cannot write " + path);
}

void TextureEventRecorder::TextureEvent(eTextureLoaderEvent event, CTexture* texture)
{
    std::lock_guard<std::mutex> guard(lock);
    events.push_back({event, texture, CCore::GetThreadID()});
}

std::vector<TextureEventRecorder::SEvent> TextureEventRecorder::Events()
{
    std::lock_guard<std::mutex> guard(lock);
    // A copy, so the caller can walk it without the lock while more events arrive.
    return events;
}

size_t TextureEventRecorder::Count(eTextureLoaderEvent event)
{
    size_t count = 0;
    // Events() takes the lock itself; holding it here as well would deadlock, as std::mutex is not
    // recursive.
    for (const SEvent& e : Events())
        count += e.event == event ? 1 : 0;
    return count;
}
