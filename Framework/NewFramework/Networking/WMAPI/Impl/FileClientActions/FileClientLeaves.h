#pragma once

#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Utilities/BehaviourTree.h"

#include <memory>
#include <string>

class CBaseFileIO;

// Tells the caller that the transfer ended: whether the last reply succeeded, the folder, the
// file name with its suffix and the error (null without one).
class BA_FileClientCallback : public BehaviourTree::Leaf
{
public:
    explicit BA_FileClientCallback(WMFileClientCallback_t callback) : callback(std::move(callback)) {}

    void Start(BehaviourTree::IBlackboard* blackboard) override;
    std::unique_ptr<BehaviourTree::Action> Clone() const override
    {
        return std::make_unique<BA_FileClientCallback>(callback);
    }

    WMFileClientCallback_t callback;
};

// Sets the suffix of the local copy for the rest of the transfer.
class BA_SetAppendFileSavePath : public BehaviourTree::Leaf
{
public:
    explicit BA_SetAppendFileSavePath(std::string suffix) : suffix(std::move(suffix)) {}

    void Start(BehaviourTree::IBlackboard* blackboard) override;
    std::unique_ptr<BehaviourTree::Action> Clone() const override
    {
        return std::make_unique<BA_SetAppendFileSavePath>(suffix);
    }

    std::string suffix;
};

// Hands both names of a conflict to the caller and waits for the decision. The resolve function
// holds the transfer weakly: a call after the transfer ended, or a second call, is ignored.
class BA_ConflictedFileCallback : public BehaviourTree::Leaf
{
public:
    explicit BA_ConflictedFileCallback(WMFileClientConflictCallback_t callback) : m_Callback(std::move(callback)) {}

    void Start(BehaviourTree::IBlackboard* blackboard) override;
    std::unique_ptr<BehaviourTree::Action> Clone() const override
    {
        return std::make_unique<BA_ConflictedFileCallback>(m_Callback);
    }

    WMFileClientConflictCallback_t m_Callback;

private:
    // Lives while this action waits for the one decision it takes.
    struct SWait
    {
        BA_ConflictedFileCallback* action;
        SWMFileClientBlackboard* blackboard;
    };

    static void Resolve(const std::weak_ptr<BehaviourTree::Action>& tree, const std::weak_ptr<SWait>& wait,
                        WMConflictResolutionType resolution);

    std::shared_ptr<SWait> m_pWait;
};

// Applies the decision to the local files: keeping mine removes the server copy's file; taking
// theirs moves it over the local file and records its entity tag.
class BA_ResolveConflict : public BehaviourTree::Leaf
{
public:
    explicit BA_ResolveConflict(CBaseFileIO* io) : m_pFileIO(io) {}

    void Start(BehaviourTree::IBlackboard* blackboard) override;
    std::unique_ptr<BehaviourTree::Action> Clone() const override
    {
        return std::make_unique<BA_ResolveConflict>(m_pFileIO);
    }

private:
    CBaseFileIO* m_pFileIO;
};

// Succeeds when the decision was the mode.
class BA_CheckResolutionMode : public BehaviourTree::Leaf
{
public:
    explicit BA_CheckResolutionMode(WMConflictResolutionType mode) : mode(mode) {}

    void Start(BehaviourTree::IBlackboard* blackboard) override;
    std::unique_ptr<BehaviourTree::Action> Clone() const override
    {
        return std::make_unique<BA_CheckResolutionMode>(mode);
    }

    WMConflictResolutionType mode;
};
