/*
 * Gives the pickers over the game their common parts: free helpers that build reticules and hints,
 * dim the game and find the tower at a touch, and a base screen that manages their lifetime. The
 * base screen subscribes to round, defeat and tower-removal events in Init and undoes this in
 * Uninit. Going to the background, a lost game and a round's end lead to the virtual Cancel, so a
 * subclass that overrides it can drop its own state on these exits. Removed towers are left to the
 * subclasses.
 */
#include "Game/Screens/Pickers/PickerScreens.h"

#include "BaseApplication/BaseScreen.h"
#include "BaseApplication/Input.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

namespace Pickers
{
const char* ReticuleFor(const CBaseTower& tower)
{
    const bool small = tower.GetTargetMode() == TargetMode::ManualActive && tower.GetUpgradeLevel(0) >= 1;
    return small ? SmallReticule : LargeReticule;
}

std::unique_ptr<CCompoundSprite> MakeReticule(CTextureManager* textures, CEventManager* events,
                                              const char* file, CVec2 at)
{
    // No texture manager and an unreadable compound end the same way, so a caller has to expect a
    // null reticule.
    SCompoundSprite* definition = textures ? textures->LoadCompound(ReticuleFolder, file, false) : nullptr;
    if (!definition)
    {
        SKY_LOG("The reticule %s%s cannot be read; the picker shows none", ReticuleFolder, file);
        return nullptr;
    }
    return std::make_unique<CCompoundSprite>(at, definition, events);
}

std::unique_ptr<CTextObject> MakeHint(const std::shared_ptr<CFont>& font, const std::string& text, float x,
                                      const CRGBA& colour)
{
    const auto height = static_cast<float>(CScreenInfo::GetInstance()->height);
    auto hint = std::make_unique<CTextObject>(CVec2{x, HintTop * height}, font, text);
    hint->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_TOP);
    hint->SetColour(colour, 0);
    return hint;
}

void DrawDimmedGame()
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const auto width = static_cast<float>(screen.width);
    const auto height = static_cast<float>(screen.height);
    // The quad is placed by its centre, hence the halves. It is rebuilt on each call and so
    // follows the current screen size.
    CColouredQuad dim(width * 0.5f, height * 0.5f, width, height);
    dim.SetColour(DimColour, CColouredQuad::AllCorners);
    dim.Draw(true);
}

float HintX(CBaseScreen& picker, const CMap* map)
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    if (screen.tablet != UI_PARADIGM_TABLET)
    {
        // Besides giving x, this changes the picker: on a narrow phone it adds the flag that hides
        // the screens beneath. The flag is only ever added here, with the others kept.
        if (!IsWidePhoneLayout(screen))
            picker.SetFlags(picker.GetFlags() | CBaseScreen::FLAG_HIDE_BENEATH);
        return static_cast<float>(screen.width / 2);
    }
    if (!map)
        return static_cast<float>(screen.width) * 0.5f;
    const SPlayArea area = map->GetPlayArea();
    return (area.MinX + area.MaxX) * 0.5f;
}

bool RoundEndKeepsOpen(const CGameScreen* game, bool bossGamesToo)
{
    // Without a game there is no mode to ask about, so the picker closes. A missing profile only
    // skips the Vuraravori test; the boss test still runs.
    if (!game)
        return false;
    const CGameProfile* record = game->GetGameProfile();
    if (record && record->m_Mode == CGameProfile::Vuraravori)
        return true;
    return bossGamesToo && game->GetPacket().gameType == BossGame;
}

CBaseTower* NearestTower(const std::vector<CBaseTower*>& candidates, CVec2 point)
{
    CBaseTower* nearest = nullptr;
    // Distances are compared squared, which spares the root: the limit is 65 * 65 = 4225. A tower
    // at offset (39, 52) gives 1521 + 2704 = 4225 and is not picked, as the comparison is strict.
    // The same strictness keeps the earlier of two equally near towers.
    float best = PickRadius * PickRadius;
    for (CBaseTower* tower : candidates)
    {
        const CVec2 offset = tower->GetXY() - point;
        const float squared = offset.x * offset.x + offset.y * offset.y;
        if (squared < best)
        {
            best = squared;
            nearest = tower;
        }
    }
    return nearest;
}
} // namespace Pickers

CPickerScreen::CPickerScreen(const std::string& name, CGameSystemPointers* pointers)
    : CPuffetsBaseScreen(name, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

CPickerScreen::~CPickerScreen() = default;

void CPickerScreen::Init(const IScreenData* data)
{
    CPuffetsBaseScreen::Init(data);
    StartUsingAsset(CAssetBag::Texture, Pickers::InGameSheet);
    StartUsingAsset(CAssetBag::Font, Pickers::HintFont);
    CObserver<CRoundEndedEvent>::Subscribe(m_pEventManager);
    CObserver<CLostGameEvent>::Subscribe(m_pEventManager);
    CObserver<CTowerRemovedEvent>::Subscribe(m_pEventManager);
}

void CPickerScreen::Uninit()
{
    // Mirrors the subscriptions of Init, before the base is torn down, so that no event reaches a
    // picker that has ended.
    CObserver<CRoundEndedEvent>::Unsubscribe(m_pEventManager);
    CObserver<CLostGameEvent>::Unsubscribe(m_pEventManager);
    CObserver<CTowerRemovedEvent>::Unsubscribe(m_pEventManager);
    CPuffetsBaseScreen::Uninit();
}

void CPickerScreen::Cancel()
{
    if (m_pInput)
        m_pInput->Reset();
    KillScreen(this);
}

void CPickerScreen::AppEnteredBackground()
{
    CPuffetsBaseScreen::AppEnteredBackground();
    Cancel();
}

bool CPickerScreen::KeepsOpenAtRoundEnd() const
{
    // The false means that boss games close the picker as well; a picker that should survive them
    // overrides this method.
    return Pickers::RoundEndKeepsOpen(m_pSystemPointers ? m_pSystemPointers->m_pGameScreen : nullptr, false);
}

void CPickerScreen::HandleEvent(CRoundEndedEvent* /*event*/)
{
    if (!KeepsOpenAtRoundEnd())
        Cancel();
}

void CPickerScreen::HandleEvent(CLostGameEvent* /*event*/)
{
    Cancel();
}
