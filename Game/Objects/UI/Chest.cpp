/*
 * Runs a once-a-day chest button: the profile's Chest record decides whether it can be tapped, and
 * collecting pays a reward and plays the stars and the comeback text. Process and ProcessRecursive
 * both finish in AfterProcessing, which copies the transition's value onto the text, hides stars
 * that have stopped and calls UpdateState to match the button to the profile. Collect moves
 * NextTime forward, so the next UpdateState disables the chest without a flag kept in the object.
 * The transition lives in the shared CTransitions object: the constructor creates it, Collect
 * restarts it and the destructor deletes it.
 */
#include "Game/Objects/UI/Chest.h"

#include "Game/Managers/DailyRewardsManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <ctime>

namespace
{
constexpr const char* ComebackFont = "map_name_font";
constexpr float FirstFrame = 0.0001f;
constexpr float ComebackDelay = 3.0f;
constexpr float ComebackPop = 0.2f;
constexpr float ComebackHold = 2.0f;
constexpr float ComebackAngle = -10.0f;

// Aims FirstFrame short of the full length: an animation of 2 seconds plays to 1.9999. A sprite
// without an animation is left alone.
void PlayToEnd(CCompoundSprite& sprite)
{
    if (CAnimationSystem* animation = sprite.GetAnimation())
        animation->PlayTo(animation->GetLength() - FirstFrame);
}

// A sprite with no animation counts as not animating, so AfterProcessing keeps such stars hidden.
bool IsAnimating(const CCompoundSprite& sprite)
{
    const CAnimationSystem* animation = sprite.GetAnimation();
    return animation && animation->GetState() != ANIMATION_PAUSED;
}
} // namespace

CChest::CChest(SCompoundSprite* definition, CGameSystemPointers* pointers, const std::string& layoutFolder,
               float scale)
    : CCompoundSpriteButton(pointers ? pointers->m_pInput : nullptr, ButtonName, definition, false, 0.0f,
                            0.0f),
      m_pPointers(pointers), m_pTransitions(pointers ? pointers->m_pTransitions : nullptr), m_Scale(scale)
{
    const float* bounds = GetBounds();
    const float height = bounds[3] - bounds[1];
    CTextureManager* textures = pointers ? pointers->m_pTextureManager : nullptr;
    SCompoundSprite* stars = textures ? textures->LoadCompound(layoutFolder, StarsFile, false) : nullptr;
    if (!stars)
        SKY_LOG("The money chest has no stars %s%s; it opens without them", layoutFolder, StarsFile);
    // The stars are offset by half the chest's height and the text by all of it, both rounded to
    // whole units: a height of 101 gives -50.5, rounded to -51, for the stars and -101 for the
    // text.
    m_pStars = new CCompoundSprite(CVec2(0.0f, std::round(-height / 2.0f)), stars, nullptr);
    for (CCompoundSprite* nested : m_pStars->GetNestedCompounds())
        nested->SetAnimationTime(FirstFrame);
    m_pStars->SetVisible(false);
    AddChild(m_pStars);

    if (pointers && pointers->m_pFontManager)
        m_pFont = pointers->m_pFontManager->GetFont(ComebackFont);
    const std::string text =
        pointers && pointers->m_pLoc ? pointers->m_pLoc->GetText(ComebackText) : std::string();
    m_pComebackText = new CTextObject(CVec2(0.0f, std::round(-height)), m_pFont, text);
    m_pComebackText->SetScale(m_Scale, m_Scale);
    m_pComebackText->SetVisible(false);
    m_pComebackText->SetAngle(ComebackAngle);
    AddChild(m_pComebackText);

    if (m_pTransitions)
    {
        // One run lasts 5.4 seconds: 3 at zero, 0.2 growing to 1, 2 held there and 0.2 shrinking
        // back to zero. It is paused at once so that it starts with Collect and not with the
        // chest.
        m_ComebackTransition = m_pTransitions->CreateTransition(0, true);
        m_pTransitions->AddStep(m_ComebackTransition, TRANSITION_LINEAR, 0.0f, 0.0f, ComebackDelay);
        m_pTransitions->AddStep(m_ComebackTransition, TRANSITION_BACK_OUT, 0.0f, 1.0f, ComebackPop);
        m_pTransitions->AddStep(m_ComebackTransition, TRANSITION_LINEAR, 1.0f, 1.0f, ComebackHold);
        m_pTransitions->AddStep(m_ComebackTransition, TRANSITION_BACK_IN, 1.0f, 0.0f, ComebackPop);
        m_pTransitions->PauseTransition(m_ComebackTransition);
    }
    if (const C_GameSFXManager* sounds = C_GameSFXManager::GetInstance())
        m_ChestSound = sounds->GetSoundIndex(SoundName);
    // Matches the button and its frame to the profile before the first Process call.
    UpdateState();
}

CChest::~CChest()
{
    // Still children when the chest goes on its own rather than with its tree.
    delete m_pStars;
    delete m_pComebackText;
    if (m_pTransitions)
        m_pTransitions->DeleteTransition(m_ComebackTransition);
}

void CChest::PreDestroyChildren()
{
    CCompoundSpriteButton::PreDestroyChildren();
    // Cleared so that the destructor, which may run later, does not delete the same children
    // twice; deleting null does nothing.
    m_pStars = nullptr;
    m_pComebackText = nullptr;
}

bool CChest::IsWaiting() const
{
    // Without a profile the chest does not wait: it looks closed and enabled, but Collect then
    // returns an empty reward. At exactly NextTime the wait is over.
    const CPlayerProfileV1* profile = m_pPointers ? m_pPointers->m_pPlayerProfile : nullptr;
    return profile && profile->Chest.NextTime > profile->GetGameClockSeconds();
}

void CChest::UpdateState()
{
    const bool waiting = IsWaiting();
    SetDisabled(waiting);
    if (CAnimationSystem* animation = GetAnimation())
        animation->SetTime(waiting ? animation->GetLength() - FirstFrame : FirstFrame, false);
}

float CChest::GetComebackValue() const
{
    return m_pTransitions ? m_pTransitions->GetValue(m_ComebackTransition) : 0.0f;
}

void CChest::AfterProcessing()
{
    // A transition value of 1 draws the text at 0.75 and a value of 0 shrinks it to nothing, so
    // the text needs no hiding when the run is over.
    const float scale = ComebackScale * GetComebackValue();
    if (m_pComebackText)
        m_pComebackText->SetScale(scale, scale);
    if (m_pStars)
        m_pStars->SetVisible(IsAnimating(*m_pStars));
    UpdateState();
}

void CChest::Process(const GameTime& time)
{
    CCompoundSpriteButton::Process(time);
    // Steps the stars before AfterProcessing asks whether their animation still runs.
    if (m_pStars)
        m_pStars->Process(time);
    AfterProcessing();
}

void CChest::ProcessRecursive(const GameTime& time)
{
    CCompoundSpriteButton::ProcessRecursive(time);
    AfterProcessing();
}

// Only the length of the wait comes from the server clock; it is added to the game clock, so the
// two need not agree. With the game at second 1000 and the server at 22:00 local time, midnight is
// normally 7200 seconds off and the result is 8200.
int64_t CChest::NextOpeningTime(int64_t gameNowSeconds, int64_t serverNowSeconds)
{
    const auto server = static_cast<std::time_t>(serverNowSeconds);
    std::tm local{};
    localtime_r(&server, &local);
    // mktime normalises the fields, so day 32 of January becomes 1 February. The negative tm_isdst
    // makes it work out whether daylight saving applies at that midnight, so a day of 23 or 25
    // hours still ends at the right second.
    local.tm_mday += 1;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const std::time_t midnight = std::mktime(&local);
    if (midnight == static_cast<std::time_t>(-1))
    {
        SKY_LOG("The money chest found no local midnight after %lld; it waits a day",
                static_cast<long long>(serverNowSeconds));
        return gameNowSeconds + 86400;
    }
    return gameNowSeconds + (static_cast<int64_t>(midnight) - serverNowSeconds);
}

// Call this only while IsWaiting is false: it does not ask, and each call with a profile adds a
// day, moves NextTime and advances the reward index.
CGameRewardData CChest::Collect()
{
    CPlayerProfileV1* profile = m_pPointers ? m_pPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return {};
    if (CAnimationSystem* animation = GetAnimation())
        animation->PlayTo(animation->GetLength() - FirstFrame);
    if (m_pStars)
    {
        PlayToEnd(*m_pStars);
        for (CCompoundSprite* nested : m_pStars->GetNestedCompounds())
        {
            nested->SetAnimationTime(FirstFrame);
            PlayToEnd(*nested);
        }
    }
    if (m_pComebackText)
    {
        m_pComebackText->SetVisible(true);
        m_pComebackText->SetScale(0.0f, 0.0f);
    }
    if (m_pTransitions)
    {
        m_pTransitions->ResetTransition(m_ComebackTransition);
        m_pTransitions->ResumeTransition(m_ComebackTransition);
    }
    const int64_t now = profile->GetGameClockSeconds();
    profile->Chest.DaysInRow += 1;
    profile->Chest.NextTime = NextOpeningTime(now, profile->GetClock().GetServerTimeMs() / 1000);
    const CDailyRewardsManager* rewards = m_pPointers->m_pDailyRewardsManager;
    CGameRewardData reward = rewards ? rewards->GetNextReward() : CGameRewardData();
    if (!rewards)
        SKY_LOG("The money chest has no daily rewards to grant");
    reward.AwardToProfile(profile, m_pPointers);
    // Moved only after the reward has been fetched and awarded, so both steps run with the old
    // index. It also moves when there was no rewards manager and the reward was empty.
    profile->Chest.ChestRewardIndex += 1;
    if (C_GameSFXManager* sounds = C_GameSFXManager::GetInstance())
        sounds->Play(m_ChestSound);
    return reward;
}
