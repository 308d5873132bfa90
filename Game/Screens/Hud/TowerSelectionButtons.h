#pragma once

#include "Graphics/Objects/BaseScrollerItem.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <memory>
#include <string>

class CCompoundSprite;
class CFont;
class CGameSystemPointers;
class CSprite;
class CTextObject;
struct SSpriteInfo;
struct STowerInfo;

enum eTowerButtonState : int32_t
{
    eAvailable = 0,
    eTooExpensive = 1,
    eUnavailable = 2,
    eLocked = 3,
    eNotSet = 4,
};

// One tower of the tower panels: its icon on a box, a look for whether it can be bought now,
// the new-tower and preferred-zedezo marks, the agents the player holds, a pop when its icon
// comes back after a placement, and a shrink while a finger rests on it. The panel decides the
// state and applies the look; the button owns its sprites and its pop transition.
class CTowerSelectionButtons : public CBaseScrollerItem
{
public:
    static constexpr const char* Sheet = "in_game_hud";
    static constexpr const char* BoxFrame = "tower_thumbs_box";
    static constexpr const char* GreyedSuffix = "_greyed";
    static constexpr const char* PreferredFolder = "Assets/JSON/UILayout/Preferred Zedezo/";
    static constexpr float PressScale = 0.95f;

    // The new-tower mark (may be null) becomes the button's. A null font makes no count labels.
    CTowerSelectionButtons(uint64_t towerType, SSpriteInfo* icon, SSpriteInfo* box,
                           const std::string& towerName, const std::string& iconName,
                           const std::shared_ptr<CFont>& labelFont, CSprite* newTowerMark,
                           CGameSystemPointers* systems);
    ~CTowerSelectionButtons() override;

    void Draw(bool drawChildren) override;
    // The parts are the button's own: a tree-wide destruction must not reach them.
    void PreDestroyChildren() override { RemoveAllChildren(); }
    void Process(const GameTime& time) override;
    // The press look: the icon shrinks while the point rests on an available or too expensive
    // button, and always comes back when the point leaves, whatever the state did meanwhile.
    void UpdateTouch(const CVec2& point) override;

    // Shows the look of the state; frames are looked up once and kept.
    void ApplyLook(eTowerButtonState state);
    eTowerButtonState GetState() const { return m_State; }
    void SetState(eTowerButtonState state) { m_State = state; }

    // Showing restarts the pop from its first step.
    void SetIconHidden(bool hide);
    bool IsIconHidden() const;

    void ShowPreferredMarkSettled();
    void PlayPreferredMarkArriving();
    void PlayPreferredMarkLeaving();
    bool IsPreferredMarkShowing() const;
    bool IsPreferredMarkLeaving() const;

    // The count labels, drawn by the panel after all rows.
    void DrawLabels();
    // The agents lists draw the icon without its box.
    void SetDrawBox(bool draw) { m_bDrawBox = draw; }

    uint64_t GetTowerType() const { return m_TowerType; }
    // The definition the button was made from, which the state decision reads every frame.
    const STowerInfo* GetTowerInfo() const { return m_pTowerInfo; }
    void SetTowerInfo(const STowerInfo* info) { m_pTowerInfo = info; }
    const std::string& GetTowerName() const { return m_TowerName; }
    const std::string& GetIconName() const { return m_IconName; }
    CSprite* GetIcon() const { return m_pIcon.get(); }
    CSprite* GetBox() const { return m_pBox.get(); }
    CSprite* GetUnavailableMark() const { return m_pUnavailableMark.get(); }
    CSprite* GetLock() const { return m_pLock.get(); }
    CSprite* GetNewTowerMark() const { return m_pNewTowerMark.get(); }
    CTextObject* GetProfileAgentsLabel() const { return m_pProfileAgentsLabel.get(); }
    CTextObject* GetGameAgentsLabel() const { return m_pGameAgentsLabel.get(); }
    bool IsPressed() const { return pressedLookApplied; }
    bool IsPopRunning() const;

    // An agent placed with a tap, without being dragged onto the map.
    bool autoPlace = false;

private:
    SSpriteInfo* IconFrame(bool greyed);
    CCompoundSprite* MakePreferredMark(const char* file);
    void UpdateAgentsLabel(CTextObject* label, uint32_t count, uint32_t& shown);
    static void PlayMark(CCompoundSprite* show, CCompoundSprite* hide);

    CGameSystemPointers* m_pSystems;
    bool m_bDrawBox = true;
    std::unique_ptr<CSprite> m_pUnavailableMark;
    std::unique_ptr<CSprite> m_pLock;
    std::unique_ptr<CSprite> m_pIcon;
    std::unique_ptr<CSprite> m_pBox;
    std::unique_ptr<CSprite> m_pNewTowerMark;
    std::unique_ptr<CCompoundSprite> m_pPreferredArriving;
    std::unique_ptr<CCompoundSprite> m_pPreferredLeaving;
    uint64_t m_TowerType;
    const STowerInfo* m_pTowerInfo = nullptr;
    std::string m_TowerName;
    std::string m_IconName;
    eTowerButtonState m_State = eNotSet;
    std::unique_ptr<CTextObject> m_pProfileAgentsLabel;
    std::unique_ptr<CTextObject> m_pGameAgentsLabel;
    // The counts the labels show, so a label is rebuilt only when its count changes.
    uint32_t m_ShownProfileAgents = 0;
    uint32_t m_ShownGameAgents = 0;
    SSpriteInfo* m_pPlainFrame = nullptr;
    SSpriteInfo* m_pGreyedFrame = nullptr;
    TRANS_ID m_PopTransition;
};
