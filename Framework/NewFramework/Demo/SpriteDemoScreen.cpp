/*
 * Shows a looping compound sprite above a centred row of icons and logs the animation's timed
 * events. Init takes a reference on each sheet before it builds sprites from them, and Uninit
 * undoes this in reverse. Both the compound and the icons hang under m_scene, so one call
 * processes them and one draws them.
 */
#include "Demo/SpriteDemoScreen.h"

#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace
{
constexpr const char* SpriteRow[] = {"icon_play", "icon_pause", "icon_info",   "icon_coin",
                                     "icon_tick", "icon_close", "no_such_icon"};
} // namespace

CSpriteDemoScreen::CSpriteDemoScreen() : CBaseScreen(Name) {}

// Defined here, where the sprite classes are complete, because the unique_ptr members need that to
// delete them.
CSpriteDemoScreen::~CSpriteDemoScreen() = default;

void CSpriteDemoScreen::Init(const IScreenData* data)
{
    CBaseScreen::Init(data);
    // The ui sheet is listed for after the splash screen, which this demo goes without.
    if (!m_pTextureManager->TextureExists("ui"))
        m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
    for (const char* sheet : Sheets)
        m_pTextureManager->AddTextureReference(sheet);
    CObserver<CAnimationTimedEvent>::Subscribe(m_pEventManager);

    const CScreenInfo& info = *CScreenInfo::GetInstance();
    const float width = static_cast<float>(info.width), height = static_cast<float>(info.height);
    m_compound = std::make_unique<CCompoundSprite>(
        CVec2(width * 0.5f, height * 0.42f),
        m_pTextureManager->LoadCompound("Assets/JSON/Demo/", "sprite_demo.json", false), m_pEventManager);
    m_compound->SetParent(&m_scene);
    m_compound->PlayLooping(0.0f);

    const float spacing = 44.0f;
    // Seven icons have six gaps: 6 * 44 = 264, so the row starts 132 left of the middle and the
    // fourth icon sits exactly on it.
    const float left = width * 0.5f - spacing * (std::size(SpriteRow) - 1) * 0.5f;
    for (size_t i = 0; i < std::size(SpriteRow); ++i)
    {
        m_sprites.push_back(std::make_unique<CSprite>(m_pTextureManager->GetSpriteInfoPtr("ui", SpriteRow[i]),
                                                      false, left + spacing * static_cast<float>(i),
                                                      height * 0.85f));
        m_sprites.back()->SetParent(&m_scene);
    }
}

void CSpriteDemoScreen::Uninit()
{
    CObserver<CAnimationTimedEvent>::Unsubscribe(m_pEventManager);
    // The scene lets go of the sprites before they are destroyed, and they are destroyed before
    // the references to their sheets are given up.
    m_scene.RemoveAllChildren();
    m_sprites.clear();
    m_compound.reset();
    for (const char* sheet : Sheets)
        m_pTextureManager->RemoveTextureReference(sheet);
    CBaseScreen::Uninit();
}

void CSpriteDemoScreen::Process(const GameTime& time)
{
    m_scene.ProcessRecursive(time);
}

void CSpriteDemoScreen::Draw()
{
    m_scene.Draw(true);
}

void CSpriteDemoScreen::HandleEvent(CAnimationTimedEvent* event)
{
    SKY_LOG("Sprite demo: %s", event->m_text);
}
