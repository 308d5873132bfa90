#pragma once

#include <string>

class CBaseFileIO;
class CTextureManager;
struct SCompoundSprite;

namespace Json
{
class Value;
}

// Reads stage files (JSON, comments allowed) into compound-sprite definitions: the actors with
// their placement, one keyframe timeline per actor, timed events, named options, the length
// and the definition's own alignment.
class CStageLoader
{
public:
    // Reads directory + fileName from the Asset policy into compound. False (logged) when the
    // file cannot be read, is not JSON or holds a value of the wrong kind; the definition is
    // then left without actors or animation. The last flag does not change the reading.
    static bool Load(CTextureManager* textures, CBaseFileIO* fileIO, const std::string& directory,
                     const std::string& fileName, SCompoundSprite& compound, bool keepOnFailure);
    // The readings of version 1 and of every other version, which ignores colours.
    static void LoadVersion1(CTextureManager* textures, const Json::Value& root, const std::string& directory,
                             SCompoundSprite& compound);
    static void LoadVersion0(CTextureManager* textures, const Json::Value& root, const std::string& directory,
                             SCompoundSprite& compound);
};
