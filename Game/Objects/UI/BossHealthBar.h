#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Objects/UI/PanelSlide.h"
#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>
#include <string>

class CColouredQuad;
class CCompoundSprite;
class CGameSystemPointers;
class CTextObject;
namespace ZLT5
{
class CScissorObject;
}

// The boss's health at the top of the HUD in boss games: a red-to-green bar clipped to the
// health left, the boss's icon in its frame, the armour gauge of a shielded boss and an optional
// name. It slides in when shown and is invisible while not shown; a popped boss empties it.
// Main thread only.
class CBossHealthBar : public CBasePositionableObject, public CObserver<CPuffetPoppedEvent>
{
public:
    static constexpr const char* LayoutFolder = "Assets/JSON/Bosses/";
    static constexpr const char* LayoutFile = "boss_health_bar.json";
    static constexpr const char* ArmourFile = "raruzerizev_armoured_health.json";
    // The name's font: whoever shows the bar keeps it loaded.
    static constexpr const char* NameFont = "oetztype_24_black_stroke";
    static constexpr float ClipWidth = 559.0f;
    static constexpr float ClipHeight = 26.0f;
    static constexpr float EmptyPoseTime = 4.0f;
    static constexpr uint32_t IconActor = 11;
    static constexpr uint32_t BarParentActor = 5;

    CBossHealthBar(CGameSystemPointers* pointers, const std::string& name, uint32_t bossType, CVec2 shown,
                   CVec2 hidden);
    ~CBossHealthBar() override;

    void SetShown(bool shown, bool force);
    // 0 is empty, 1 full; a value outside is clamped.
    void SetHealthFraction(float fraction);
    // Health over the maximum, in [0, 1]; 0 for a maximum of 0 or less.
    static float HealthFraction(float health, float maximum);
    void Process(const GameTime& time) override;
    void HandleEvent(CPuffetPoppedEvent* event, bool& consumed) override;

    bool IsShown() const { return m_Slide.IsShown(); }
    float GetHealthFraction() const { return m_fFraction; }
    ZLT5::CScissorObject* GetClipBox() const { return m_pClipBox; }
    CCompoundSprite* GetLayout() const { return m_pLayout; }
    CCompoundSprite* GetArmourGauge() const { return m_pArmourGauge; }

private:
    void BuildBar(CBasePositionableObject& parent);
    void UpdateArmourGauge();

    CGameSystemPointers* m_pPointers = nullptr;
    CCompoundSprite* m_pLayout = nullptr;
    CCompoundSprite* m_pArmourGauge = nullptr;
    ZLT5::CScissorObject* m_pClipBox = nullptr;
    CColouredQuad* m_pLowQuad = nullptr;
    CColouredQuad* m_pHighQuad = nullptr;
    CTextObject* m_pName = nullptr;
    CPanelSlide m_Slide;
    float m_fFraction = 1.0f;
};
