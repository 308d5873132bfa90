/*
 * Runs the boss's entrance and exit from one intro clock that falls through zero and on into
 * negative time. ProcessBossIntro compares that clock with fixed marks to start cues and sprites,
 * spawn the boss and end its trail. ProcessBossObjects advances the sprites and the trail and,
 * after a defeat, counts the outro down to BossEnd. CreateBossCompounds has to run first for the
 * sprites to appear, though the code copes with any of them being null. Trail emitters are
 * parented to anchors kept by the screen, not to the puffets, so an effect can outlast the puffet
 * it follows.
 */
#include "Game/Screens/GameScreen.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Puffets/Abilities/BossEmitters.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/Logger.h"

#include <memory>
#include <vector>

// The boss's show: its compounds at the entry, the intro's cues on the intro clock, its trail,
// and what stays on the map once it is defeated. The golden puffet's glow follows it the same way.

namespace
{
// Boss intro cues fire this many seconds before the boss appears.
constexpr float BossCueLead = 0.3f;
// Marks above zero come before the boss and marks below zero after it. For the Vortex the order
// is: pop-in at 3.0, cover and intro at 2.85, boss at 0, pop-in again at -3.0, cover and intro
// hidden at -3.15, smoke stopped at -6.0.
constexpr float VortexPopInLead = 3.0f;
constexpr float VortexIntroLead = 2.85f;
constexpr float VortexPopInRepeat = -3.0f;
constexpr float VortexIntroEnd = -3.15f;
constexpr float BossTrailStop = -6.0f;
// Seconds of the death animation after which the boss's own compound is hidden.
constexpr float BossDeathHideTime = 2.16f;

// Keeps its trailing slash because the failure message joins it directly to the file name.
constexpr const char* BossCompoundFolder = "Assets/JSON/PuffetSprites/";
// The Raruzerizev's compound stands this far from the entry.
constexpr CVec2 RaruzerizevOffset{-30.0f, -67.0f};

// A trail emitter's pace and its particles (cosmetic: its own generator).
struct STrailLook
{
    const char* Sheet;
    std::vector<const char*> Sprites;
    CVec2 Offset; // from the puffet it follows
    float Interval;
    CVec2 Spread;
    float Lifetime;
    float Speed;
    float Scale;
};
const STrailLook LavaTrail{"vurizodivuzido_sheet",
                           {"vurizodivuzido_lava_particle_01", "vurizodivuzido_lava_particle_02"},
                           {0.0f, 0.0f},
                           0.05f,
                           {15.0f, 15.0f},
                           1.0f,
                           40.0f,
                           1.0f};
const STrailLook VortexSmoke{
    "vortex_sheet", {"vortex_smoke"}, {0.0f, -70.0f}, 0.05f, {20.0f, 10.0f}, 1.5f, 20.0f, 1.0f};
const STrailLook GoldenGlow{"puffethunt_sheet",
                            {"golden_puffet_glow", "golden_puffet_sparkle"},
                            {0.0f, -25.0f},
                            0.1f,
                            {10.0f, 10.0f},
                            0.8f,
                            15.0f,
                            1.0f};

// A trail emitter with the look's pictures (those the sheets have), following the anchor.
std::unique_ptr<CBossTrailEmitter> MakeTrailEffect(CGameSystemPointers* pointers, CTextureManager* textures,
                                                   uint32_t seed, const STrailLook& look,
                                                   CBasePositionableObject& anchor)
{
    auto emitter = std::make_unique<CBossTrailEmitter>(pointers, look.Interval, look.Spread.x, look.Spread.y,
                                                       look.Lifetime, look.Speed, look.Scale);
    // A missing picture is skipped, and without a texture manager none are added. The emitter is
    // returned either way, so callers get one even if it has nothing to draw.
    for (const char* sprite : look.Sprites)
        if (textures && textures->SpriteExists(look.Sheet, sprite))
            emitter->AddSprite(textures->GetSpriteInfoPtr(look.Sheet, sprite));
    // The remainder lies between 0 and 2147483646, so adding 1 gives a positive seed that still
    // fits an int32_t: 0 becomes 1 and 2147483646 becomes 2147483647.
    emitter->SeedCosmetic(static_cast<int32_t>(seed % 2147483647u) + 1);
    emitter->SetXY(look.Offset);
    // The emitter is given the anchor's address, so the anchor has to stay in place for as long as
    // the emitter uses it.
    emitter->SetParent(&anchor);
    return emitter;
}
} // namespace

// Any state other than paused counts as animating. A null sprite, or one without an animation,
// does not.
bool CGameScreen::IsAnimating(const CCompoundSprite* sprite)
{
    return sprite && sprite->GetAnimation() && sprite->GetAnimation()->GetState() != ANIMATION_PAUSED;
}

// Returns null when there is no texture manager or the definition fails to load. Callers store
// that null, and later steps check for it before using the sprite.
std::unique_ptr<CCompoundSprite> CGameScreen::MakeBossCompound(const char* file, const CVec2& at) const
{
    SCompoundSprite* definition =
        m_pTextureManager ? m_pTextureManager->LoadCompound(BossCompoundFolder, file, false) : nullptr;
    if (!definition)
    {
        SKY_LOG("The boss compound %s%s did not load; the boss shows without it", BossCompoundFolder, file);
        return nullptr;
    }
    return std::make_unique<CCompoundSprite>(at, definition, nullptr);
}

// At the entry of the path, hidden and still until the intro and the defeat play them. An unknown
// boss type has no compounds.
void CGameScreen::CreateBossCompounds()
{
    const CPath* path = m_pSystemPointers->m_pPathManager->GetCurrentSpawnPath();
    const CVec2 entry = path ? path->GetStartPosition() : CVec2();
    switch (m_uBossType)
    {
    case PuffetType::Vedezidozav:
        m_pBossCompound = MakeBossCompound("vedezidozav_04.json", entry);
        break;
    case PuffetType::Vurizodivuzido:
        m_pBossCompound = MakeBossCompound("vurizodivuzido_03.json", entry);
        break;
    case PuffetType::Vortex:
        m_pBossIntroCover = MakeBossCompound("vortex_intro_cover.json", entry);
        m_pBossIntro = MakeBossCompound("vortex_intro.json", entry);
        m_pBossCompound = MakeBossCompound("vortex_03.json", entry);
        m_pBossPopIn = MakeBossCompound("vortex_pop_in.json", entry);
        break;
    case PuffetType::Raruzerizev:
        // The offset is added to the entry, so an entry at (100, 200) puts this compound at (70,
        // 133).
        m_pBossCompound = MakeBossCompound("raruzerizev_03.json", entry + RaruzerizevOffset);
        break;
    default:
        return;
    }
    auto hideAndStop = [](CCompoundSprite* sprite)
    {
        if (!sprite)
            return;
        sprite->SetVisible(false);
        if (CAnimationSystem* animation = sprite->GetAnimation())
            animation->Pause();
    };
    // No cover is made above for the Raruzerizev, and one that is already there keeps its state:
    // ProcessBossObjects shows it until the boss has spawned.
    if (m_uBossType != PuffetType::Raruzerizev)
        hideAndStop(m_pBossIntroCover.get());
    hideAndStop(m_pBossCompound.get());
    for (CCompoundSprite* sprite : {m_pBossIntro.get(), m_pBossPopIn.get()})
        if (sprite)
            sprite->SetVisible(false);
}

// The Vurizodivuzido's lava over it, the Vortex's smoke above and beneath it; other bosses have none.
void CGameScreen::CreateBossEffect()
{
    m_pBossEffect.reset();
    if (m_uBossType == PuffetType::Vurizodivuzido)
    {
        m_pBossEffect = MakeTrailEffect(m_pSystemPointers, m_pTextureManager, m_CosmeticRandom.Next(),
                                        LavaTrail, m_BossAnchor);
        m_bBossEffectOnTop = true;
    }
    else if (m_uBossType == PuffetType::Vortex)
    {
        m_pBossEffect = MakeTrailEffect(m_pSystemPointers, m_pTextureManager, m_CosmeticRandom.Next(),
                                        VortexSmoke, m_BossAnchor);
        m_bBossEffectOnTop = false;
    }
    // Puts the anchor on the boss at once, so the first particles do not start from wherever the
    // anchor stood before.
    FollowWithEffect(m_BossAnchor, m_pBossPuffet);
}

void CGameScreen::CreateGoldenPuffetGlow()
{
    m_pGoldenPuffetEffect = MakeTrailEffect(m_pSystemPointers, m_pTextureManager, m_CosmeticRandom.Next(),
                                            GoldenGlow, m_GoldenPuffetAnchor);
    FollowWithEffect(m_GoldenPuffetAnchor, m_pGoldenPuffet);
}

// The anchor of an effect stands where its puffet is; once the puffet is gone it stays where the
// puffet was last.
void CGameScreen::FollowWithEffect(CBasePositionableObject& anchor, const CPuffet* puffet)
{
    // The null check is the only test for a vanished puffet, so the pointer passed in must be
    // cleared when its puffet is destroyed.
    if (!puffet)
        return;
    anchor.SetXY(puffet->Position());
    anchor.SetAngle(puffet->GetAngle());
}

// Each mark is tested with <= because the clock moves in steps and may jump over the exact value:
// going from 0.32 to 0.28 still fires the 0.3 cue. m_bBossCuePlayed then keeps the cue from firing
// again on later calls.
void CGameScreen::ProcessBossIntro()
{
    C_GameSFXManager& sounds = *C_GameSFXManager::GetInstance();
    const float timer = m_fBossIntroTimer;
    if (!m_bBossCuePlayed)
        switch (m_uBossType)
        {
        case PuffetType::Vedezidozav:
            if (timer <= BossCueLead)
            {
                m_bBossCuePlayed = true;
                sounds.PlayCue(SoundCue::SWAMP_SPAWN);
            }
            break;
        case PuffetType::Vurizodivuzido:
            if (timer <= BossCueLead)
            {
                m_bBossCuePlayed = true;
                sounds.PlayCue(SoundCue::RARUZERIZEV_SPAWN);
                sounds.PlayCue(SoundCue::VURIZODIVUZIDO_INTRO);
            }
            break;
        case PuffetType::Vortex:
            ProcessVortexIntroCue(timer);
            break;
        case PuffetType::Raruzerizev:
            if (timer <= BossCueLead)
            {
                m_bBossCuePlayed = true;
                StartBossAnimation(m_pBossIntroCover.get());
                sounds.PlayCue(SoundCue::RARUZERIZEV_SPAWN);
            }
            break;
        default:
            break;
        }
    // Outside the cue switch because these steps come after the cue, when m_bBossCuePlayed already
    // blocks that branch.
    if (m_uBossType == PuffetType::Vortex)
        ProcessVortexIntroEnd(timer);
    if ((m_uBossType == PuffetType::Vurizodivuzido || m_uBossType == PuffetType::Vortex) &&
        timer <= BossTrailStop && m_pBossEffect)
        m_pBossEffect->SetEmitting(false);
    // m_bBossSpawned is set only by a successful SpawnBoss, so a failed attempt is repeated on the
    // next call.
    if (timer <= 0.0f && !m_bBossSpawned)
        SpawnBoss();
}

// A sprite without an animation stays hidden, since nothing would ever pause it and so mark its
// end.
void CGameScreen::StartBossAnimation(CCompoundSprite* sprite)
{
    if (!sprite || !sprite->GetAnimation())
        return;
    sprite->GetAnimation()->PlayOnce(false);
    sprite->SetVisible(true);
}

// Called until it sets m_bBossCuePlayed. The pop-in starts 0.15 seconds ahead of the cover and the
// intro; if one step passes both marks, all three start in the same call. The IsAnimating test
// keeps a running pop-in from being restarted on each call.
void CGameScreen::ProcessVortexIntroCue(float timer)
{
    if (timer <= VortexPopInLead && !m_bBossDefeated && m_pBossPopIn && !IsAnimating(m_pBossPopIn.get()))
        StartBossAnimation(m_pBossPopIn.get());
    if (timer <= VortexIntroLead)
    {
        m_bBossCuePlayed = true;
        StartBossAnimation(m_pBossIntroCover.get());
        StartBossAnimation(m_pBossIntro.get());
        C_GameSFXManager::GetInstance()->PlayCue(SoundCue::VORTEX_SPAWN);
    }
}

// Plays the pop-in a second time to mask the moment the cover and the intro vanish. Once the cover
// is hidden, the first check ends later calls early, which makes this a one-time step.
void CGameScreen::ProcessVortexIntroEnd(float timer)
{
    const bool coverShown = m_pBossIntroCover && m_pBossIntroCover->IsVisible();
    // After the defeat the cover's animation serves as the death clock in ProcessBossObjects, so
    // it must not be paused or hidden here.
    if (!coverShown || m_bBossDefeated)
        return;
    if (timer <= VortexPopInRepeat && m_pBossPopIn && !IsAnimating(m_pBossPopIn.get()))
    {
        // Rewinds the pop-in, which has already played once at the start of the intro.
        m_pBossPopIn->SetAnimationTime(0.0f);
        StartBossAnimation(m_pBossPopIn.get());
    }
    if (timer <= VortexIntroEnd)
        for (CCompoundSprite* sprite : {m_pBossIntroCover.get(), m_pBossIntro.get()})
            if (sprite)
            {
                sprite->SetVisible(false);
                // Hiding alone would not last: ProcessBossObjects sets the visibility of both
                // sprites from IsAnimating, so one left unpaused would be shown again.
                if (sprite->GetAnimation())
                    sprite->GetAnimation()->Pause();
            }
}

// The anchor moves before the emitter is processed, so new particles start from the boss's current
// position. The part after the defeat check handles the death and the outro.
void CGameScreen::ProcessBossObjects(const GameTime& time)
{
    FollowWithEffect(m_BossAnchor, m_pBossPuffet);
    if (m_pBossIntroCover)
    {
        m_pBossIntroCover->ProcessRecursive(time);
        const bool waitingForBoss = m_uBossType == PuffetType::Raruzerizev && !m_bBossSpawned;
        // Visibility is set after the animation has advanced, so a cover that pauses in this step
        // is hidden in the same call.
        m_pBossIntroCover->SetVisible(IsAnimating(m_pBossIntroCover.get()) || waitingForBoss);
    }
    if (m_pBossIntro)
    {
        m_pBossIntro->ProcessRecursive(time);
        m_pBossIntro->SetVisible(IsAnimating(m_pBossIntro.get()));
    }
    if (m_pBossEffect)
        m_pBossEffect->Process(time);
    if (m_pBossPopIn)
        m_pBossPopIn->ProcessRecursive(time);
    if (!m_bBossDefeated)
        return;
    // The death time is read from the cover's animation. A boss without a cover has no such clock,
    // and its compound is not hidden here.
    const CAnimationSystem* death = m_pBossIntroCover ? m_pBossIntroCover->GetAnimation() : nullptr;
    if (m_pBossCompound && death && death->GetTime() >= BossDeathHideTime)
        m_pBossCompound->SetVisible(false);
    // The exact comparison holds only until the first subtraction below, so the map is cleared at
    // the start of the outro and not on every call.
    if (m_fBossOutroTimer == BossOutroSeconds)
        m_pSystemPointers->m_pPuffetManager->Clear();
    if (m_fBossOutroTimer < 0.0f)
        return;
    m_fBossOutroTimer -= time.deltaSeconds;
    if (m_fBossOutroTimer <= 0.0f)
    {
        // A negative timer means the outro is over, and the check above then returns early. With
        // 0.01 left and a step of 0.02 the timer reaches -0.01, is set to -1 and BossEnd runs
        // once.
        m_fBossOutroTimer = -1.0f;
        BossEnd();
    }
}

// Builds the file name from the boss type's name plus ".puffet". An unknown type or a failed load
// leaves all state untouched, including m_bBossSpawned.
void CGameScreen::SpawnBoss()
{
    const char* name = NameOfBit(PuffetType::Names, m_uBossType);
    std::unique_ptr<CPuffet> boss =
        name ? m_pSystemPointers->m_pPuffetFactory->InstantiateByName(std::string(name) + ".puffet", 0)
             : nullptr;
    if (!boss)
        return;
    // From here the manager works with the raw pointer; release keeps the unique_ptr from deleting
    // the boss when this function returns.
    m_pBossPuffet = boss.release();
    m_pSystemPointers->m_pPuffetManager->Add(m_pBossPuffet);
    m_bBossSpawned = true;
    // Needs m_pBossPuffet to be set already, because it places the trail's anchor on that puffet.
    CreateBossEffect();
    if (auto* hud = dynamic_cast<CGameHudScreen_Base*>(GetHud()))
        hud->ShowBossHud();
}
