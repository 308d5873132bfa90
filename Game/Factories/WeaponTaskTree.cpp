/*
 * Keeps the task templates of a weapon as a tree whose positions double as addresses. SetAddresses
 * numbers the nodes from the top down, and FindByAddress walks the same child indices back to a
 * node. Because of this, adding, removing or reordering children calls for SetAddresses again.
 * Clone copies addresses as they stand, so a copy answers the same lookups.
 */
#include "Game/Factories/WeaponTaskTree.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <utility>

// The constructor and destructor are defined here because the header only forward-declares
// CWeaponTask, and unique_ptr needs the full type to delete it.
SWeaponTaskNode::SWeaponTaskNode() = default;
SWeaponTaskNode::~SWeaponTaskNode() = default;

void SWeaponTaskNode::SetAddresses(const SWeaponTaskAddress& address)
{
    Address = address;
    if (Task)
        Task->m_Address = address;
    // One path buffer serves all children: a slot is appended once and overwritten per child, so
    // under {1} the children get {1,0}, {1,1} and so on.
    SWeaponTaskAddress childAddress = address;
    childAddress.Path.push_back(0);
    for (size_t i = 0; i < Children.size(); ++i)
    {
        childAddress.Path.back() = static_cast<uint32_t>(i);
        Children[i]->SetAddresses(childAddress);
    }
}

SWeaponTaskNode* SWeaponTaskNode::FindByAddress(const SWeaponTaskAddress& address)
{
    // Casting const away is allowed because this overload is called on a non-const node.
    return const_cast<SWeaponTaskNode*>(std::as_const(*this).FindByAddress(address));
}

const SWeaponTaskNode* SWeaponTaskNode::FindByAddress(const SWeaponTaskAddress& address) const
{
    // An empty path returns the starting node itself. The address's weapon type is not compared.
    const SWeaponTaskNode* node = this;
    for (const uint32_t index : address.Path)
    {
        if (index >= node->Children.size())
            return nullptr;
        node = node->Children[index].get();
    }
    return node;
}

SWeaponTaskNode* SWeaponTaskNode::FindByType(uint32_t taskType)
{
    if (Task && Task->m_TaskType == taskType)
        return this;
    for (const auto& child : Children)
        if (SWeaponTaskNode* found = child->FindByType(taskType))
            return found;
    return nullptr;
}

std::unique_ptr<SWeaponTaskNode> SWeaponTaskNode::Clone(SWeaponTaskNode* parent) const
{
    auto copy = std::make_unique<SWeaponTaskNode>();
    copy->Address = Address;
    copy->TaskType = TaskType;
    copy->Parent = parent;
    if (Task)
        copy->Task = Task->Clone();
    copy->Children.reserve(Children.size());
    for (const auto& child : Children)
        copy->Children.push_back(child->Clone(copy.get()));
    // Children point at the copy by raw address, which stays valid when the unique_ptr moves to
    // the caller.
    return copy;
}
