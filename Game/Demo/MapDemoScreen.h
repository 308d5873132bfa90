#pragma once

#include "BaseApplication/BaseScreen.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/Vec2.h"

#include <memory>
#include <string>
#include <vector>

class CBaseTower;
class CBouncyArrow;
class CGameSystemPointers;
class CMap;

// The launcher's --demo map: a map loaded as a game loads it, its props in their draw passes over
// its background, a bouncing arrow at each of its entry markers, and the first towers standing in
// a row across the middle. The map sits in the middle of the screen as in a game; its sheets come
// through the screen's asset bag, so it starts once they are uploaded.
class CMapDemoScreen : public CBaseScreen
{
public:
    static constexpr const char* Name = "MapDemo";
    // The name the launcher's --demo option takes.
    static constexpr const char* DemoName = "map";
    static constexpr const char* DefaultMap = "zedezo_lane";
    // The four towers of the first release, made by the tower factory as a game places them.
    static constexpr const char* TowerSheet = "InGame";
    static constexpr const char* TowerTypes[] = {"ZodaZuzeve", "TackTower", "SniperZedezo", "BombTower"};
    static constexpr float TowerRowY = 160.0f;
    static constexpr float TowerSpacing = 60.0f;

    explicit CMapDemoScreen(const std::string& map);
    ~CMapDemoScreen() override;

    void LoadAssets() override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void Draw() override;

    // Where the map's design area starts on the screen.
    const CVec2& GetMapOffset() const { return m_MapOffset; }
    CMap* GetMap() const { return m_pMap.get(); }
    const std::vector<std::unique_ptr<CBouncyArrow>>& GetArrows() const { return m_Arrows; }
    const std::vector<CBaseTower*>& GetTowers() const;

private:
    void PlaceArrows();
    void PlaceTowers();

    std::string m_MapName;
    CVec2 m_MapOffset;
    std::unique_ptr<CGameSystemPointers> m_pRegistry;
    std::unique_ptr<CMap> m_pMap;
    CBasePositionableObject m_Scene;
    std::vector<std::unique_ptr<CBouncyArrow>> m_Arrows;
};
