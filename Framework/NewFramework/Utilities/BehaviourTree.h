#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Behaviour trees script multi-step asynchronous jobs. The owner starts the root once, then
// updates it once a frame while it is Running, and reads the final state. Every node reads and
// writes one blackboard that the owner passes down with each call. Main thread only.
namespace BehaviourTree
{

enum eNodeState : int32_t
{
    NODE_NOT_STARTED = 0, // also the state after Reset
    NODE_RUNNING = 1,
    NODE_SUCCESS = 2,
    NODE_FAILURE = 3,
};

// What a composite does when it finishes: restart from its first child instead of ending.
enum eLoopMode : int32_t
{
    LOOP_NONE = 0,
    LOOP_ON_SUCCESS = 1,
    LOOP_ON_FAILURE = 2,
    LOOP_ALWAYS = 3,
};

// "Running", "Success" or "Failure"; empty for any other value.
std::string GetStateName(int32_t state);
// "Loop on success", "Loop on failure" or "Looping"; empty for any other value.
std::string GetLoopModeName(int32_t loopMode);

// The data shared by the nodes of one tree; users derive their own. Nodes never own it.
class IBlackboard
{
public:
    virtual ~IBlackboard() = default;
};

// Base of every node.
class Action
{
public:
    Action() = default;
    virtual ~Action() = default;
    Action& operator=(const Action&) = delete;

    virtual void Start(IBlackboard* blackboard) = 0;
    // Makes the node startable again; lastState keeps the result it had.
    virtual void Reset();
    // Advances a running node by one step.
    virtual void Update(IBlackboard* blackboard) = 0;
    // A new, independent copy of the node and its subtree, not started.
    virtual std::unique_ptr<Action> Clone() const = 0;
    virtual std::string GetName() const { return std::string(); }
    // Recomputes nodeState from the children (composites and decorators).
    virtual void UpdateState(IBlackboard* blackboard) {}

    int32_t nodeState = NODE_NOT_STARTED;
    // The last state other than NODE_NOT_STARTED before the latest Reset.
    int32_t lastState = NODE_NOT_STARTED;

protected:
    // Copies start fresh, so that a leaf's Clone can simply copy the leaf.
    Action(const Action&) {}
};

// Base of the users' own action nodes.
class Leaf : public Action
{
public:
    void Update(IBlackboard* blackboard) override {}
};

// A condition fixed when the tree is built.
struct ABool
{
    bool value = false;
    bool operator()(IBlackboard*) const { return value; }
};

// Succeeds or fails at Start, as its condition says.
template <class TCondition> class Conditional : public Leaf
{
public:
    explicit Conditional(TCondition condition) : condition(std::move(condition)) {}

    void Start(IBlackboard* blackboard) override
    {
        nodeState = condition(blackboard) ? NODE_SUCCESS : NODE_FAILURE;
    }
    std::unique_ptr<Action> Clone() const override { return std::make_unique<Conditional>(condition); }

    TCondition condition;
};

// A node that runs its children one at a time, in order; the two kinds differ in when they
// move on to the next child.
class Composite : public Action
{
public:
    explicit Composite(int32_t loopMode) : loopMode(loopMode) {}

    void Start(IBlackboard* blackboard) override;
    void Reset() override;
    void Update(IBlackboard* blackboard) override;
    std::string GetName() const override { return GetLoopModeName(loopMode); }

    // Builds a child in place at the end of the list and returns it.
    template <class TNode, class... Args> TNode* Add(Args&&... args)
    {
        auto node = std::make_unique<TNode>(std::forward<Args>(args)...);
        TNode* added = node.get();
        childActions.push_back(std::move(node));
        return added;
    }

    // In order; an entry may be null, which fails the composite when it is reached.
    std::vector<std::unique_ptr<Action>> childActions;
    uint32_t currentChild = 0;
    const int32_t loopMode;

protected:
    // Clones every child; state and index start at 0.
    Composite(const Composite& other);

    Action* GetActiveChild() const;
    // Runs the children from the active one on while each ends in continueState; the composite
    // ends in that state after the last child, and in the first other state a child reaches.
    void AdvanceWhile(int32_t continueState, IBlackboard* blackboard);

private:
    bool RestartsAfter(int32_t state) const;
};

// Runs its children one after the other until one fails.
class Sequence : public Composite
{
public:
    explicit Sequence(int32_t loopMode = LOOP_NONE) : Composite(loopMode) {}

    std::unique_ptr<Action> Clone() const override { return std::unique_ptr<Action>(new Sequence(*this)); }
    void UpdateState(IBlackboard* blackboard) override { AdvanceWhile(NODE_SUCCESS, blackboard); }

protected:
    Sequence(const Sequence& other) = default;
};

// Tries its children one after the other until one succeeds.
class Selector : public Composite
{
public:
    explicit Selector(int32_t loopMode = LOOP_NONE) : Composite(loopMode) {}

    std::unique_ptr<Action> Clone() const override { return std::unique_ptr<Action>(new Selector(*this)); }
    void UpdateState(IBlackboard* blackboard) override { AdvanceWhile(NODE_FAILURE, blackboard); }

protected:
    Selector(const Selector& other) = default;
};

// A node over one child whose state it reports; without a child it fails at Start.
class Decorator : public Action
{
public:
    explicit Decorator(std::unique_ptr<Action> child = nullptr) : childAction(std::move(child)) {}

    void Start(IBlackboard* blackboard) override;
    void Reset() override;
    void Update(IBlackboard* blackboard) override;
    std::unique_ptr<Action> Clone() const override { return std::unique_ptr<Action>(new Decorator(*this)); }
    void UpdateState(IBlackboard* blackboard) override;

    std::unique_ptr<Action> childAction;

protected:
    Decorator(const Decorator& other);
};

// Reports forcedState once its child has finished, whatever the child's result.
class ForceState : public Decorator
{
public:
    explicit ForceState(int32_t forcedState, std::unique_ptr<Action> child = nullptr)
        : Decorator(std::move(child)), forcedState(forcedState)
    {
    }

    std::unique_ptr<Action> Clone() const override { return std::unique_ptr<Action>(new ForceState(*this)); }
    std::string GetName() const override { return GetStateName(forcedState); }
    void UpdateState(IBlackboard* blackboard) override;

    int32_t forcedState;

protected:
    ForceState(const ForceState& other) = default;
};

} // namespace BehaviourTree
