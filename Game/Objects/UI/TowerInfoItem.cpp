/*
 * Builds one tower's card, shows it locked or unlocked by the profile, and animates new unlocks on
 * it. The constructor makes the parts as children and ends with Refresh, which picks the face and
 * notes tiers the player has not yet seen. PlayUnlockAnimations turns pending unlocks into bursts
 * and paused transitions, and Process moves them on frame by frame until they end. Draw calls the
 * parts one by one in a fixed order. The transitions are borrowed, so the destructor deletes the
 * ids made here, and the count of attention wiggles is shared by the cards.
 */
#include "Game/Objects/UI/TowerInfoItem.h"

#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/StoreProductTable.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "IAP/StoreInterface.h"
#include "Loc/Loc.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <numbers>

namespace
{
constexpr const char* TowerCardNewSharedSheet = "newshared";
constexpr const char* TowerCardSharedSheet = "shared_sheet";
constexpr const char* TowerCardLayoutFolder = "Assets/JSON/UILayout/";
constexpr const char* TowerCardUnlockFontName = "oetztype_20";
constexpr uint32_t TowerCardUnlockText = 189;
constexpr uint32_t TowerCardAllUnlockedText = 191;
const CRGBA TowerCardNameColour(39, 27, 10, 255);
const CRGBA TowerCardAllUnlockedColour(72, 185, 255, 255);
const CRGBA TowerCardPipBurstColour(94, 214, 0, 255);
const CRGBA TowerCardPadlockBurstColour(255, 204, 0, 255);
constexpr float TowerCardFirstBarY = 22.0f;
constexpr float TowerCardPadlockY = -38.0f;
constexpr float TowerCardPipMargin = 6.0f;
constexpr float TowerCardPipSpacing = 2.0f;
constexpr float TowerCardInfoButtonY = -93.0f;
constexpr float TowerCardUnlockButtonInset = 28.0f;
constexpr float TowerCardCornerButtonScale = 0.7f;
constexpr float TowerCardNameMargin = 8.0f;
constexpr float TowerCardLockedAlpha = 0.5f;
constexpr float TowerCardSkinIconScale = 1.25f;
const CVec2 TowerCardSkinIconPosition(-66.0f, -96.0f);
constexpr double TowerCardBurstSeconds = 0.4;
constexpr float TowerCardWiggleStartDelay = 1.0f;
constexpr float TowerCardWiggleHigh = 1.2f;
constexpr float TowerCardWiggleRise = 0.2f;
constexpr uint32_t TowerCardFirstTouch = 1;
constexpr uint32_t TowerCardAnyTouch = 0xF;

// One count for the cards together, not one per card: whichever card finishes a wiggle lowers it.
// At 0 ProcessWiggle stops scaling, and a card built then starts no wiggle.
int32_t remainingAttentionWiggles = CTowerInfoItem::WigglesPerRun;

float TowerCardRadians(float degrees)
{
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

// Returns an object even when the layout is missing: the loss is logged and the compound is built
// on a null definition. The build methods can therefore use the result without a null check.
CCompoundSprite* TowerCardMakeCardCompound(CTextureManager* textures, const char* file,
                                           CBasePositionableObject* parent, float y)
{
    SCompoundSprite* definition =
        textures ? textures->LoadCompound(TowerCardLayoutFolder, file, false) : nullptr;
    if (!definition)
        SKY_LOG("The tower card's layout %s%s is missing", TowerCardLayoutFolder, file);
    auto* compound = new CCompoundSprite(CVec2(0.0f, y), definition, nullptr);
    compound->SetParent(parent);
    return compound;
}

// The portrait is held by its base type and may be null. The cast gives null for that and for an
// object that is no sprite, and both are left as they are.
void TowerCardSetObjectAlpha(CBasePositionableObject* object, float alpha)
{
    if (auto* sprite = dynamic_cast<CSprite*>(object))
        sprite->SetAlphaRecursive(alpha, AllCorners);
}

void TowerCardPlayFromStart(CCompoundSprite* compound)
{
    compound->SetVisible(true);
    if (CAnimationSystem* animation = compound->GetAnimation())
        animation->Play(true);
}

// A compound without an animation counts as stopped, so that Process hides it instead of waiting
// for an end that cannot come.
bool TowerCardIsAnimationStopped(const CCompoundSprite& compound)
{
    const CAnimationSystem* animation = compound.GetAnimation();
    return !animation || animation->GetState() == ANIMATION_PAUSED;
}
} // namespace

int32_t CTowerInfoItem::GetRemainingAttentionWiggles()
{
    return remainingAttentionWiggles;
}

void CTowerInfoItem::ResetAttentionWiggles()
{
    remainingAttentionWiggles = WigglesPerRun;
}

// The order of the build calls matters: BuildEmitters reads the positions of the unlocking padlock
// and the first bar, and Refresh touches the pips, padlock, name and unlock button, so it must
// come last. The portrait and the highlight may be null.
CTowerInfoItem::CTowerInfoItem(CBasePositionableObject* portrait, CBasePositionableObject* highlight,
                               uint64_t towerType, STowerInfo* towerInfo,
                               const std::shared_ptr<CFont>& nameFont, CBasePositionableObject* content,
                               CGameSystemPointers* systems, IButtonDelegate* delegate,
                               CTransitions* transitions)
    : CCard(content, systems), m_pDelegate(delegate), m_TowerType(towerType), m_pTowerInfo(towerInfo),
      m_pPortrait(portrait), m_pHighlight(highlight), m_pCardTransitions(transitions)
{
    if (m_pHighlight)
        m_pHighlight->SetParent(this);
    if (m_pPortrait)
        m_pPortrait->SetParent(this);
    const float contentWidth = m_pContent ? m_pContent->GetScaledW() : 0.0f;
    m_pNameText = new CTextObject(CVec2(0.0f, 0.0f), nameFont, "");
    m_pNameText->SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM);
    m_pNameText->SetWrapWidth(false, contentWidth - TowerCardNameMargin);
    m_pNameText->SetParent(this);
    m_pNameText->SetColour(TowerCardNameColour, 0);
    if (systems && systems->m_pTowerFactory)
        m_pNameText->SetText(systems->m_pTowerFactory->GetTowerName(towerType));
    BuildBarsAndPips();
    BuildPadlock();
    BuildSkinIcon();
    BuildButtons(nameFont);
    BuildEmitters();
    if (m_pHighlight && remainingAttentionWiggles > 0)
        StartWiggle();
    Refresh();
}

// The transitions object is not owned and is not destroyed here, so the ids this card created are
// deleted from it one by one; otherwise they would stay there with no card to use them.
CTowerInfoItem::~CTowerInfoItem()
{
    if (m_pCardTransitions)
    {
        if (m_WiggleTransition != InvalidTransition)
            m_pCardTransitions->DeleteTransition(m_WiggleTransition);
        for (const TRANS_ID id : m_PopTransitions)
            m_pCardTransitions->DeleteTransition(id);
    }
    // The particles leave the parts before the card destroys them.
    m_pPadlockEmitter.reset();
    m_pPipEmitter.reset();
}

// Lays out two bars, the second one bar height further along Y, and a row of pips on each. The
// pips go into one flat array, path by path, at path * TiersPerPath + tier; GetPip relies on the
// same formula.
void CTowerInfoItem::BuildBarsAndPips()
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    m_PathBars[0] = TowerCardMakeCardCompound(textures, BarFile, this, TowerCardFirstBarY);
    m_PathBars[1] =
        TowerCardMakeCardCompound(textures, BarFile, this, TowerCardFirstBarY + m_PathBars[0]->GetScaledH());
    SSpriteInfo* pip =
        textures ? textures->GetSpriteInfoPtr(TowerCardNewSharedSheet, "newshared_xp_full") : nullptr;
    for (size_t path = 0; path < m_PathBars.size(); ++path)
    {
        const CCompoundSprite& bar = *m_PathBars[path];
        for (int32_t tier = 0; tier < TiersPerPath; ++tier)
        {
            auto* sprite = new CSprite(pip, false, 0.0f, 0.0f);
            // The pip is left-aligned, so this is its left edge. For a bar at X 0 with a half
            // width of 60 and pips 10 wide, the tiers start at -54, -42 and -30, and so on.
            const float x = bar.GetX() - bar.GetHalfW() + TowerCardPipMargin +
                            static_cast<float>(tier) * (sprite->GetScaledW() + TowerCardPipSpacing);
            sprite->SetXY(x, bar.GetY());
            sprite->SetXAlignment(SPRITE_ALIGN_LEFT);
            sprite->SetParent(this);
            m_TierPips[path * TiersPerPath + static_cast<size_t>(tier)] = sprite;
        }
    }
}

void CTowerInfoItem::BuildPadlock()
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    m_pPadlock =
        new CSprite(textures ? textures->GetSpriteInfoPtr(TowerCardSharedSheet, "padlock_shared") : nullptr,
                    false, 0.0f, TowerCardPadlockY);
    m_pPadlock->SetParent(this);
    m_pPadlockUnlocking = TowerCardMakeCardCompound(textures, PadlockUnlockingFile, this, TowerCardPadlockY);
    m_pUnlockFlare = TowerCardMakeCardCompound(textures, UnlockFlareFile, this, TowerCardPadlockY);
    // All three start hidden. ShowLockedFace brings up the plain padlock, while
    // MarkTowerUnlockPending and PlayUnlockAnimations bring up the other two.
    for (CSprite* part : {static_cast<CSprite*>(m_pPadlock), static_cast<CSprite*>(m_pPadlockUnlocking),
                          static_cast<CSprite*>(m_pUnlockFlare)})
        part->SetVisible(false);
}

// Shows the icon of the first skin in list order that is made for this tower and that the player
// owns. Ownership is found in two steps: the skin's ID leads to a store product, and that
// product's ID must be among the profile's premium upgrades. Without a match the pointer stays
// null, which Draw allows for.
void CTowerInfoItem::BuildSkinIcon()
{
    CGameSystemPointers* systems = m_pSystemPointers;
    CProjectileSkinDataList* skins = systems ? systems->m_pTowerSkins : nullptr;
    if (!skins || !systems->m_pPlayerProfile || skins->GetEntryCount() == 0)
        return;
    const std::string key = TowerCategoryNames().FlagToString(0, m_TowerType);
    const std::vector<std::string>& owned = systems->m_pPlayerProfile->GetPremiumUpgrades();
    for (uint32_t i = 0; i < skins->GetEntryCount(); ++i)
    {
        const SProjectileSkinInfo* skin = skins->GetInfo(i);
        if (!skin || skin->RequiresTower != key)
            continue;
        const SStoreProductInfo* product = GetStoreProductInfo(skin->ID);
        if (!product || std::find(owned.begin(), owned.end(), product->m_ProductID) == owned.end())
            continue;
        CTextureManager* textures = systems->m_pTextureManager;
        m_pSkinIcon = new CSprite(
            textures ? textures->GetSpriteInfoPtr("premium_store_building", skin->SmallIcon) : nullptr, false,
            TowerCardSkinIconPosition.x, TowerCardSkinIconPosition.y);
        m_pSkinIcon->SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
        m_pSkinIcon->SetScale(TowerCardSkinIconScale, TowerCardSkinIconScale);
        m_pSkinIcon->SetParent(this);
        return;
    }
}

// Every system used here may be absent. The two lambdas then give a null frame or an empty text,
// so the buttons and labels exist in any case and later code can use them unchecked.
void CTowerInfoItem::BuildButtons(const std::shared_ptr<CFont>& nameFont)
{
    CGameSystemPointers* systems = m_pSystemPointers;
    CTextureManager* textures = systems ? systems->m_pTextureManager : nullptr;
    CInput* input = systems ? systems->m_pInput : nullptr;
    auto frame = [textures](const char* sprite)
    { return textures ? textures->GetSpriteInfoPtr(TowerCardNewSharedSheet, sprite) : nullptr; };
    auto text = [systems](uint32_t number)
    { return systems && systems->m_pLoc ? systems->m_pLoc->GetText(number) : std::string(); };
    const float halfWidth = m_pContent ? m_pContent->GetScaledW() / 2.0f : 0.0f;
    const float halfHeight = m_pContent ? m_pContent->GetScaledH() / 2.0f : 0.0f;

    m_pInfoButton = new CSpriteButton(input, InfoButtonName, frame("newshared_info"), true, 0.0f, 0.0f);
    // The position uses the half width before the scale is applied. With content 200 wide and a
    // button 40 wide, X is 100 - 20 = 80, and the later scale of 0.7 does not move it.
    m_pInfoButton->SetXY(halfWidth - m_pInfoButton->GetHalfW(), TowerCardInfoButtonY);
    m_pInfoButton->SetParent(this);
    m_pInfoButton->SetUniformScale(TowerCardCornerButtonScale, false);
    if (m_pDelegate)
        m_pInfoButton->AddDelegate({TowerCardFirstTouch, BUTTON_EVENT_TAPPED, m_pDelegate});

    m_pUnlockButton = new CSpriteButton(input, UnlockButtonName, frame("newshared_button_wide"), true, 0.0f,
                                        halfHeight - TowerCardUnlockButtonInset);
    if (m_pDelegate)
        m_pUnlockButton->AddDelegate({TowerCardAnyTouch, BUTTON_EVENT_TAPPED, m_pDelegate});
    // The card listens to its own button as well: ButtonPressed uses this event to stop the deck
    // from being dragged by a touch that began on the button.
    m_pUnlockButton->AddDelegate({TowerCardAnyTouch, BUTTON_EVENT_DOWN_INSIDE, this});
    m_pUnlockButton->SetParent(this);
    std::shared_ptr<CFont> labelFont = systems && systems->m_pFontManager
                                           ? systems->m_pFontManager->GetFont(TowerCardUnlockFontName)
                                           : nullptr;
    auto* label = new CTextObject(CVec2(0.0f, 0.0f), labelFont, text(TowerCardUnlockText));
    // 1.8 times the half width is 90% of the button's width, which leaves a small margin at the
    // sides of the text.
    label->SetWrapWidth(false, 1.8f * m_pUnlockButton->GetHalfW());
    label->SetParent(m_pUnlockButton);

    m_pAllUnlockedText = new CTextObject(m_pUnlockButton->GetXY() - CVec2(2.0f, 2.0f), nameFont,
                                         text(TowerCardAllUnlockedText));
    m_pAllUnlockedText->SetColour(TowerCardAllUnlockedColour, 0);
    m_pAllUnlockedText->SetParent(this);
    m_pAllUnlockedText->SetVisible(false);
}

// Without a texture manager or the sparkle sprite both emitters stay null and the card works
// without bursts, so each use of an emitter must check for null first.
void CTowerInfoItem::BuildEmitters()
{
    CTextureManager* textures = m_pSystemPointers ? m_pSystemPointers->m_pTextureManager : nullptr;
    if (!textures || !textures->SpriteExists(TowerCardSharedSheet, "sparkle_shared"))
        return;
    SSpriteInfo* sparkle = textures->GetSpriteInfoPtr(TowerCardSharedSheet, "sparkle_shared");
    // Both emitters are given this same modifier as a raw pointer, while the card keeps the
    // ownership. It must therefore live as long as they can still process particles.
    m_pSparkleModifier = std::make_unique<PARTICLES::CFadeWithGrav>(CVec2(0.0f, 100.0f));
    auto make = [&](uint32_t count, float life, float lifeJitter)
    {
        auto emitter = std::make_unique<PARTICLES::CParticleEmitter>(CVec2(0.0f, 0.0f), sparkle, nullptr);
        emitter->SetFixedDirection(true);
        emitter->ranges.direction = {TowerCardRadians(-90.0f), TowerCardRadians(360.0f)};
        emitter->ranges.speed = {100.0f, 15.0f};
        emitter->ranges.lifetime = {life, lifeJitter};
        emitter->SetParticlesPerEmission(count);
        emitter->AddModifier(m_pSparkleModifier.get());
        // The emitters rest switched off; Burst turns one on for the length of a single call.
        emitter->SetEmitting(false);
        // The sparkles move with the card and are drawn by it, where it says.
        emitter->SetParent(this);
        return emitter;
    };
    m_pPadlockEmitter = make(PadlockBurst, 1.0f, 0.2f);
    m_pPadlockEmitter->SetPosition(m_pPadlockUnlocking->GetXY());
    m_pPipEmitter = make(PipBurst, 0.5f, 0.1f);
    m_pPipEmitter->SetColour(TowerCardPipBurstColour);
    m_pPipEmitter->SetPosition(m_PathBars[0]->GetXY());
}

// Builds a looping value for ProcessWiggle: up from 0 to 1 in 0.2 s, back to 0 with a bounce in
// 0.5 s, then a rest at 0 for 1 s, 1.7 s in total. An earlier transition is deleted first, so that
// a second call leaves no unused id behind.
void CTowerInfoItem::StartWiggle()
{
    if (!m_pCardTransitions)
        return;
    if (m_WiggleTransition != InvalidTransition)
        m_pCardTransitions->DeleteTransition(m_WiggleTransition);
    CTransitions& t = *m_pCardTransitions;
    m_WiggleTransition = t.CreateTransition(0, true);
    t.AddStep(m_WiggleTransition, TRANSITION_QUAD_IN_OUT, 0.0f, 1.0f, TowerCardWiggleRise);
    t.AddStep(m_WiggleTransition, TRANSITION_BOUNCE_IN, 1.0f, 0.0f, 0.5f);
    t.AddStep(m_WiggleTransition, TRANSITION_LINEAR, 0.0f, 0.0f, 1.0f);
    t.ResetTransition(m_WiggleTransition);
    t.ResumeTransition(m_WiggleTransition);
    // Set after the resume, because resuming drops a start delay. The first wiggle thus waits one
    // second.
    t.SetDelay(m_WiggleTransition, TRANSITION_DELAY_TIMED, TowerCardWiggleStartDelay);
}

// Gives null outside paths 0 and 1 or the tier range. The loops of this card stay inside both,
// which is why they use the result unchecked.
CSprite* CTowerInfoItem::GetPip(int32_t path, int32_t tier) const
{
    if (path < 0 || path > 1 || tier < 0 || tier >= TiersPerPath)
        return nullptr;
    return m_TierPips[static_cast<size_t>(path * TiersPerPath + tier)];
}

// Gives the highest unlocked tier plus one, not the number of unlocked tiers: with tiers 0 and 2
// unlocked and 1 locked, the result is 3. Without a profile it is 0. The result is also what the
// profile stores as seen, to be compared with tier indexes.
int32_t CTowerInfoItem::CountUnlockedTiers(uint32_t path) const
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    int32_t count = 0;
    for (int32_t tier = 0; profile && tier < TiersPerPath; ++tier)
        if (profile->IsTowerLevelUpUnlocked(m_TowerType, path, static_cast<uint32_t>(tier)))
            count = tier + 1;
    return count;
}

// Without a profile the card shows its locked face, so ShowUnlockedFace can rely on both the
// systems and the profile being there.
void CTowerInfoItem::Refresh()
{
    const CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (profile && profile->IsTowerUnlocked(m_TowerType))
        ShowUnlockedFace();
    else
        ShowLockedFace();
}

void CTowerInfoItem::ShowUnlockedFace()
{
    const CPlayerProfileV1& profile = *m_pSystemPointers->m_pPlayerProfile;
    for (uint32_t path = 0; path < 2; ++path)
    {
        const int32_t seen = profile.GetTowerLevelSeen(m_TowerType, path);
        for (int32_t tier = 0; tier < TiersPerPath; ++tier)
        {
            const bool unlocked =
                profile.IsTowerLevelUpUnlocked(m_TowerType, path, static_cast<uint32_t>(tier));
            // The seen value is a count, so the first unseen tier has that index. With 1 seen and
            // tiers 0 to 2 unlocked, pip 0 is shown at once, while pips 1 and 2 stay hidden until
            // PlayUnlockAnimations.
            const bool isNew = unlocked && tier >= seen;
            // A new tier's pip waits for its pop.
            if (isNew)
                m_bTierUnlockPending = true;
            GetPip(static_cast<int32_t>(path), tier)->SetVisible(unlocked && !isNew);
        }
    }
    // With the last tier of both paths unlocked there is nothing left to unlock, so the text takes
    // the button's place.
    if (CountUnlockedTiers(0) == TiersPerPath && CountUnlockedTiers(1) == TiersPerPath)
    {
        m_pAllUnlockedText->SetVisible(true);
        m_pUnlockButton->SetInvisibleAndDisabled();
        return;
    }
    // The button is offered only while the store takes purchases; without a store it is hidden as
    // well as disabled.
    const CStoreInterface* store = m_pSystemPointers->m_pStore;
    if (store && store->m_bPurchasesEnabled)
        m_pUnlockButton->SetDisabled(false);
    else
        m_pUnlockButton->SetInvisibleAndDisabled();
}

void CTowerInfoItem::ShowLockedFace()
{
    m_pPadlock->SetVisible(true);
    TowerCardSetObjectAlpha(m_pPortrait, TowerCardLockedAlpha);
    m_pNameText->SetAlpha(TowerCardLockedAlpha);
    for (CSprite* pip : m_TierPips)
        pip->SetVisible(false);
    m_pUnlockButton->SetInvisibleAndDisabled();
}

// Shows the unlocking padlock and the flare before their animations are started. The flag keeps
// Process from hiding them as finished during that wait; PlayUnlockAnimations clears it.
void CTowerInfoItem::MarkTowerUnlockPending()
{
    m_pPadlockUnlocking->SetVisible(true);
    m_pUnlockFlare->SetVisible(true);
    m_bTowerUnlockPending = true;
}

// Runs the emitter for 0.4 s of its own time within this one call and switches it off again. The
// sparkles therefore appear together, and the later calls from Process move them on without adding
// new ones.
void CTowerInfoItem::Burst(PARTICLES::CParticleEmitter& emitter, const CBasePositionableObject& at,
                           const CVec2& offset)
{
    emitter.SetPosition(at.GetXY() + offset);
    emitter.SetEmitInterval(0.0f, false);
    emitter.SetEmitting(true);
    emitter.Process(TowerCardBurstSeconds);
    emitter.SetEmitting(false);
}

// Plays what was noted earlier, in two independent parts: the tower's own unlock, then the new
// tiers. The first needs neither profile nor transitions. If either is missing for the second, its
// flag stays set and a later call can still play the pops.
void CTowerInfoItem::PlayUnlockAnimations()
{
    if (m_bTowerUnlockPending)
    {
        m_bTowerUnlockPending = false;
        TowerCardPlayFromStart(m_pPadlockUnlocking);
        TowerCardPlayFromStart(m_pUnlockFlare);
        if (m_pPadlockEmitter)
        {
            m_pPadlockEmitter->SetColour(TowerCardPadlockBurstColour);
            Burst(*m_pPadlockEmitter, *m_pPadlockUnlocking, CVec2(0.0f, 0.0f));
        }
    }
    CPlayerProfileV1* profile = m_pSystemPointers ? m_pSystemPointers->m_pPlayerProfile : nullptr;
    if (!m_bTierUnlockPending || !profile || !m_pCardTransitions)
        return;
    m_bTierUnlockPending = false;
    m_bTierPopRunning = true;
    for (uint32_t path = 0; path < 2; ++path)
    {
        // Must be read before SetTowerLevelSeen below. Once the new count is stored, no tier would
        // pass the test against it and nothing would pop.
        const int32_t seen = profile->GetTowerLevelSeen(m_TowerType, path);
        for (int32_t tier = 0; tier < TiersPerPath; ++tier)
        {
            CSprite* pip = GetPip(static_cast<int32_t>(path), tier);
            const bool unlocked =
                profile->IsTowerLevelUpUnlocked(m_TowerType, path, static_cast<uint32_t>(tier));
            pip->SetVisible(unlocked);
            if (unlocked && tier >= seen)
            {
                // Starts the pip narrow, since it is already visible here but gets its first
                // animated width in ProcessTierPops.
                pip->SetScale(0.1f, 1.0f);
                m_PoppingPips.push_back(pip);
            }
        }
    }
    // Each tier pops once: the profile knows them as seen from now on.
    profile->SetTowerLevelSeen(m_TowerType, 0, CountUnlockedTiers(0));
    profile->SetTowerLevelSeen(m_TowerType, 1, CountUnlockedTiers(1));
    CTransitions& t = *m_pCardTransitions;
    // Staggers the pops through a first step that holds the value at 0 for k gaps: pip 0 starts at
    // once, pip 1 after one PipGap, pip 2 after two. They are created paused, and ProcessTierPops
    // resumes them, so the time before its first call does not count.
    for (size_t k = 0; k < m_PoppingPips.size(); ++k)
    {
        const TRANS_ID id = t.CreateTransition(0, true);
        t.AddStep(id, TRANSITION_LINEAR, 0.0f, 0.0f, PipGap * static_cast<float>(k));
        t.AddStep(id, TRANSITION_LINEAR, 0.0f, 1.0f, PipPopSeconds);
        t.PauseTransition(id);
        m_PopTransitions.push_back(id);
    }
}

// The portrait and the highlight may be null, hence the check in the loop. The unlock button is
// left out of the list because it is processed only while visible.
void CTowerInfoItem::ProcessParts(const GameTime& time)
{
    for (CBasePositionableObject* part : {static_cast<CBasePositionableObject*>(m_pPadlock), m_pHighlight,
                                          m_pPortrait, static_cast<CBasePositionableObject*>(m_pNameText),
                                          static_cast<CBasePositionableObject*>(m_PathBars[0]),
                                          static_cast<CBasePositionableObject*>(m_PathBars[1]),
                                          static_cast<CBasePositionableObject*>(m_pInfoButton),
                                          static_cast<CBasePositionableObject*>(m_pPadlockUnlocking),
                                          static_cast<CBasePositionableObject*>(m_pUnlockFlare),
                                          static_cast<CBasePositionableObject*>(m_pAllUnlockedText)})
        if (part)
            part->ProcessRecursive(time);
    for (CSprite* pip : m_TierPips)
        pip->Process(time);
    if (m_pUnlockButton->IsVisible())
        m_pUnlockButton->ProcessRecursive(time);
}

// Empties both lists together, since they are matched by index. It uses the transitions unchecked:
// it is reached through ProcessTierPops, which Process calls only when they exist.
void CTowerInfoItem::ClearPops()
{
    for (const TRANS_ID id : m_PopTransitions)
        m_pCardTransitions->DeleteTransition(id);
    m_PopTransitions.clear();
    m_PoppingPips.clear();
    m_bTierPopRunning = false;
}

void CTowerInfoItem::ProcessTierPops()
{
    if (!m_bTierPopRunning)
        return;
    CTransitions& t = *m_pCardTransitions;
    bool running = false;
    for (size_t k = 0; k < m_PoppingPips.size(); ++k)
    {
        // Entry k of one list belongs to entry k of the other: this transition drives the width of
        // that pip.
        const TRANS_ID id = m_PopTransitions[k];
        CSprite* pip = m_PoppingPips[k];
        if (t.IsPaused(id))
            t.ResumeTransition(id);
        // The pip grows sideways from nothing.
        pip->SetScale(t.GetValue(id), 1.0f);
        if (t.HasJustEnded(id) && m_pPipEmitter)
        {
            // One emitter serves all the pips, so the sparkles of the previous pop are removed
            // before it moves to the next.
            m_pPipEmitter->KillAllParticles();
            // A pip's X is its left edge, so half its width brings the burst to its middle. The
            // scale was set just above, so the width is the current one.
            Burst(*m_pPipEmitter, *pip, CVec2(pip->GetScaledW() / 2.0f, 0.0f));
        }
        // A single pop still running keeps the whole group; the ids are deleted together after the
        // last one ends.
        running = running || t.IsRunning(id);
    }
    if (!running)
        ClearPops();
}

// Maps the transition's 0 to 1 onto the card's scale. A raised card goes from 1.0 to 1.2, so a
// value of 0.5 gives 1.1; a lowered card swings by the same 0.2 above LoweredScale.
void CTowerInfoItem::ProcessWiggle()
{
    if (m_WiggleTransition == InvalidTransition || remainingAttentionWiggles < 1 || !m_pCardTransitions)
        return;
    CTransitions& t = *m_pCardTransitions;
    const float low = IsRaised() ? 1.0f : LoweredScale;
    const float high = IsRaised() ? TowerCardWiggleHigh : LoweredScale + (TowerCardWiggleHigh - 1.0f);
    const float s = MathHelper::Lerp(low, high, t.GetValue(m_WiggleTransition));
    SetScale(s, s);
    if (!t.IsEnded(m_WiggleTransition))
        return;
    // Counted after the full cycle, rest step included. The check at the top of the method keeps
    // the shared count from falling below 0 when several cards end in the same frame.
    --remainingAttentionWiggles;
    t.ResetTransition(m_WiggleTransition);
    // Resuming drops the start delay: later wiggles follow each other after the rest step.
    t.ResumeTransition(m_WiggleTransition);
}

// The parts are processed only in view, but the emitters run regardless, so that sparkles already
// released still age while the card is scrolled away.
void CTowerInfoItem::Process(const GameTime& time)
{
    CCard::Process(time);
    if (inView)
        ProcessParts(time);
    for (PARTICLES::CParticleEmitter* emitter : {m_pPadlockEmitter.get(), m_pPipEmitter.get()})
        if (emitter)
            emitter->Process(time.deltaSeconds);
    // Once the pending flag is cleared, a compound stays up until its animation stops and is then
    // hidden, which also ends the look of the unlock.
    for (CCompoundSprite* compound : {m_pPadlockUnlocking, m_pUnlockFlare})
        if (!m_bTowerUnlockPending && compound->IsVisible() && TowerCardIsAnimationStopped(*compound))
            compound->SetVisible(false);
    if (m_pCardTransitions)
        ProcessTierPops();
    // The wiggle writes the card's scale, so it holds off while the card is being animated.
    if (IsAnimating())
        return;
    ProcessWiggle();
}

void CTowerInfoItem::DrawParticles(PARTICLES::CParticleEmitter* emitter)
{
    if (emitter)
        emitter->Draw();
}

void CTowerInfoItem::Draw(bool drawChildren)
{
    // A card lying in the deck sits at Y 0, one held by another parent at LiftedY. The test for a
    // parent comes first so that a null parent and a null scroller do not count as a match.
    SetY(GetParent() && GetParent() == scroller ? 0.0f : LiftedY);
    // A card out of the deck's view draws nothing, not even its background.
    if (!IsVisible() || !inView)
        return;
    DrawContent();
    UpdateMatrix(false);
    for (CBasePositionableObject* part :
         {m_pHighlight, m_pPortrait, static_cast<CBasePositionableObject*>(m_pSkinIcon)})
        if (part)
            part->Draw(drawChildren);
    m_pNameText->Draw(true);
    m_PathBars[0]->Draw(true);
    m_PathBars[1]->Draw(true);
    m_pInfoButton->Draw(true);
    m_pUnlockButton->Draw(true);
    m_pAllUnlockedText->Draw(true);
    // The order sets what covers what: the pip sparkles lie under the pips, and the padlock's
    // sparkles lie over the flare but under the unlocking padlock.
    DrawParticles(m_pPipEmitter.get());
    for (CSprite* pip : m_TierPips)
        pip->Draw(true);
    m_pPadlock->Draw(drawChildren);
    m_pUnlockFlare->Draw(drawChildren);
    DrawParticles(m_pPadlockEmitter.get());
    m_pPadlockUnlocking->Draw(drawChildren);
}

// Enabling goes through Refresh rather than straight to the button, because a locked tower, a
// completed one or a closed store must keep it hidden. The info button is not affected.
void CTowerInfoItem::SetButtonsDisabled(bool disabled)
{
    if (disabled)
        m_pUnlockButton->SetDisabled(true);
    else
        Refresh();
}

void CTowerInfoItem::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    if (callback.event == BUTTON_EVENT_DOWN_INSIDE && button == m_pUnlockButton && scroller)
        scroller->SetDragEnabled(false);
}

// Drops the pointers to parts the tree is about to destroy, so that none is used afterwards. The
// particles are killed first, while the emitters can still detach them from the card.
void CTowerInfoItem::PreDestroyChildren()
{
    CCard::PreDestroyChildren();
    // The emitters own their particles, which hang below the card.
    for (PARTICLES::CParticleEmitter* emitter : {m_pPadlockEmitter.get(), m_pPipEmitter.get()})
        if (emitter)
            emitter->KillAllParticles();
    m_pPortrait = nullptr;
    m_pHighlight = nullptr;
    m_pSkinIcon = nullptr;
    m_pNameText = nullptr;
    m_PathBars = {};
    m_TierPips = {};
    m_pInfoButton = nullptr;
    m_pPadlock = nullptr;
    m_pPadlockUnlocking = nullptr;
    m_pUnlockFlare = nullptr;
    m_pUnlockButton = nullptr;
    m_pAllUnlockedText = nullptr;
    // Only the pips are forgotten here. The ids in m_PopTransitions are kept, as the destructor
    // still has to delete them.
    m_PoppingPips.clear();
}
