#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskAddress.h"

#include <cstdint>
#include <memory>
#include <vector>

class CWeaponTask;

// One node of a weapon's task tree: a template task (none at the root, or where its read
// failed) and its sub-tasks in file order. A node without a task keeps its place so that its
// siblings keep their indices.
struct SWeaponTaskNode
{
    SWeaponTaskNode();
    ~SWeaponTaskNode();
    SWeaponTaskNode(const SWeaponTaskNode&) = delete;
    SWeaponTaskNode& operator=(const SWeaponTaskNode&) = delete;

    // Gives this node and its task the address, and child i the address with i appended.
    void SetAddresses(const SWeaponTaskAddress& address);
    // Follows the path's child indices from this node; null when a node lacks one.
    SWeaponTaskNode* FindByAddress(const SWeaponTaskAddress& address);
    const SWeaponTaskNode* FindByAddress(const SWeaponTaskAddress& address) const;
    // The first node, depth first with a node before its children, whose task has the type.
    SWeaponTaskNode* FindByType(uint32_t taskType);
    // A copy owning clones of every task, the copy's nodes pointing at their parents.
    std::unique_ptr<SWeaponTaskNode> Clone(SWeaponTaskNode* parent) const;

    SWeaponTaskAddress Address;
    // The "Type" read for the node, also when no task could be made of it; -1 when none was read.
    int32_t TaskType = -1;
    std::unique_ptr<CWeaponTask> Task;
    SWeaponTaskNode* Parent = nullptr;
    std::vector<std::unique_ptr<SWeaponTaskNode>> Children;
};
