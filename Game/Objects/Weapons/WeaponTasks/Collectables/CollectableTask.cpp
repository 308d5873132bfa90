/*
 * Carries a pickup from drop to reward. FireAt draws the amounts, settles banked money or a
 * premium payout, then starts the animation and movement; Process ages the pickup until it
 * expires. Collection and paid expiry meet in GrantAndEnd, which sends the reward events, fires
 * the child tasks and terminates. m_Collectable is the shared switch: a claim or a grant clears
 * it, which stops the ageing and makes CanCollect false. The sprite is owned by m_pDisplay but
 * also attached as a raw child pointer, so it must be detached before it is destroyed.
 */
#include "Game/Objects/Weapons/WeaponTasks/Collectables/CollectableTask.h"

#include "Events/EventManager.h"
#include "Game/Events/RewardEvents.h"
#include "Game/Events/WeaponEvents.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Objects/Weapons/WeaponTasks/Effects/TextEffectTask.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <string>
#include <vector>

namespace
{
// A play stops this much short of the animation's end, so that its last frame stays shown.
constexpr float CollectablePlayShortfall = 0.01f;
// 2^-31: a draw of the tower's generator as a fraction.
constexpr float CollectableDrawScale = 4.656613e-10f;

// Starts at 1 because a collector uses 0 for no claim.
uint64_t g_NextCollectableSerial = 1;

CCompoundSprite* AsCollectableCompound(CSprite* sprite)
{
    return sprite && sprite->GetSpriteKind() == SPRITE_KIND_COMPOUND ? static_cast<CCompoundSprite*>(sprite)
                                                                     : nullptr;
}

std::unique_ptr<CSprite> MakeCollectableSprite(SSpriteInfo* frame)
{
    return std::make_unique<CSprite>(frame, false, 0.0f, 0.0f);
}

std::unique_ptr<CSprite> MakeCollectableCompound(SCompoundSprite* compound)
{
    return std::make_unique<CCompoundSprite>(CVec2(), compound, nullptr);
}

// "MoneyRange" and its kin: [min, max]; an upgrade that adjusts adds to each end.
void ReadCollectableRange(const SWeaponTaskReadContext& context, const char* key, float (&range)[2])
{
    std::vector<double> values;
    if (!context.Reader->ReadIfPresent(values, key))
        return;
    if (values.size() != 2)
    {
        SKY_LOG("%s: \"%s\" needs [min, max]; kept as it was", context.Definition, key);
        return;
    }
    // When adjusting, a range of [10, 20] with values [5, 10] becomes [15, 30]; in the other modes
    // the values replace the range.
    const bool adjust = context.Mode == eTaskReadMode::Adjust;
    for (size_t end = 0; end < 2; ++end)
        range[end] = static_cast<float>(values[end]) + (adjust ? range[end] : 0.0f);
}

uint32_t DrawCollectableAmount(const float (&range)[2], CBaseTower* tower)
{
    // A range of [10, 20] with t at 0.58 gives 15.8, which is cut to 15. Without a tower t is 0
    // and the result is the lower end.
    const float t = tower ? static_cast<float>(tower->NextRandom()) * CollectableDrawScale : 0.0f;
    return static_cast<uint32_t>(range[0] + (range[1] - range[0]) * t);
}

uint32_t TruncatedProduct(float multiplier, uint32_t amount)
{
    // Fractions are dropped: 1.5 times 25 is 37.5 and gives 37. A negative product gives 0, since
    // it has no proper unsigned value.
    const float value = multiplier * static_cast<float>(amount);
    return value > 0.0f ? static_cast<uint32_t>(value) : 0;
}

bool OwnsDoubleCash(const CGameSystemPointers* registry)
{
    // Either upgrade is enough; a missing registry or profile counts as not owned.
    const CPlayerProfileV1* profile = registry ? registry->m_pPlayerProfile : nullptr;
    return profile && (profile->HasPremiumUpgrade("zlt5doublecashmode") ||
                       profile->HasPremiumUpgrade("zlt5doublecash_sub"));
}
} // namespace

CCollectableTask::CCollectableTask(SSpriteInfo* frame, CWeaponFactory* factory)
    : CWeaponTask(factory), m_Serial(g_NextCollectableSerial++)
{
    TakeDisplay(MakeCollectableSprite(frame));
}

CCollectableTask::CCollectableTask(SCompoundSprite* compound, CWeaponFactory* factory)
    : CWeaponTask(factory), m_Serial(g_NextCollectableSerial++)
{
    TakeDisplay(MakeCollectableCompound(compound));
}

// A copy gets its own serial, so a claim on the source does not match it, and its own display
// built from the same frame or compound definition, since the sprite has a single owner. Elapsed
// time and the collectable flag carry over as they stand.
CCollectableTask::CCollectableTask(const CCollectableTask& source)
    : CWeaponTask(source), MoneyAmount(source.MoneyAmount), MoneyMultiplier(source.MoneyMultiplier),
      LivesAmount(source.LivesAmount), LivesMultiplier(source.LivesMultiplier),
      PremiumAmount(source.PremiumAmount), PremiumMultiplier(source.PremiumMultiplier),
      Duration(source.Duration), Elapsed(source.Elapsed), CollectionRadius(source.CollectionRadius),
      Bank(source.Bank), PremiumAward(source.PremiumAward), AgentAward(source.AgentAward),
      ClickOnly(source.ClickOnly), AllowMagnetCollection(source.AllowMagnetCollection),
      MovementActive(source.MovementActive), GivesCashWhenExpired(source.GivesCashWhenExpired),
      ManualBonus(source.ManualBonus), LoopAnimation(source.LoopAnimation),
      m_Serial(g_NextCollectableSerial++), m_Collectable(source.m_Collectable)
{
    for (size_t end = 0; end < 2; ++end)
    {
        MoneyRange[end] = source.MoneyRange[end];
        LivesRange[end] = source.LivesRange[end];
        PremiumRange[end] = source.PremiumRange[end];
    }
    if (CCompoundSprite* compound = source.GetCompoundDisplay())
        TakeDisplay(MakeCollectableCompound(compound->GetCompound()));
    else
        TakeDisplay(MakeCollectableSprite(source.m_pDisplay ? source.m_pDisplay->GetSpriteInfo() : nullptr));
}

CCollectableTask::~CCollectableTask()
{
    // Members are destroyed before the base class, so without this step the base would be left
    // with a child pointer to a freed sprite. The parent test skips a sprite that is no longer
    // attached here.
    if (m_pDisplay && m_pDisplay->GetParent() == this)
        RemoveChild(m_pDisplay.get());
}

void CCollectableTask::TakeDisplay(std::unique_ptr<CSprite> display)
{
    if (m_pDisplay && m_pDisplay->GetParent() == this)
        RemoveChild(m_pDisplay.get());
    m_pDisplay = std::move(display);
    AddChild(m_pDisplay.get());
    m_DrawLayers = FullScreenLayer;
}

std::unique_ptr<CWeaponTask> CCollectableTask::Make(const SWeaponTaskReadContext& context)
{
    std::string graphic;
    std::string spriteFile;
    // When GraphicName is present it settles the choice, and SpriteFile is not read.
    if (context.Reader->ReadIfPresent(graphic, "GraphicName"))
        return std::make_unique<CCollectableTask>(FindTaskFrame(context, graphic, "GraphicName"),
                                                  context.Factory);
    if (context.Reader->ReadIfPresent(spriteFile, "SpriteFile") && !spriteFile.empty())
        return std::make_unique<CCollectableTask>(LoadTaskSpriteFile(context, spriteFile), context.Factory);
    // The cast picks the sprite constructor; a bare nullptr would fit both overloads.
    return std::make_unique<CCollectableTask>(static_cast<SSpriteInfo*>(nullptr), context.Factory);
}

void CCollectableTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    // Make builds a new collectable's picture from these same keys, so only later reads have to
    // replace it here.
    if (context.Mode != eTaskReadMode::New)
    {
        std::string graphic;
        std::string spriteFile;
        if (reader.ReadIfPresent(graphic, "GraphicName"))
            SetSpriteGraphic(FindTaskFrame(context, graphic, "GraphicName"));
        else if (reader.ReadIfPresent(spriteFile, "SpriteFile") && !spriteFile.empty())
            SetCompoundGraphic(LoadTaskSpriteFile(context, spriteFile));
    }
    ReadCollectableRange(context, "MoneyRange", MoneyRange);
    ReadCollectableRange(context, "LivesRange", LivesRange);
    ReadCollectableRange(context, "ZedezoMoneyRange", PremiumRange);
    reader.ReadIfPresent(MoneyMultiplier, "MoneyMultiplier");
    reader.ReadIfPresent(LivesMultiplier, "LivesMultiplier");
    reader.ReadIfPresent(PremiumMultiplier, "ZedezoMoneyMultiplier");
    reader.ReadIfPresent(Duration, "Duration");
    reader.ReadIfPresent(CollectionRadius, "CollectionRadius");
    reader.ReadIfPresent(Bank, "Bank");
    reader.ReadIfPresent(PremiumAward, "ZedezoMoneyAward");
    reader.ReadIfPresent(AgentAward, "AgentAward");
    reader.ReadIfPresent(ClickOnly, "ClickOnly");
    reader.ReadIfPresent(AllowMagnetCollection, "AllowMagnetCollection");
    reader.ReadIfPresent(GivesCashWhenExpired, "GivesCashWhenExpired");
    reader.ReadIfPresent(ManualBonus, "BonusMultiplierForManualCollection");
    reader.ReadIfPresent(LoopAnimation, "LoopAnimation");
    m_DrawLayers = FullScreenLayer;
}

std::unique_ptr<CWeaponTask> CCollectableTask::Clone() const
{
    return std::make_unique<CCollectableTask>(*this);
}

CCompoundSprite* CCollectableTask::GetCompoundDisplay() const
{
    return AsCollectableCompound(m_pDisplay.get());
}

void CCollectableTask::SetSpriteGraphic(SSpriteInfo* frame)
{
    // A null frame keeps the present picture, and a compound display ignores the frame.
    if (frame && !GetCompoundDisplay())
        m_pDisplay->SetSpriteInfo(frame, false);
}

void CCollectableTask::SetCompoundGraphic(SCompoundSprite* compound)
{
    if (!compound)
        return;
    // A compound display keeps its sprite object, so pointers from GetDisplay stay valid;
    // TakeDisplay destroys the old sprite and they do not.
    if (CCompoundSprite* display = GetCompoundDisplay())
        display->SetCompound(compound, true, false);
    else
        TakeDisplay(MakeCollectableCompound(compound));
}

void CCollectableTask::DrawAmounts()
{
    CBaseTower* tower = GetTower();
    if (!tower)
        SKY_LOG("a collectable was fired without a tower; it pays the least of its ranges");
    // Each range takes one draw even when it is [0, 0], so with a tower a shot advances the
    // generator by three. Adding, dropping or reordering draws changes the values that follow.
    MoneyAmount = DrawCollectableAmount(MoneyRange, tower);
    LivesAmount = DrawCollectableAmount(LivesRange, tower);
    PremiumAmount = DrawCollectableAmount(PremiumRange, tower);
}

void CCollectableTask::FireAt(CPuffet* target, CVec2 position, CVec2 direction)
{
    // The draw comes first because banking spends MoneyAmount and a premium award overwrites
    // PremiumAmount; a later draw would wipe out the payout.
    DrawAmounts();
    CWeapon* weapon = GetWeapon();
    if (Bank)
    {
        if (weapon)
            weapon->AddMoney(MoneyAmount);
        Terminate();
    }
    if (PremiumAward)
    {
        // The weapon's payout replaces whatever PremiumRange gave. Without a weapon, or with an
        // empty payout, there is nothing to award and the task ends.
        PremiumAmount = weapon ? weapon->TakePayout() : 0;
        if (PremiumAmount == 0)
            Terminate();
    }
    StartDisplayAnimation();
    if (CWeaponTaskMovement* movement = GetMovement())
        movement->Start(this, target, position, direction);
}

void CCollectableTask::StartDisplayAnimation()
{
    CCompoundSprite* compound = GetCompoundDisplay();
    CAnimationSystem* animation = compound ? compound->GetAnimation() : nullptr;
    if (!animation)
        return;
    // A play that does not loop ends just short: an animation of length 0.5 stops at 0.49.
    if (LoopAnimation)
        animation->PlayLooping(false);
    else
        animation->PlayTo(animation->GetLength() - CollectablePlayShortfall);
    // Nested compounds loop whatever LoopAnimation says, as it governs the outer animation alone.
    for (CCompoundSprite* nested : compound->GetNestedCompounds())
        if (CAnimationSystem* nestedAnimation = nested->GetAnimation())
            nestedAnimation->PlayLooping(false);
}

void CCollectableTask::Process(const GameTime& time)
{
    if (IsTerminated())
        return;
    // Time counts only while the pickup is unclaimed, so it cannot expire on its way to a
    // collector. The return after expiry keeps the movement and display from running on an ended
    // task.
    if (Duration > 0.0f && m_Collectable)
    {
        Elapsed += time.deltaSeconds;
        if (Elapsed >= Duration)
        {
            if (GivesCashWhenExpired)
                GrantAndEnd(false);
            else
                Terminate();
            return;
        }
    }
    // A collector clears MovementActive while it pulls; the pickup then stops steering itself, but
    // its picture keeps animating.
    if (CWeaponTaskMovement* movement = GetMovement(); movement && MovementActive)
        movement->Process(time);
    m_pDisplay->Process(time);
}

void CCollectableTask::DrawTask()
{
    UpdateMatrix(false);
    if (!Bank)
        m_pDisplay->Draw(true);
}

bool CCollectableTask::BelongsToLocalPlayer() const
{
    const CBaseTower* tower = GetTower();
    if (!tower)
        return true;
    const CGameSystemPointers* registry = GetSystemPointers();
    const CGameProfile* game = registry ? registry->m_pGameProfile : nullptr;
    // Without a game profile the local player is taken to be slot 0.
    return tower->m_PlayerSlot == (game ? game->m_LocalPlayerIndex : 0);
}

void CCollectableTask::Collect()
{
    GrantAndEnd(true);
}

void CCollectableTask::GrantAndEnd(bool collectedInTime)
{
    // The bonus joins the multiplier before the events and the text read it: with a multiplier of
    // 1 and a bonus of 0.5, an amount of 20 pays 30. The default Duration of -1 lies below
    // Elapsed, so a pickup left at that default earns no bonus.
    if (collectedInTime && ManualBonus > 0.0f && Elapsed <= Duration)
        MoneyMultiplier += ManualBonus;
    // On other players' devices the child tasks still fire and the pickup still ends, but no
    // reward is sent.
    if (BelongsToLocalPlayer())
        SendRewardEvents();
    FireCollectionTasks();
    Terminate();
    m_Collectable = false;
}

void CCollectableTask::SendRewardEvents()
{
    CGameSystemPointers* registry = GetSystemPointers();
    CEventManager* events = registry ? registry->m_pEventManager : nullptr;
    if (!events)
        return;
    // Each reward is tested by its drawn amount and sent on its own, so one pickup can give
    // several.
    if (MoneyAmount != 0)
        events->SendEvent(new CGiveMoneyEvent(TruncatedProduct(MoneyMultiplier, MoneyAmount),
                                              GetTower() ? GetTower()->m_TowerType : 0, false));
    if (LivesAmount != 0)
        events->SendEvent(
            new CGiveLivesEvent(static_cast<int32_t>(TruncatedProduct(LivesMultiplier, LivesAmount))));
    if (PremiumAmount != 0)
        events->SendEvent(new CGiveZedezoMoneyEvent(TruncatedProduct(PremiumMultiplier, PremiumAmount)));
    if (AgentAward)
        events->SendEvent(new CGiveAgentEvent(GetX(), GetY()));
}

// Shows one reward at most, the first that is not zero after its multiplier in the order money,
// lives, premium, agent, even when SendRewardEvents sends more than one.
std::string CCollectableTask::CollectionText(bool& livesIcon) const
{
    livesIcon = false;
    // Doubling affects only the text here: an amount of 37 shows as $74 while the event carries
    // 37.
    if (const uint32_t money = TruncatedProduct(MoneyMultiplier, MoneyAmount); money != 0)
        return "$" + std::to_string(OwnsDoubleCash(GetSystemPointers()) ? 2 * money : money);
    if (const uint32_t lives = TruncatedProduct(LivesMultiplier, LivesAmount); lives != 0)
    {
        livesIcon = true;
        return std::to_string(lives);
    }
    if (const uint32_t premium = TruncatedProduct(PremiumMultiplier, PremiumAmount); premium != 0)
    {
        // The event carries the amount before this modifier. Fractions are cut at both steps: 5
        // times a multiplier of 1.5 gives 7, and 7 times a modifier of 1.5 gives 10.
        const float special =
            CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
        return "$" + std::to_string(TruncatedProduct(special, premium));
    }
    return AgentAward ? "+1" : std::string();
}

void CCollectableTask::FireCollectionTasks()
{
    // Text and icon must be set before LaunchChildTask, which takes the child over and fires it;
    // the pointer left in the list is null afterwards.
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
    {
        if (child->m_TaskType == TaskType::TextEffect)
        {
            auto& text = static_cast<CTextEffectTask&>(*child);
            bool livesIcon = false;
            if (const std::string shown = CollectionText(livesIcon); !shown.empty())
                text.SetText(shown);
            if (livesIcon)
                text.SetIcon("in_game_hud", "lives_icon");
        }
        LaunchChildTask(*this, std::move(child), nullptr, GetXY(), GetDirection());
    }
}
