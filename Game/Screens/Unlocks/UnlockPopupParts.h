#pragma once

#include "Game/Objects/UI/SparkleLayer.h"
#include "Math/RGBA.h"

#include <cstdint>
#include <memory>
#include <string>

class CBasePositionableObject;
class CCompoundSprite;
class CEventManager;
class CFontManager;
class CSprite;
class CTextObject;
class CTextureManager;

// The pieces the tower unlock and level-up popups share: a tower's avatar in a spinning flare,
// its name over its description, and their sparkles.
namespace UnlockPopupParts
{
constexpr const char* Sheet = "upgrades_popup";
constexpr const char* TitleFont = "oetztype_30_black_stroke";
constexpr const char* NameFont = "oetztype_24";
constexpr const char* DescriptionFont = "oetztype_20";
constexpr const char* SparkleSheet = "shared_sheet";
constexpr const char* SparkleSprite = "sparkle_shared";
inline const CRGBA TitleGreen{94, 214, 0, 255};
inline const CRGBA NameBlue{72, 185, 255, 255};
inline const CRGBA DescriptionWhite{255, 255, 255, 255};
// Where the parts stand in their page, whose centre is 30 below the screen's.
constexpr float PageY = 30.0f;
constexpr float AvatarGroupY = -34.0f;
constexpr float HeadingY = -120.0f;

struct SFlareGroup
{
    CBasePositionableObject* Group = nullptr;
    CCompoundSprite* Flare = nullptr;
};
// A group at the avatar's place holding the looping flare; the avatar and its companions go in.
SFlareGroup MakeFlareGroup(CTextureManager* textures, CEventManager* events);
// The upgrades sheet's "<TypeName>_avatar" of the tower type.
CSprite* MakeTowerAvatar(CTextureManager* textures, uint64_t towerType);
// The name, its bottom at (0, 65), over the description, its top at (0, 80), wrapped to 0.7 of
// the screen; both children of the parent.
struct STowerTexts
{
    CTextObject* Name = nullptr;
    CTextObject* Description = nullptr;
};
STowerTexts AddTowerTexts(CBasePositionableObject* parent, CFontManager* fonts, const std::string& name,
                          const std::string& description);
// Sparkles of the shared sheet's sparkle, or null when the sheet has none.
CSparkleLayer* MakeSparkles(CTextureManager* textures, const CSparkleLayer::SSettings& settings);
} // namespace UnlockPopupParts
