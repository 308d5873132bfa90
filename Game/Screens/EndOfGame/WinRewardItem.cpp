/*
 * Builds, animates and draws one reward of a win popup: an icon with a text below it and, where
 * the bonus differs, a strike and a second value. The constructor creates two paused transitions.
 * Start resumes the first, Process copies its value into the scales, and when it ends Land fires
 * the sparkles and starts the looping pulse, which from then on drives the icon alone. The fade
 * cycle is handed in and is read here, not created or deleted. The functions at the end word the
 * amounts.
 */
#include "Game/Screens/EndOfGame/WinRewardItem.h"

#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/UI/SparkleLayer.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Math/Transitions/Transitions.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
const CRGBA RewardTextColour(72, 184, 255, 255);
const CRGBA RewardBonusColour(255, 204, 0, 255);
constexpr float RewardTextY = 40.0f;
constexpr float PulseSeconds = 1.0f;
constexpr float SparkleLifetime = 1.0f;
constexpr float SparkleLifetimeSpread = 0.2f;
constexpr float SparkleSpeed = 100.0f;
constexpr float SparkleSpeedSpread = 50.0f;
} // namespace

CWinRewardItem::CWinRewardItem(CGameSystemPointers* pointers, CBasePositionableObject* icon,
                               const std::shared_ptr<CFont>& font, const std::string& text,
                               const std::string& bonusText, SSpriteInfo* sparkle, TRANS_ID fadeCycle,
                               float pulseStart, float pulseEnd, bool fadeAlways)
    : m_pSystemPointers(pointers), m_pTransitions(pointers ? pointers->m_pTransitions : nullptr),
      m_pIcon(icon), m_FadeCycle(fadeCycle), m_bFadeAlways(fadeAlways), m_fPulseStart(pulseStart),
      m_fPulseEnd(pulseEnd)
{
    if (m_pIcon)
    {
        AddChild(m_pIcon);
        m_pIcon->SetScale(0.0f, 0.0f);
    }
    if (m_pTransitions)
    {
        m_AppearTransition = m_pTransitions->CreateTransition(0, true);
        // The first step holds the scale at 0 for 0.3 seconds and the second grows it in another
        // 0.3, so an item takes 0.6 seconds to appear. The final scale is capped at 1: a pulseEnd
        // of 1.15 ends at 1.0, one of 0.7 at 0.7.
        m_pTransitions->AddStep(m_AppearTransition, TRANSITION_BOUNCE_IN, 0.0f, 0.0f, StepSeconds);
        m_pTransitions->AddStep(m_AppearTransition, TRANSITION_BACK_OUT, 0.0f, std::min(pulseEnd, 1.0f),
                                StepSeconds);
        m_pTransitions->PauseTransition(m_AppearTransition);
        m_PulseTransition = m_pTransitions->CreateTransition(0, true);
        m_pTransitions->AddStep(m_PulseTransition, TRANSITION_BACK_AND_FORTH, pulseStart, pulseEnd,
                                PulseSeconds);
        m_pTransitions->SetLooping(m_PulseTransition, true);
        m_pTransitions->PauseTransition(m_PulseTransition);
    }
    m_pTextContainer = new CBasePositionableObject();
    m_pTextContainer->SetXY(0.0f, RewardTextY);
    m_pTextContainer->SetScale(0.0f, 0.0f);
    AddChild(m_pTextContainer);
    m_pText = new CTextObject(CVec2(0.0f, 0.0f), font, text);
    m_pText->SetColour(RewardTextColour, 0);
    m_pTextContainer->AddChild(m_pText);
    m_pBonusText = new CTextObject(CVec2(0.0f, 0.0f), font, bonusText);
    m_pBonusText->SetColour(RewardBonusColour, 0);
    m_pTextContainer->AddChild(m_pBonusText);
    // A bonus that reads the same as the value is hidden, so callers can pass both texts without
    // comparing them. The hidden object still exists for GetBonusText.
    if (bonusText.empty() || bonusText == text)
        m_pBonusText->SetVisible(false);
    else
    {
        m_pText->RefreshVertices();
        m_pBonusText->RefreshVertices();
        // Each text moves by its own scaled half height, the value up and the bonus down, so their
        // edges meet at the container's origin.
        m_pText->SetY(-(m_pText->GetHalfH() * m_pText->GetScale().y));
        m_pBonusText->SetY(m_pBonusText->GetHalfH() * m_pBonusText->GetScale().y);
        CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
        m_pStrike = new CSprite(
            textures ? textures->GetSpriteInfoPtr("congrats_rewards_popup", "stroke_yellow") : nullptr, false,
            m_pText->GetX(), m_pText->GetY() + 2.0f);
        const float strikeWidth = m_pStrike->GetW();
        // The stroke is stretched to the text's width plus 4: a text 96 wide and a stroke 50 wide
        // give a scale of 2. The test avoids a division by zero.
        if (strikeWidth > 0.0f)
            m_pStrike->SetScale((m_pText->GetScaledW() + 4.0f) / strikeWidth, 1.0f);
        // The strike goes with the texts, placed in their frame.
        m_pTextContainer->AddChild(m_pStrike);
    }
    if (sparkle)
        m_pSparkles = std::make_unique<CSparkleLayer>(
            sparkle, CSparkleLayer::SSettings{SparkleCount, SparkleLifetime, SparkleLifetimeSpread,
                                              SparkleSpeed, SparkleSpeedSpread});
}

CWinRewardItem::~CWinRewardItem()
{
    if (m_pTransitions)
    {
        m_pTransitions->DeleteTransition(m_PulseTransition);
        m_pTransitions->DeleteTransition(m_AppearTransition);
    }
    // PreDestroyChildren clears this flag when the tree destroys the children itself, so they are
    // not destroyed a second time here.
    if (m_bOwnsParts)
        DestroyChildren();
}

void CWinRewardItem::PreDestroyChildren()
{
    m_bOwnsParts = false;
    m_pIcon = nullptr;
    m_pText = nullptr;
    m_pBonusText = nullptr;
    m_pStrike = nullptr;
    m_pTextContainer = nullptr;
}

void CWinRewardItem::Start()
{
    m_bStarted = true;
    if (m_pTransitions)
        m_pTransitions->ResumeTransition(m_AppearTransition);
}

// An item without transitions counts as appeared, so a caller waiting for its turn is not held up.
bool CWinRewardItem::HasAppeared() const
{
    return m_AppearTransition < 0 || !m_pTransitions || m_pTransitions->IsEnded(m_AppearTransition);
}

void CWinRewardItem::Process(const GameTime& time)
{
    if (!m_pTransitions)
        return;
    const float appear = m_pTransitions->GetValue(m_AppearTransition);
    if (m_pIcon)
        m_pIcon->SetScale(appear, appear);
    if (m_pTextContainer)
        m_pTextContainer->SetScale(appear, appear);
    ApplyFade();
    if (m_pSparkles)
        m_pSparkles->Process(time);
    if (m_pTransitions->HasJustEnded(m_AppearTransition))
        Land();
    // This overrides the icon scale set from the appear transition above. The text container keeps
    // the appear transition's last value and does not pulse.
    if (m_pTransitions->IsEnded(m_AppearTransition) && m_pIcon)
    {
        const float pulse = m_pTransitions->GetValue(m_PulseTransition);
        m_pIcon->SetScale(pulse, pulse);
    }
}

void CWinRewardItem::ApplyFade()
{
    // Unless m_bFadeAlways is set, a paused cycle leaves the alpha alone. With it set, the paused
    // cycle's value applies from the first frame, so a cycle starting at 0 keeps the item hidden.
    if (m_FadeCycle == InvalidTransition || (!m_bFadeAlways && !m_pTransitions->IsRunning(m_FadeCycle)))
        return;
    const float alpha = m_pTransitions->GetValue(m_FadeCycle);
    if (auto* sprite = dynamic_cast<CSprite*>(m_pIcon))
        sprite->SetAlphaRecursive(alpha, CColouredQuad::AllCorners);
    for (CTextObject* text : {m_pText, m_pBonusText})
        if (text)
            text->SetAlpha(alpha);
}

void CWinRewardItem::Land()
{
    if (m_pSparkles)
    {
        // The sparkle layer is not a child of the item, so it needs the absolute position, read
        // after the matrix is brought up to date. An item without sparkles lands without the sound
        // too.
        UpdateMatrix(true);
        const CVec3 at = GetAbsolutePosition();
        m_pSparkles->SetXY(at.x, at.y);
        m_pSparkles->Burst();
        C_GameSFXManager::GetInstance()->PlayCue(LandedCue);
    }
    m_pTransitions->ResumeTransition(m_PulseTransition);
}

const PARTICLES::CParticleEmitter* CWinRewardItem::GetEmitter() const
{
    return m_pSparkles ? &m_pSparkles->GetEmitter() : nullptr;
}

void CWinRewardItem::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    UpdateMatrix(false);
    // The parts are drawn by hand to keep the sparkles over the icon and under the texts.
    if (m_pIcon)
        m_pIcon->Draw(true);
    if (m_pSparkles)
        m_pSparkles->Draw(true);
    if (m_pTextContainer)
        m_pTextContainer->Draw(drawChildren);
}

namespace
{
enum eRewardAmountText : uint32_t
{
    AmountSeparatorText = 2,
    OneTokenAmountText = 372,
    TokensAmountText = 373,
    ExperienceAmountText = 3105,
};

std::string AmountText(const CLoc* loc, uint32_t id)
{
    return loc ? loc->GetText(id) : std::string();
}
} // namespace

std::string SRewardTexts::ZedezoMoney(uint32_t amount, const CLoc* loc)
{
    // With a comma as the separator text, 1500 becomes "$1,500".
    return "$" + StringHelper::FormatNumberWithSeparator(amount, AmountText(loc, AmountSeparatorText));
}

std::string SRewardTexts::Experience(uint32_t amount, const CLoc* loc)
{
    return StringHelper::Format("%u %s", amount, AmountText(loc, ExperienceAmountText));
}

std::string SRewardTexts::Tokens(uint32_t amount, const CLoc* loc)
{
    // Just the amount 1 takes the singular text; 0 takes the plural one.
    return StringHelper::Format("%llu %s", static_cast<unsigned long long>(amount),
                                AmountText(loc, amount == 1 ? OneTokenAmountText : TokensAmountText));
}
