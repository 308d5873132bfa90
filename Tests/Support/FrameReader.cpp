/*
 * Saves the captured frame as a PNG under the frame lock, so the render thread cannot replace the
 * pixels while they are written.
 */
#include "Support/FrameReader.h"
#include "BuildPaths.h"

#include "Graphics/PngWriter.h"

#include <filesystem>

std::string FrameReader::Keep(const std::string& name)
{
    const std::string folder = std::string(SKYRALLY_BUILD_DIR) + "/test-output";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/" + name + ".png";
    std::lock_guard<std::mutex> guard(lock);
    WritePNG(path, width, height, pixels.data());
    return path;
}
