#pragma once

#include <string>

class CBaseFileIO;

// Where a sound or music file named by the game lives: "Assets/Audio/" + file under the asset
// root, outside the data archive, since the decoders read whole files from disk. A name that
// would leave that folder gives an empty path, which opens nothing.
std::string GetAudioFilePath(CBaseFileIO* fileIO, const std::string& file);
