#pragma once

#include "Game/Objects/UI/CardUpgrades.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <memory>
#include <string>

class CCompoundSprite;
class CSprite;
class CTextObject;

namespace PARTICLES
{
class CFadeWithGrav;
class CParticleEmitter;
} // namespace PARTICLES

// One card of the agent shop's deck: the agent's picture, name, price and description on the
// two-sided card, the number owned on a small parchment in the front's top-left corner, and the
// progress toward the agent's Pro version on the experience bar. A purchase animates the count:
// it dips, grows, switches to the new number at its largest with a sparkle burst and the unlock
// flare, and shrinks back. Only the Wexmoor agent, while the player has not yet viewed it, is new
// and carries the shop's glow. Main thread only.
class CAgentItem : public CCardUpgrades
{
public:
    static constexpr uint32_t PriceText = 339;
    static constexpr uint32_t XpText = 275;
    static constexpr uint32_t ProText = 277;
    static constexpr const char* XpBarSheet = "shared_sheet";
    static constexpr const char* XpBarSprite = "green_xp_bar";
    static constexpr const char* CountParchmentSprite = "newshared_mini_parchment";
    static constexpr const char* FrontParchmentFile = "wooden_card_parchment_large.json";
    static constexpr const char* ProParchmentFile = "wooden_card_parchment_larger.json";
    static constexpr const char* FlareFile = "padlock_unlock_flare.json";
    static constexpr float CountParchmentScale = 1.25f;
    // The count's animation: a dip, a grow to the switch, a shrink back.
    static constexpr float DipScale = 0.8f;
    static constexpr float GrownScale = 1.8f;
    static constexpr float StepSeconds = 0.2f;
    static constexpr float ShrinkSeconds = 0.15f;
    static constexpr double BurstSeconds = 0.4;
    static constexpr uint32_t SparkleCount = 16;

    CAgentItem(CSprite* picture, uint64_t towerType, const std::string& name, uint32_t cost,
               const std::shared_ptr<CFont>& font, CBasePositionableObject* backLayout,
               CGameSystemPointers* systems, IButtonDelegate* delegate, int32_t index,
               const std::string& iconName, const std::shared_ptr<CFont>& secondFont);
    ~CAgentItem() override;

    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;
    void PreDestroyChildren() override;

    // At once, or through the count animation (the number switches at its peak).
    void SetCount(int32_t count, bool immediate);
    // A threshold of 0 shows an empty bar.
    void SetXP(uint32_t xp, uint32_t threshold);
    void SetPro(bool pro);
    // Places the glow over the picture; null only forgets it.
    void SetGlow(CCompoundSprite* glow);

    uint64_t GetTowerType() const { return m_TowerType; }
    uint32_t GetCost() const { return m_Cost; }
    const std::string& GetName() const { return m_Name; }
    const std::string& GetIconName() const { return m_IconName; }
    int32_t GetIndex() const { return m_Index; }
    bool IsPro() const { return m_bPro; }
    bool IsNew() const { return m_bNew; }
    int32_t GetShownCount() const { return m_ShownCount; }
    CTextObject* GetCountText() const { return m_pCountText; }
    CCompoundSprite* GetGlow() const { return m_pGlow; }
    CCompoundSprite* GetFlare() const { return m_pFlare; }
    CCompoundSprite* GetBackParchment() const { return m_pBackParchment; }
    const PARTICLES::CParticleEmitter* GetEmitter() const { return m_pEmitter.get(); }

private:
    void BuildCountParchment(const std::shared_ptr<CFont>& font);
    void BuildEmitter();
    CCompoundSprite* MakeParchment(const char* file, CBasePositionableObject* layer) const;
    void SwitchCount();
    float XpBarSpan() const;

    uint64_t m_TowerType;
    uint32_t m_Cost;
    std::string m_Name;
    std::string m_IconName;
    int32_t m_Index;
    bool m_bPro = false;
    bool m_bNew = false;
    int32_t m_PendingCount = 0;
    int32_t m_ShownCount = 0;
    CSprite* m_pPicture;                          // the card's
    CTextObject* m_pCountText = nullptr;          // the card's
    CCompoundSprite* m_pFrontParchment = nullptr; // the card's
    CCompoundSprite* m_pBackParchment = nullptr;  // the card's
    CCompoundSprite* m_pFlare = nullptr;          // the card's
    CCompoundSprite* m_pGlow = nullptr;           // the shop's
    std::unique_ptr<PARTICLES::CFadeWithGrav> m_pSparkleFade;
    std::unique_ptr<PARTICLES::CParticleEmitter> m_pEmitter;
    TRANS_ID m_CountTransition = InvalidTransition;
    bool m_bCountRunning = false;
};
