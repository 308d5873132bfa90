/*
 * Holds the parts of a single modifier that need more than arithmetic: taking sprites of its own
 * for a tower, rolling for double pierce and looking up slot and sub-task rules. Attach records
 * the tower whose generator the roll uses, so an unattached modifier never doubles.
 */
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"

#include "Game/Objects/Towers/BaseTower.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Math/Saturating.h"

#include <algorithm>

uint32_t CTowerStatModifier::TruncateCount(float value)
{
    return SaturatingTruncate<uint32_t>(value);
}

std::shared_ptr<CCompoundSprite> CTowerStatModifier::MakeInstance(const CCompoundSprite& prototype)
{
    // The instance shares the prototype's compound but has its own sprite state, placed at the
    // origin.
    return std::make_shared<CCompoundSprite>(CVec2(0.0f, 0.0f), prototype.GetCompound(), nullptr);
}

void CTowerStatModifier::Attach(CBaseTower* tower)
{
    if (!tower)
        return;
    OwnerTower = tower;
    // The definition keeps the prototypes; the tower gets instances of its own.
    if (Display)
    {
        // Only this copy's pointer changes; other copies still hold the prototype.
        Display = MakeInstance(*Display);
        for (CCompoundSprite* nested : Display->GetNestedCompounds())
            if (CAnimationSystem* animation = nested->GetAnimation())
                animation->PlayLooping(false);
    }
    if (BaseDisplay)
        BaseDisplay = MakeInstance(*BaseDisplay);
}

void CTowerStatModifier::Detach()
{
    Display.reset();
    BaseDisplay.reset();
}

uint32_t CTowerStatModifier::ApplyDoublePierceChance(const float& value)
{
    const uint32_t count = TruncateCount(value);
    // A zero chance returns before drawing, so it does not advance the tower's random sequence.
    if (DoublePierceChance == 0.0f || !OwnerTower)
        return count;
    const float draw = OwnerTower->NextRandomUnit();
    // The value is doubled before truncation: 2.5 gives 5, not 4. At a chance of 0.25 a draw of
    // 0.1 doubles and a draw of 0.25 does not.
    return draw < DoublePierceChance ? TruncateCount(2.0f * value) : count;
}

bool CTowerStatModifier::IsSlotEnabled(const bool& answer, int32_t slotIndex, bool slotHasWeapon) const
{
    if (!slotHasWeapon)
        return false;
    // The first rule for the slot decides; later ones for the same slot are not reached.
    const auto rule =
        std::find_if(SlotRules.begin(), SlotRules.end(),
                     [slotIndex](const SSlotRule& candidate) { return candidate.SlotIndex == slotIndex; });
    return rule != SlotRules.end() ? rule->Active : answer;
}

bool CTowerStatModifier::IsSubtaskEnabled(const bool& answer, int32_t slotIndex,
                                          const SWeaponTaskAddress& address) const
{
    const auto matches = [&](const SSubtaskRule& rule)
    { return rule.SlotIndex == slotIndex && rule.Address.Path == address.Path; };
    // Disabled is asked first, so it wins if a sub-task stands in both lists.
    if (std::any_of(DisabledSubtasks.begin(), DisabledSubtasks.end(), matches))
        return false;
    if (std::any_of(EnabledSubtasks.begin(), EnabledSubtasks.end(), matches))
        return true;
    return answer;
}

void CTowerStatModifier::SetSubtaskRule(const SSubtaskRule& rule, bool enabled)
{
    std::vector<SSubtaskRule>& into = enabled ? EnabledSubtasks : DisabledSubtasks;
    std::vector<SSubtaskRule>& outOf = enabled ? DisabledSubtasks : EnabledSubtasks;
    std::erase(outOf, rule);
    // Equality ignores the weapon type, so a rule differing only in that is not added again.
    if (std::find(into.begin(), into.end(), rule) == into.end())
        into.push_back(rule);
}
