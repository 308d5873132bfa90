/*
 * Runs a reveal in two stages: the star animation plays, and when Process finds it stopped past
 * its middle, Reveal swaps the star for the count and the flare. The stage is not stored but read
 * from the visibility of the parts and the state and time of their animations, so the sequence
 * advances only while Process is called. PlayReveal starts the star directly or through
 * m_RevealTimer, which Process counts down.
 */
#include "Game/Objects/UI/NewSashNotification.h"

#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace
{
CCompoundSprite* MakeSashCompound(CTextureManager* textures, const char* file, const CVec2& position)
{
    SCompoundSprite* definition = textures->LoadCompound(CNewSashNotification::LayoutFolder, file, false);
    if (!definition)
        SKY_LOG("The sash animation '%s%s' is missing; the count shows without it",
                CNewSashNotification::LayoutFolder, file);
    // A null definition is passed on, so the caller still gets an object and has to test only its
    // animation.
    return new CCompoundSprite(position, definition, nullptr);
}

// A compound without an animation (its file was missing) counts as stopped at its start.
bool IsSashAnimationStopped(const CCompoundSprite& compound)
{
    const CAnimationSystem* animation = compound.GetAnimation();
    return !animation || animation->GetState() == ANIMATION_PAUSED;
}

bool IsSashAnimationPastMiddle(const CCompoundSprite& compound)
{
    const CAnimationSystem* animation = compound.GetAnimation();
    // A paused animation may be unplayed or finished, and the time tells which: for a length of 2,
    // time 0 means unplayed and time 2 finished.
    return animation && animation->GetTime() > animation->GetLength() / 2.0f;
}

void PlaySashAnimation(CCompoundSprite& compound)
{
    if (CAnimationSystem* animation = compound.GetAnimation())
        animation->Play(true);
}
} // namespace

void CNewSashNotification::PlayStar()
{
    // Without an animation the star could never be past its middle, so Process would never reveal
    // the count.
    if (m_pStarAnimation->GetAnimation())
        PlaySashAnimation(*m_pStarAnimation);
    else
        Reveal();
}

CNewSashNotification::CNewSashNotification(CTextureManager* textures, const std::shared_ptr<CFont>& font,
                                           const uint32_t& count)
{
    m_pFlare = MakeSashCompound(textures, FlareFile, CVec2(0.0f, 0.0f));
    m_pFlare->SetParent(this);
    m_pFlare->SetVisible(false);
    (new CSprite(textures->GetSpriteInfoPtr("shared_sheet", "new_sash"), false, 0.0f, 0.0f))->SetParent(this);
    m_pCountText = new CTextObject(CountPosition, font, StringHelper::Format("%u", count));
    m_pCountText->SetParent(this);
    m_pCountText->SetVisible(false);
    m_pStarAnimation = MakeSashCompound(textures, StarFile, CVec2(-1.0f, -1.0f));
    m_pStarAnimation->SetParent(this);
}

void CNewSashNotification::PreDestroyChildren()
{
    // Process and IsWaitingToReveal test this pointer, so it must be null once the tree deletes
    // the parts.
    m_pStarAnimation = nullptr;
    m_pCountText = nullptr;
    m_pFlare = nullptr;
}

void CNewSashNotification::PlayReveal(const float& delay)
{
    if (delay == 0.0f)
        PlayStar();
    else
        m_RevealTimer = delay;
}

bool CNewSashNotification::IsWaitingToReveal() const
{
    return m_pStarAnimation && m_pStarAnimation->IsVisible() && IsSashAnimationStopped(*m_pStarAnimation) &&
           !IsSashAnimationPastMiddle(*m_pStarAnimation);
}

void CNewSashNotification::Reveal()
{
    m_pStarAnimation->SetVisible(false);
    m_pCountText->SetVisible(true);
    m_pFlare->SetVisible(true);
    PlaySashAnimation(*m_pFlare);
}

void CNewSashNotification::Process(const GameTime& time)
{
    if (!m_pStarAnimation)
        return; // the parts are being destroyed
    // Reveal hides the star, which makes this test fail from then on.
    if (m_pStarAnimation->IsVisible() && IsSashAnimationStopped(*m_pStarAnimation) &&
        IsSashAnimationPastMiddle(*m_pStarAnimation))
        Reveal();
    // A flare without an animation counts as stopped and is hidden here at once.
    if (m_pFlare->IsVisible() && IsSashAnimationStopped(*m_pFlare))
        m_pFlare->SetVisible(false);
    if (m_RevealTimer > 0.0f)
    {
        m_RevealTimer -= time.deltaSeconds;
        if (m_RevealTimer <= 0.0f)
        {
            m_RevealTimer = 0.0f;
            PlayStar();
        }
    }
}
