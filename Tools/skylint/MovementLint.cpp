/*
 * Walks a weapon's nested "Tasks" lists and checks the "Movement" of the tasks it meets.
 * CheckTaskMovements starts CheckTaskList at the weapon, which calls itself for the tasks inside a
 * task and passes a growing text prefix along, so an issue tells where in the tree it lies.
 * CheckMovement first resolves the type name to a bit and then asks the game's own registry of
 * movement kinds about that bit.
 */
#include "MovementLint.h"

#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovement.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskMovementKinds.h"
#include "LintJson.h"

using json_spirit::mObject;
using json_spirit::mValue;
using namespace lint;

namespace
{
// The one movement type a "Type" value names, and its name; 0 (with an issue) otherwise.
uint64_t LintMovementType(const mValue& type, std::string& named, const std::string& where,
                          const std::string& path, std::vector<SLintIssue>& issues)
{
    // An array of one name is read as that name. Of an empty or longer array the pointer stays on
    // the array itself, which then fails the string test.
    const mValue* name = &type;
    if (IsArray(type) && type.get_array().size() == 1)
        name = &type.get_array().front();
    if (!IsString(*name))
    {
        issues.push_back({path, where + "\"Type\" must name exactly one movement type"});
        return 0;
    }
    named = name->get_str();
    const uint64_t bit = BitOfName(MovementType::Names, named);
    if (!bit)
        issues.push_back({path, where + "\"Type\" \"" + name->get_str() + "\" is not a movement type"});
    return bit;
}

void CheckMovement(const mValue& movement, const std::string& where, const std::string& path,
                   std::vector<SLintIssue>& issues)
{
    const mValue* type =
        movement.type() == json_spirit::obj_type ? Find(movement.get_obj(), "Type") : nullptr;
    if (!type)
    {
        issues.push_back({path, where + "\"Movement\" needs \"Type\": a movement type"});
        return;
    }
    std::string named;
    const uint64_t bit = LintMovementType(*type, named, where, path, issues);
    // A bit of 0 was already reported, so it must not give a second issue.
    if (bit && !CWeaponTaskMovementKinds::Get().Make(bit))
        issues.push_back(
            {path, where + "movement \"" + named + "\" is not built yet; the task would not move"});
}

void CheckTaskList(const mObject& owner, const std::string& where, const std::string& path,
                   std::vector<SLintIssue>& issues)
{
    const mValue* tasks = Find(owner, "Tasks");
    if (!tasks || !IsArray(*tasks))
        return;
    for (size_t i = 0; i < tasks->get_array().size(); ++i)
    {
        const mValue& task = tasks->get_array()[i];
        // Skipped tasks still count in the index, so it matches the position in the file.
        if (task.type() != json_spirit::obj_type)
            continue;
        const std::string here = where + "Tasks[" + std::to_string(i) + "] ";
        if (const mValue* movement = Find(task.get_obj(), "Movement"))
            CheckMovement(*movement, here, path, issues);
        // Nested prefixes add up, as in "Tasks[0] Tasks[2] "; a task without "Tasks" ends the
        // recursion.
        CheckTaskList(task.get_obj(), here, path, issues);
    }
}
} // namespace

void CheckTaskMovements(const mObject& weapon, const std::string& path, std::vector<SLintIssue>& issues)
{
    CheckTaskList(weapon, "", path, issues);
}
