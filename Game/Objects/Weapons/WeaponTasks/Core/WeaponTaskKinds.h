#pragma once

#include "Game/Factories/Vocabulary/WeaponVocabulary.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CWeaponFactory;
class CWeaponTask;
class JSON_PropertyReader;

// How a task object is read: a new task from a definition, or an upgrade that adds to
// (adjust) or overwrites (replace) the values of an existing one.
enum class eTaskReadMode : uint32_t
{
    New = 0,
    Adjust = 4,
    Replace = 8,
};

// What a kind's key reader works with. The reader's sources are already set for the mode (the
// task object is the property object, or in adjust mode the adjustment object).
struct SWeaponTaskReadContext
{
    CWeaponFactory* Factory = nullptr;
    JSON_PropertyReader* Reader = nullptr;
    eTaskReadMode Mode = eTaskReadMode::New;
    std::string_view Definition; // the file being read, for log lines
};

// One task kind: its vocabulary name, how a template is made and how its own keys are read.
// Make may read keys it needs before construction (a projectile's graphic); ReadKeys reads the
// rest, in every mode, and throws the reader's exception at a missing required key.
struct SWeaponTaskKind
{
    using tMake = std::unique_ptr<CWeaponTask> (*)(const SWeaponTaskReadContext& context);
    using tReadKeys = void (*)(CWeaponTask& task, const SWeaponTaskReadContext& context);

    const char* Name = nullptr;
    tMake Make = nullptr;
    tReadKeys ReadKeys = nullptr;
};

// Remembers, for one definition being read, which task types without a kind were logged, so
// each is logged once per definition.
class CMissingTaskKinds
{
public:
    explicit CMissingTaskKinds(std::string definition) : m_Definition(std::move(definition)) {}
    // Logs the type the first time it is seen.
    void Report(uint32_t taskType);

private:
    std::string m_Definition;
    std::bitset<TaskType::Count> m_Logged;
};

// The task kinds by task type, one entry per name of the task-type vocabulary. A type is
// registered by its family; until then (and "FireTaskAtLocation" always) it makes no task.
class CWeaponTaskKinds
{
public:
    // The process-wide table, with every built family registered.
    static CWeaponTaskKinds& Get();

    // The kind of a type; null for a type without one or past the vocabulary.
    const SWeaponTaskKind* Find(uint32_t taskType) const;
    // A new template of the type, its kind's keys read; null (logged once per definition in
    // missing) for a type without a kind. Reader exceptions pass to the caller.
    std::unique_ptr<CWeaponTask> MakeTask(uint32_t taskType, const SWeaponTaskReadContext& context,
                                          CMissingTaskKinds& missing) const;
    // Reads the kind's keys into an existing task (an upgrade); nothing for a type without a kind.
    void ReadKeys(CWeaponTask& task, const SWeaponTaskReadContext& context) const;

    // Gives the type its maker and key reader; returns the entry it had before.
    SWeaponTaskKind Register(uint32_t taskType, SWeaponTaskKind::tMake make,
                             SWeaponTaskKind::tReadKeys readKeys);
    void Restore(uint32_t taskType, const SWeaponTaskKind& kind);

    // A kind class T: made from the factory, its keys read by its member ReadKeys(context).
    template <typename T> SWeaponTaskKind Register(uint32_t taskType)
    {
        return Register(
            taskType,
            [](const SWeaponTaskReadContext& context) -> std::unique_ptr<CWeaponTask>
            {
                if constexpr (requires { T::Make(context); })
                    return T::Make(context);
                else
                    return std::make_unique<T>(context.Factory);
            },
            [](CWeaponTask& task, const SWeaponTaskReadContext& context)
            { static_cast<T&>(task).ReadKeys(context); });
    }

private:
    CWeaponTaskKinds();

    std::array<SWeaponTaskKind, TaskType::Count> m_Kinds{};
};

// A kind registered for one scope (tests): the type's previous entry comes back at the end.
template <typename T> class CScopedWeaponTaskKind
{
public:
    explicit CScopedWeaponTaskKind(uint32_t taskType)
        : m_TaskType(taskType), m_Previous(CWeaponTaskKinds::Get().Register<T>(taskType))
    {
    }
    ~CScopedWeaponTaskKind() { CWeaponTaskKinds::Get().Restore(m_TaskType, m_Previous); }
    CScopedWeaponTaskKind(const CScopedWeaponTaskKind&) = delete;
    CScopedWeaponTaskKind& operator=(const CScopedWeaponTaskKind&) = delete;

private:
    uint32_t m_TaskType;
    SWeaponTaskKind m_Previous;
};

// Each family of kinds adds its registrations here (WeaponTaskKinds.cpp calls them all).
void RegisterWeaponTaskFamilies(CWeaponTaskKinds& kinds);
