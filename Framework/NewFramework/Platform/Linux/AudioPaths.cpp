/*
 * Checks the name before joining it to the audio folder; without a file IO object the path stays
 * relative.
 */
#include "Platform/Linux/AudioPaths.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

std::string GetAudioFilePath(CBaseFileIO* fileIO, const std::string& file)
{
    if (!CBaseFileIO::IsSafeName(file))
    {
        SKY_LOG("Refused the audio file name '%s': it must stay inside Assets/Audio", file);
        return "";
    }
    const std::string name = "Assets/Audio/" + file;
    return fileIO ? fileIO->GetFullPath(eFileLocation::Asset, name) : name;
}
