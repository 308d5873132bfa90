#pragma once

#include "Events/Observer.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CCompoundSprite;
class CGameSystemPointers;
class CSprite;
struct GameTime;

// (start time, end time) of the props animation for one round.
using tRoundAnimationTimeVec = std::vector<std::pair<float, float>>;

// The props of a map: one compound sprite from "<map>.props" in the map's folder, drawn over the
// background in the layers its top-level actors belong to, stepped forward with the rounds and
// clipped to a window (animated for the actors of layer 16). Main thread only.
class CPropManager : public CObserver<CRoundEndedEvent>,
                     public CObserver<CRoundSetEvent>,
                     public CObserver<CRoundStartedEvent>,
                     public CObserver<CTowerRemovedEvent>
{
public:
    // Layer flags of top-level actors, each drawn by the passes whose mask shares a bit.
    static constexpr uint32_t LayerGround = 1;
    static constexpr uint32_t LayerScissored = 16;
    // Frame of the plinth sheets for a tower type without an icon.
    static constexpr float NoIconFrame = 17.0f;
    static constexpr const char* LevelFolder = "Assets/JSON/LevelDefinitions/";

    // One key of the animated window: at time, the window's left edge and its width, both
    // relative to the props' x.
    struct SScissorKey
    {
        float time;
        float x;
        float width;
    };

    CPropManager() = default;
    ~CPropManager() override;
    CPropManager(const CPropManager&) = delete;
    CPropManager& operator=(const CPropManager&) = delete;

    void SetGameSystemPointers(CGameSystemPointers* pointers) { m_pGameSystemPointers = pointers; }
    // The map's effect flags (eMapEffect), told by the map once it has read them.
    void SetMapEffects(uint32_t effects) { m_MapEffects = effects; }

    // The map's props at the design centre shifted by offset, with their options and round
    // events; false (and no props) when there are none.
    bool Load(const std::string& mapName, const CVec2& offset);
    void Process(const GameTime& time);
    void Draw(uint32_t layerMask);

    void HandleEvent(CRoundEndedEvent* event) override;
    void HandleEvent(CRoundStartedEvent* event) override;
    void HandleEvent(CRoundSetEvent* event) override;
    void HandleEvent(CTowerRemovedEvent* event) override;

    // The first top-level nested compound built from the definition of that name.
    CCompoundSprite* FindProp(const std::string& name) const;
    void SetPropFrame(const std::string& name, float time);
    void SetPropFrameForTowerType(const std::string& name, uint64_t towerType);
    void ShowProp(const std::string& name);
    void HideProp(const std::string& name);
    // A tower left a crucible plinth: the plinth on its side (by x, against half the screen width)
    // shows no icon and no glow.
    void ClearCruciblePlinth(float towerX);
    // Time 0 and looping, for the actor and every compound nested under it.
    void RestartPropAnimations(CCompoundSprite* actor);
    // Stops every top-level nested compound at the time.
    void SetPropAnimationsTime(float time);

    CCompoundSprite* GetProps() const { return m_pProps; }
    uint32_t GetPropLayers(const CSprite* actor) const;
    const tRoundAnimationTimeVec& GetRoundSteps() const { return m_RoundSteps; }
    const tRoundAnimationTimeVec& GetStartRoundSteps() const { return m_StartRoundSteps; }
    const std::vector<SScissorKey>& GetScissorKeys() const { return m_ScissorKeys; }
    bool IsBetweenRounds() const { return m_BetweenRounds; }

private:
    bool LoadMap(const std::string& mapName, const CVec2& offset);
    void StartNestedProp(CCompoundSprite& nested);
    void ExtractPropInfo();
    void ExtractAnimationSteps(const std::string& optionName, tRoundAnimationTimeVec& steps);
    void ExtractScissorAnimation();
    void PushAnimatedScissor();
    void PlayStep(const tRoundAnimationTimeVec& steps, int32_t round);

    CGameSystemPointers* m_pGameSystemPointers = nullptr;
    CCompoundSprite* m_pProps = nullptr;
    std::map<const CSprite*, uint32_t> m_PropLayers;
    tRoundAnimationTimeVec m_RoundSteps;
    tRoundAnimationTimeVec m_StartRoundSteps;
    std::vector<SScissorKey> m_ScissorKeys;
    bool m_BetweenRounds = false;
    uint32_t m_MapEffects = 0;
};

// The frame of a tower type's icon on the plinth sheets; NoIconFrame for types without one.
float GetTowerIconFrame(uint64_t towerType);
