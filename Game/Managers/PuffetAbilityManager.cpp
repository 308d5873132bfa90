/*
 * Runs and draws a shared list of abilities, and deletes them when their owner leaves or the list
 * is emptied. Both ways of removal take the pointers out of the list first and delete them
 * afterwards.
 */
#include "Game/Managers/PuffetAbilityManager.h"

#include "Game/Objects/Puffets/Abilities/PuffetAbility.h"

#include <algorithm>

CPuffetAbilityManager::~CPuffetAbilityManager()
{
    Clear();
}

void CPuffetAbilityManager::Add(CPuffetAbility* ability)
{
    // A null is dropped here, so the loops below call through the entries without a check.
    if (ability)
        m_Abilities.push_back(ability);
}

// By index: an ability may add puffets, never remove abilities, while it runs.
void CPuffetAbilityManager::Process(const GameTime& time)
{
    for (size_t i = 0; i < m_Abilities.size(); ++i)
        m_Abilities[i]->Process(time);
}

void CPuffetAbilityManager::DrawEffects()
{
    for (CPuffetAbility* ability : m_Abilities)
        ability->DrawEffects();
}

void CPuffetAbilityManager::Draw()
{
    for (CPuffetAbility* ability : m_Abilities)
        ability->Draw();
}

void CPuffetAbilityManager::RemoveAbilitiesOf(const CPuffet* puffet)
{
    std::vector<CPuffetAbility*> leaving;
    // The predicate records each match as it drops it, because erase_if leaves no usable pointers
    // behind to delete.
    std::erase_if(m_Abilities,
                  [&](CPuffetAbility* ability)
                  {
                      if (ability->GetOwner() != puffet)
                          return false;
                      leaving.push_back(ability);
                      return true;
                  });
    for (CPuffetAbility* ability : leaving)
        delete ability;
}

std::vector<CPuffetAbility*> CPuffetAbilityManager::GetAbilitiesOfType(int32_t type) const
{
    std::vector<CPuffetAbility*> found;
    for (CPuffetAbility* ability : m_Abilities)
        if (ability->GetType() == type)
            found.push_back(ability);
    return found;
}

void CPuffetAbilityManager::Clear()
{
    std::vector<CPuffetAbility*> leaving;
    // After the swap the member is already empty, so a destructor that reached back into this
    // manager would find nothing to walk or delete twice.
    leaving.swap(m_Abilities);
    for (CPuffetAbility* ability : leaving)
        delete ability;
}
