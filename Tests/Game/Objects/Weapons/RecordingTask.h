#pragma once

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"

#include <functional>
#include <string>
#include <vector>

// What recording tasks did, in order: "process <name>", "draw <name>", "fire <name>",
// "delete <name>".
struct TaskJournal
{
    std::vector<std::string> Lines;

    bool Has(const std::string& line) const
    {
        for (const std::string& entry : Lines)
            if (entry == line)
                return true;
        return false;
    }
};

// A task kind that writes what happens to it into a journal and may run a step when processed.
class CRecordingTask : public CWeaponTask
{
public:
    CRecordingTask(TaskJournal* journal, std::string name)
        : CWeaponTask(nullptr), Journal(journal), Name(std::move(name))
    {
    }
    // As a registered kind: made by the registry, journal-less.
    explicit CRecordingTask(CWeaponFactory* factory) : CWeaponTask(factory) {}
    CRecordingTask(const CRecordingTask&) = default;
    ~CRecordingTask() override { Write("delete"); }

    std::unique_ptr<CWeaponTask> Clone() const override { return std::make_unique<CRecordingTask>(*this); }
    void FireAt(CPuffet* target, CVec2 position, CVec2 /*direction*/) override
    {
        Target = target;
        SetXY(position);
        Write("fire");
    }
    void Process(const GameTime& /*time*/) override
    {
        Write("process");
        if (OnProcess)
            OnProcess(*this);
    }
    void DrawTask() override { Write("draw"); }
    CPuffet** GetTargetPtr() override { return &Target; }
    void ReadKeys(const SWeaponTaskReadContext& /*context*/) { KeysRead = true; }

    void Write(const std::string& what)
    {
        if (Journal)
            Journal->Lines.push_back(what + " " + Name);
    }

    TaskJournal* Journal = nullptr;
    std::string Name;
    CPuffet* Target = nullptr;
    bool KeysRead = false;
    std::function<void(CRecordingTask&)> OnProcess;
};
