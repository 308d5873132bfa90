#pragma once

#include <string>

class CWeaponTask;
struct SCompoundSprite;
struct SSpriteInfo;
struct SWeaponTaskReadContext;

// The pictures task definitions name. A name that the texture manager does not hold leaves the
// task without that picture: the lookup logs the definition and key and answers null.

// The folder of task compounds named without one.
inline constexpr const char* WeaponSpriteFolder = "Assets/JSON/WeaponSprites/";
// The sheet of task frames.
inline constexpr const char* TaskFrameSheet = "InGame";

// The frame of the "InGame" sheet that key names; null without a texture manager.
SSpriteInfo* FindTaskFrame(const SWeaponTaskReadContext& context, const std::string& frame, const char* key);

// The compound a "SpriteFile" value names: a value holding "/" is split at its last "/" into
// folder and name, any other lies in WeaponSpriteFolder. Null without a texture manager, and for
// a value that climbs out of the assets ("..", a leading "/").
SCompoundSprite* LoadTaskSpriteFile(const SWeaponTaskReadContext& context, const std::string& value);

// A frame a task kind always draws with (a chain's bolt, a harpoon's rope), from the sheet of
// task frames of the game's texture manager. Null when there is none; the first miss of each
// caller's flag is logged, naming the kind.
SSpriteInfo* FindKindFrame(const CWeaponTask& task, const char* frame, const char* kind, bool& missLogged);
