/*
 * Builds the shared display objects for the unlock popups and leaves their placement in the object
 * tree to the caller, except for the texts, which are attached to the given parent. Missing
 * managers do not stop the building: objects are made with null resources, while sparkles are left
 * out altogether.
 */
#include "Game/Screens/Unlocks/UnlockPopupParts.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/ScreenInfo.h"

namespace UnlockPopupParts
{
namespace
{
constexpr const char* LayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* FlareLayout = "spinning_flare.json";
constexpr float NameBottom = 65.0f;
constexpr float DescriptionTop = 80.0f;
constexpr float TextWidthShare = 0.7f;
} // namespace

SFlareGroup MakeFlareGroup(CTextureManager* textures, CEventManager* events)
{
    SFlareGroup made;
    // The group comes back without a parent, so the caller must attach it. At -34 inside a page at
    // 30, it stands at -4 from the screen's centre.
    made.Group = new CBasePositionableObject();
    made.Group->SetXY(0.0f, AvatarGroupY);
    made.Flare = new CCompoundSprite(
        CVec2(), textures ? textures->LoadCompound(LayoutFolder, FlareLayout, false) : nullptr, events);
    made.Flare->PlayLooping(0.0f);
    made.Group->AddChild(made.Flare);
    return made;
}

CSprite* MakeTowerAvatar(CTextureManager* textures, uint64_t towerType)
{
    const char* name = NameOfBit(TowerType::Names, towerType);
    // An unknown type gives a null name, which must not reach the std::string constructor; the
    // lookup then uses plain "_avatar".
    const std::string sprite = std::string(name ? name : "") + "_avatar";
    return new CSprite(textures ? textures->GetSpriteInfoPtr(Sheet, sprite) : nullptr, false, 0.0f, 0.0f);
}

STowerTexts AddTowerTexts(CBasePositionableObject* parent, CFontManager* fonts, const std::string& name,
                          const std::string& description)
{
    // A screen 1000 wide gives a wrap width of 700.
    const float width = static_cast<float>(CScreenInfo::GetInstance()->width) * TextWidthShare;
    STowerTexts made;
    made.Description = new CTextObject(CVec2(0.0f, DescriptionTop),
                                       fonts ? fonts->GetFont(DescriptionFont) : nullptr, description);
    made.Description->SetColour(DescriptionWhite, 0);
    made.Description->SetWrapWidth(true, width);
    made.Description->SetYAlignment(SPRITE_ALIGN_TOP);
    parent->AddChild(made.Description);
    made.Name = new CTextObject(CVec2(0.0f, NameBottom), fonts ? fonts->GetFont(NameFont) : nullptr, name);
    made.Name->SetColour(NameBlue, 0);
    made.Name->SetWrapWidth(true, width);
    // Bottom alignment makes a wrapped name grow upwards from 65 while the description grows
    // downwards from 80, so extra lines keep the gap of 15 between them.
    made.Name->SetYAlignment(SPRITE_ALIGN_BOTTOM);
    parent->AddChild(made.Name);
    return made;
}

CSparkleLayer* MakeSparkles(CTextureManager* textures, const CSparkleLayer::SSettings& settings)
{
    // Callers must test for null. The layer is a plain new object: the caller either keeps it in a
    // smart pointer or hands it to a parent object.
    if (!textures || !textures->SpriteExists(SparkleSheet, SparkleSprite))
        return nullptr;
    return new CSparkleLayer(textures->GetSpriteInfoPtr(SparkleSheet, SparkleSprite), settings);
}
} // namespace UnlockPopupParts
