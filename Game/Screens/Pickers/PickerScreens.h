#pragma once

#include "Events/Observer.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Screens/PuffetsBaseScreen.h"
#include "Math/RGBA.h"
#include "Math/Vec2.h"

#include <memory>
#include <string>
#include <vector>

class CBaseScreen;
class CBaseTower;
class CCompoundSprite;
class CEventManager;
class CFont;
class CTextObject;
class CGameScreen;
class CMap;
class CTextureManager;

// What the pickers over the game share: the target reticules, the dimmed game beneath them, where
// their hint stands and how they pick the tower nearest a touch.
namespace Pickers
{
constexpr const char* ReticuleFolder = "Assets/JSON/WeaponSprites/";
constexpr const char* LargeReticule = "mortar_large_reticule.json";
constexpr const char* SmallReticule = "mortar_small_reticule.json";
constexpr const char* InGameSheet = "InGame";
constexpr const char* HintFont = "oetztype_30_black_stroke";
// A touch picks a tower strictly nearer than this.
constexpr float PickRadius = 65.0f;
// The hint's top, as a share of the screen height.
constexpr float HintTop = 0.05f;
const CRGBA HintRed{233, 0, 0, 255};
const CRGBA DimColour{0, 0, 0, 38};

// The reticule of a tower's target: the small one once a tower in the manual target mode has its
// first path-A upgrade.
const char* ReticuleFor(const CBaseTower& tower);
// A reticule at the point from a compound of the reticule folder; null (logged) when the compound
// cannot be read.
std::unique_ptr<CCompoundSprite> MakeReticule(CTextureManager* textures, CEventManager* events,
                                              const char* file, CVec2 at);
// A hint at the top of the screen, centred on x.
std::unique_ptr<CTextObject> MakeHint(const std::shared_ptr<CFont>& font, const std::string& text, float x,
                                      const CRGBA& colour);
// Darkens the whole screen a little, drawn and forgotten.
void DrawDimmedGame();
// The hint's x: the screen's middle on phones, where the game beneath a picker is hidden on
// narrow ones, and the middle of the map's play area on tablets.
float HintX(CBaseScreen& picker, const CMap* map);
// Whether the end of a round leaves a picker open: always in Vuraravori games, and in boss games
// when asked.
bool RoundEndKeepsOpen(const CGameScreen* game, bool bossGamesToo);
// The candidate nearest the point, strictly within the pick radius; the first of equals.
CBaseTower* NearestTower(const std::vector<CBaseTower*>& candidates, CVec2 point);
} // namespace Pickers

// The base of the pickers over the game ("ManualTargetScreen", "TowerTargetScreen",
// "AircraftPathScreen", "InGameTowerSelectionScreen"): they hold all input while they exist, keep
// the game's sheet and the hint font, and end without their result when the application goes to
// the background, the game is lost or a round ends (outside the games Pickers::RoundEndKeepsOpen
// names). Each says which removed towers end it.
class CPickerScreen : public CPuffetsBaseScreen,
                      public CObserver<CRoundEndedEvent>,
                      public CObserver<CLostGameEvent>,
                      public CObserver<CTowerRemovedEvent>
{
public:
    CPickerScreen(const std::string& name, CGameSystemPointers* pointers);
    ~CPickerScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void AppEnteredBackground() override;

    void HandleEvent(CRoundEndedEvent* event) override;
    void HandleEvent(CLostGameEvent* event) override;

protected:
    // Ends the picker without its result; the touch in progress goes nowhere.
    virtual void Cancel();
    // Whether the end of a round leaves the picker open.
    virtual bool KeepsOpenAtRoundEnd() const;
};
