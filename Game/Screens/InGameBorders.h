#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/PuffetsBaseScreen.h"

#include <memory>
#include <string>

class CColouredQuad;
class CGameScreen;
class CSprite;

struct SInGameBordersData : public IScreenData
{
    CGameScreen* GameScreen = nullptr;
};

// "InGameBorders": on tablets, where the map is narrower than the screen, wood fills the margins
// left and right of it, finished by an edge sprite at each side of the map. Nothing elsewhere.
// The game screen makes it itself, right after the HUD.
class CInGameBorders : public CPuffetsBaseScreen
{
public:
    static constexpr const char* ScreenName = "InGameBorders";
    static constexpr const char* Sheet = "in_game_edges";
    // Up to this map offset the edges are wooden.
    static constexpr float WoodenEdgesUpTo = 40.0f;
    static constexpr float MarginWidth = 100.0f;

    explicit CInGameBorders(CGameSystemPointers* pointers);
    ~CInGameBorders() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Draw() override;

    bool IsShown() const { return m_bShown; }
    // The edge frames' name before "_left" and "_right"; empty when not shown.
    const std::string& GetEdgeFrames() const { return m_EdgeFrames; }
    const CSprite* GetEdge(int32_t side) const { return side == 0 ? m_pLeftEdge.get() : m_pRightEdge.get(); }

private:
    bool m_bShown = false;
    CGameScreen* m_pGameScreen = nullptr; // not owned
    std::string m_EdgeFrames;
    std::unique_ptr<CSprite> m_pLeftEdge;
    std::unique_ptr<CSprite> m_pRightEdge;
    std::unique_ptr<CColouredQuad> m_pLeftMargin;
    std::unique_ptr<CColouredQuad> m_pRightMargin;
};
