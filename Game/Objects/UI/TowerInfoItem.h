#pragma once

#include "Game/Objects/UI/Card.h"
#include "Graphics/Objects/ButtonDelegate.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CCompoundSprite;
class CFont;
class CSprite;
class CSpriteButton;
class CTextObject;
struct STowerInfo;

namespace PARTICLES
{
class CFadeWithGrav;
class CParticleEmitter;
} // namespace PARTICLES

// The card of one tower type on the tower information screen: portrait, name, two upgrade bars
// of four pips (one pip per level-up tier the player has unlocked), a padlock while the tower
// is locked, the icon of an owned premium skin, an info button and an unlock button that buys
// the next level-ups. The screen marks newly unlocked towers and calls PlayUnlockAnimations
// when a card becomes the centred one: the padlock breaks open with a burst of sparkles, and
// the pips of new tiers pop in one after another, each with a burst. A card with a highlight
// wiggles to draw attention while the run's shared budget of wiggles lasts.
class CTowerInfoItem : public CCard, public IButtonDelegate
{
public:
    static constexpr const char* InfoButtonName = "InfoButton";
    static constexpr const char* UnlockButtonName = "UnlockTower";
    static constexpr const char* BarFile = "card_upgrade_bar.json";
    static constexpr const char* PadlockUnlockingFile = "padlock_unlocking.json";
    static constexpr const char* UnlockFlareFile = "padlock_unlock_flare.json";
    static constexpr int32_t TiersPerPath = 4;
    static constexpr float PipGap = 0.35f;
    static constexpr float PipPopSeconds = 0.25f;
    static constexpr uint32_t PipBurst = 8;
    static constexpr uint32_t PadlockBurst = 20;
    static constexpr int32_t WigglesPerRun = 5;
    // Lifted out of its deck by the screen, the card is drawn this much lower.
    static constexpr float LiftedY = 38.0f;

    // The card adopts the portrait and the highlight (both may be null). The pops and the wiggle
    // live in the given transition registry.
    CTowerInfoItem(CBasePositionableObject* portrait, CBasePositionableObject* highlight, uint64_t towerType,
                   STowerInfo* towerInfo, const std::shared_ptr<CFont>& nameFont,
                   CBasePositionableObject* content, CGameSystemPointers* systems, IButtonDelegate* delegate,
                   CTransitions* transitions);
    ~CTowerInfoItem() override;

    void Draw(bool drawChildren) override;
    void Process(const GameTime& time) override;
    void PreDestroyChildren() override;
    // Rebuilds the lock state, the pips and the unlock button from the player's profile.
    void Refresh() override;
    // Disabling touches the unlock button only; enabling refreshes the face.
    void SetButtonsDisabled(bool disabled) override;
    // A press beginning on the unlock button stops the deck's dragging until the touch ends.
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    // The padlock's unlock animation is to play on the next PlayUnlockAnimations.
    void MarkTowerUnlockPending();
    // Plays what is pending once: the padlock opening, and the pops of the tiers the player has
    // not seen, whose seen counts go to the profile at once.
    void PlayUnlockAnimations();

    // The process-wide budget of attention wiggles, shared by every card of a run.
    static int32_t GetRemainingAttentionWiggles();
    static void ResetAttentionWiggles();

    uint64_t GetTowerType() const { return m_TowerType; }
    STowerInfo* GetTowerInfo() const { return m_pTowerInfo; }
    CSprite* GetPip(int32_t path, int32_t tier) const;
    CSprite* GetPadlock() const { return m_pPadlock; }
    CCompoundSprite* GetPadlockUnlocking() const { return m_pPadlockUnlocking; }
    CCompoundSprite* GetUnlockFlare() const { return m_pUnlockFlare; }
    CSpriteButton* GetInfoButton() const { return m_pInfoButton; }
    CSpriteButton* GetUnlockButton() const { return m_pUnlockButton; }
    CTextObject* GetNameText() const { return m_pNameText; }
    CTextObject* GetAllUnlockedText() const { return m_pAllUnlockedText; }
    CSprite* GetSkinIcon() const { return m_pSkinIcon; }
    CBasePositionableObject* GetPortrait() const { return m_pPortrait; }
    CCompoundSprite* GetBar(int32_t path) const { return m_PathBars[static_cast<size_t>(path)]; }
    const PARTICLES::CParticleEmitter* GetPipEmitter() const { return m_pPipEmitter.get(); }
    const PARTICLES::CParticleEmitter* GetPadlockEmitter() const { return m_pPadlockEmitter.get(); }
    bool IsTierPopRunning() const { return m_bTierPopRunning; }
    bool IsTierUnlockPending() const { return m_bTierUnlockPending; }
    bool IsWiggling() const { return m_WiggleTransition != InvalidTransition; }

    CBasePositionableObject* GetHighlight() const { return m_pHighlight; }

private:
    void BuildBarsAndPips();
    void BuildPadlock();
    void BuildSkinIcon();
    void BuildButtons(const std::shared_ptr<CFont>& nameFont);
    void BuildEmitters();
    void StartWiggle();
    // The tiers unlocked on the path, counted from the first: the highest unlocked tier + 1.
    int32_t CountUnlockedTiers(uint32_t path) const;
    void ShowLockedFace();
    void ShowUnlockedFace();
    void ProcessParts(const GameTime& time);
    void ProcessTierPops();
    void ClearPops();
    void ProcessWiggle();
    // One burst of the emitter's count at the object's place on the card.
    void Burst(PARTICLES::CParticleEmitter& emitter, const CBasePositionableObject& at, const CVec2& offset);
    void DrawParticles(PARTICLES::CParticleEmitter* emitter);

    IButtonDelegate* m_pDelegate;
    uint64_t m_TowerType;
    STowerInfo* m_pTowerInfo;
    CBasePositionableObject* m_pPortrait;
    CBasePositionableObject* m_pHighlight;
    CSprite* m_pSkinIcon = nullptr;
    CTextObject* m_pNameText = nullptr;
    std::array<CCompoundSprite*, 2> m_PathBars{};
    std::array<CSprite*, 8> m_TierPips{};
    CSpriteButton* m_pInfoButton = nullptr;
    CSprite* m_pPadlock = nullptr;
    CCompoundSprite* m_pPadlockUnlocking = nullptr;
    CCompoundSprite* m_pUnlockFlare = nullptr;
    CSpriteButton* m_pUnlockButton = nullptr;
    CTextObject* m_pAllUnlockedText = nullptr;
    bool m_bTowerUnlockPending = false;
    bool m_bTierUnlockPending = false;
    bool m_bTierPopRunning = false;
    std::unique_ptr<PARTICLES::CFadeWithGrav> m_pSparkleModifier;
    std::unique_ptr<PARTICLES::CParticleEmitter> m_pPadlockEmitter;
    std::unique_ptr<PARTICLES::CParticleEmitter> m_pPipEmitter;
    std::vector<TRANS_ID> m_PopTransitions;
    std::vector<CSprite*> m_PoppingPips;
    CTransitions* m_pCardTransitions;
    TRANS_ID m_WiggleTransition = InvalidTransition;
};
