#pragma once

#include "Game/Objects/UI/CardUpgrades.h"

#include <cstdint>
#include <memory>
#include <string>

class CCompoundSprite;
class CSprite;
struct SLabInfo;

namespace PARTICLES
{
class CFadeWithGrav;
class CParticleEmitter;
} // namespace PARTICLES

// One card of the zedezo lab: a lab item's icon and name, its level out of 13 on an orange bar,
// the price of the next level on its card button and what the next level gives on its back.
// At the item's cap the card button gives way to an on/off toggle and, while a higher mastery
// level remains, a plank on the bar names the mastery level that raises the cap. A purchase
// makes the card sparkle and flash. Every button reports to the lab, which decides what a press
// does. Main thread only.
class CZedezoLabItem : public CCardUpgrades
{
public:
    static constexpr uint32_t HighestLevel = 13;
    static constexpr uint32_t LevelText = 280;
    static constexpr uint32_t PriceText = 339;
    static constexpr uint32_t PlankText = 2804;
    static constexpr const char* BarSheet = "shared_sheet";
    static constexpr const char* BarSprite = "orange_xp_bar";
    static constexpr const char* PlankSprite = "plank";
    static constexpr const char* SparkleSprite = "sparkle_shared";
    static constexpr const char* FlareFile = "padlock_unlock_flare.json";
    static constexpr uint32_t SparkleCount = 16;
    static constexpr double BurstSeconds = 0.4;

    CZedezoLabItem(CSprite* icon, const std::string& name, const SLabInfo* info, const std::shared_ptr<CFont>& font,
                   CBasePositionableObject* cardBody, CGameSystemPointers* systems, IButtonDelegate* delegate,
                   int32_t index, const std::shared_ptr<CFont>& secondFont);
    ~CZedezoLabItem() override;

    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;
    void PreDestroyChildren() override;

    // Shows the level, never above the cap; at the cap the toggle replaces the card button.
    void SetLevel(uint32_t level);
    void SetPriceText(uint32_t price);
    // A sparkle burst at the end of the bar's fill and the unlock flare.
    void PlayUpgradeEffect();

    const std::string& GetName() const { return m_Name; }
    const SLabInfo* GetInfo() const { return m_pInfo; }
    int32_t GetIndex() const { return m_Index; }
    uint32_t GetShownLevel() const { return m_ShownLevel; }
    CBasePositionableObject* GetMasteryPlank() const { return m_pMasteryPlank; }
    CTextObject* GetPlankText() const { return m_pPlankText; }
    CSprite* GetMasteryBadge() const { return m_pMasteryBadge; }
    CCompoundSprite* GetFlare() const { return m_pFlare; }
    const PARTICLES::CParticleEmitter* GetEmitter() const { return m_pEmitter.get(); }

private:
    int32_t MasteryLevel() const;
    std::string Text(uint32_t number) const;
    void BuildEmitter();
    void BuildMasteryPlank(const std::shared_ptr<CFont>& font);
    float BarSpan() const;

    std::string m_Name;
    const SLabInfo* m_pInfo;
    int32_t m_Index;
    uint32_t m_ShownLevel = 0;
    CCompoundSprite* m_pFlare = nullptr;                // the card's
    CBasePositionableObject* m_pMasteryPlank = nullptr; // the bar's
    CTextObject* m_pPlankText = nullptr;                // the plank's
    CSprite* m_pMasteryBadge = nullptr;                 // the plank's
    std::unique_ptr<PARTICLES::CFadeWithGrav> m_pSparkleFade;
    std::unique_ptr<PARTICLES::CParticleEmitter> m_pEmitter;
};
