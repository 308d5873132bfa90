#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Math/Transitions/Transitions.h"

#include <cstdint>
#include <memory>
#include <string>

class CFont;
class CGameSystemPointers;
class CLoc;
class CSparkleLayer;
class CSprite;
class CTextObject;
class CTransitions;
struct SSpriteInfo;

namespace PARTICLES
{
class CParticleEmitter;
} // namespace PARTICLES

// The texts of the amounts a win pays, as both win popups show them: "$1,500", "40 XP", "1 token".
struct SRewardTexts
{
    static std::string ZedezoMoney(uint32_t amount, const CLoc* loc);
    static std::string Experience(uint32_t amount, const CLoc* loc);
    static std::string Tokens(uint32_t amount, const CLoc* loc);
};

// One reward of the win popup: an icon that bounces in with its text, a struck-through value
// above a bonus value when the bonus differs, a sparkle burst when it lands, then a slow pulse.
// Invisible until started. A fade cycle, owned by the popup, can fade it in and out.
class CWinRewardItem : public CBasePositionableObject
{
public:
    static constexpr int32_t LandedCue = 13;
    static constexpr float StepSeconds = 0.3f;
    static constexpr uint32_t SparkleCount = 40;

    // The item adopts the icon. No sparkle without a frame; no fade cycle for InvalidTransition.
    CWinRewardItem(CGameSystemPointers* pointers, CBasePositionableObject* icon,
                   const std::shared_ptr<CFont>& font, const std::string& text, const std::string& bonusText,
                   SSpriteInfo* sparkle, TRANS_ID fadeCycle, float pulseStart, float pulseEnd,
                   bool fadeAlways);
    ~CWinRewardItem() override;

    void Start();
    bool HasAppeared() const;
    bool IsStarted() const { return m_bStarted; }

    void Process(const GameTime& time) override;
    void Draw(bool drawChildren) override;
    void PreDestroyChildren() override;

    CBasePositionableObject* GetIcon() const { return m_pIcon; }
    CBasePositionableObject* GetTextContainer() const { return m_pTextContainer; }
    CTextObject* GetText() const { return m_pText; }
    CTextObject* GetBonusText() const { return m_pBonusText; }
    CSprite* GetStrike() const { return m_pStrike; }
    const PARTICLES::CParticleEmitter* GetEmitter() const;

private:
    void ApplyFade();
    void Land();

    CGameSystemPointers* m_pSystemPointers;
    CTransitions* m_pTransitions;
    CBasePositionableObject* m_pIcon;
    CBasePositionableObject* m_pTextContainer = nullptr;
    CTextObject* m_pText = nullptr;
    CTextObject* m_pBonusText = nullptr;
    CSprite* m_pStrike = nullptr;
    TRANS_ID m_AppearTransition = InvalidTransition;
    bool m_bStarted = false;
    TRANS_ID m_FadeCycle;
    bool m_bFadeAlways;
    TRANS_ID m_PulseTransition = InvalidTransition;
    float m_fPulseStart;
    float m_fPulseEnd;
    // Drawn between the icon and the texts; null without a sparkle frame.
    std::unique_ptr<CSparkleLayer> m_pSparkles;
    // The icon and the text are the item's children until the tree destroys them.
    bool m_bOwnsParts = true;
};
