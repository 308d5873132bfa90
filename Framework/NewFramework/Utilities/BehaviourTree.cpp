/*
 * Runs the nodes of a behaviour tree, which report their progress through nodeState. Start begins
 * a node, Update moves a running one on, and Reset makes it ready to start again. A Composite
 * works on one child at a time, a Decorator passes on the state of its single child, and
 * ForceState replaces that state once the child has finished.
 */
#include "Utilities/BehaviourTree.h"

namespace BehaviourTree
{

std::string GetStateName(int32_t state)
{
    switch (state)
    {
    case NODE_RUNNING:
        return "Running";
    case NODE_SUCCESS:
        return "Success";
    case NODE_FAILURE:
        return "Failure";
    default:
        return std::string();
    }
}

std::string GetLoopModeName(int32_t loopMode)
{
    switch (loopMode)
    {
    case LOOP_ON_SUCCESS:
        return "Loop on success";
    case LOOP_ON_FAILURE:
        return "Loop on failure";
    case LOOP_ALWAYS:
        return "Looping";
    default:
        return std::string();
    }
}

void Action::Reset()
{
    // A second Reset in a row does not wipe the remembered result.
    if (nodeState != NODE_NOT_STARTED)
        lastState = nodeState;
    nodeState = NODE_NOT_STARTED;
}

Composite::Composite(const Composite& other) : Action(other), loopMode(other.loopMode)
{
    childActions.reserve(other.childActions.size());
    // Null children are copied as null, so positions match the source.
    for (const std::unique_ptr<Action>& child : other.childActions)
        childActions.push_back(child ? child->Clone() : nullptr);
}

bool Composite::RestartsAfter(int32_t state) const
{
    if (state == NODE_SUCCESS)
        return loopMode == LOOP_ON_SUCCESS || loopMode == LOOP_ALWAYS;
    if (state == NODE_FAILURE)
        return loopMode == LOOP_ON_FAILURE || loopMode == LOOP_ALWAYS;
    return false;
}

Action* Composite::GetActiveChild() const
{
    return currentChild < childActions.size() ? childActions[currentChild].get() : nullptr;
}

void Composite::Start(IBlackboard* blackboard)
{
    currentChild = 0;
    if (childActions.empty())
    {
        // An empty composite fails whatever its loop mode, unlike one whose first child is null.
        nodeState = NODE_FAILURE;
        return;
    }
    Action* first = childActions.front().get();
    if (!first)
    {
        nodeState = RestartsAfter(NODE_FAILURE) ? NODE_RUNNING : NODE_FAILURE;
        return;
    }
    first->Start(blackboard);
    UpdateState(blackboard);
    // A looping composite that finished at once stays running; the next Update restarts it.
    if (RestartsAfter(nodeState))
        nodeState = NODE_RUNNING;
}

void Composite::Update(IBlackboard* blackboard)
{
    if (nodeState != NODE_RUNNING)
        return;
    Action* child = GetActiveChild();
    if (child && child->nodeState == NODE_RUNNING)
        child->Update(blackboard);
    UpdateState(blackboard);
    if (RestartsAfter(nodeState))
    {
        // Start reports a loop that finishes at once as running, so there is one restart per
        // Update and no endless loop here.
        Reset();
        Start(blackboard);
    }
}

void Composite::Reset()
{
    // Resetting the active child is enough, as AdvanceWhile resets each child it moves past.
    if (Action* child = GetActiveChild())
        child->Reset();
    currentChild = 0;
    Action::Reset();
}

void Composite::AdvanceWhile(int32_t continueState, IBlackboard* blackboard)
{
    // Children that finish at once are passed in a single call. With NODE_SUCCESS as
    // continueState, results of success then failure end in failure, and a third child is never
    // started.
    while (true)
    {
        Action* child = GetActiveChild();
        const int32_t state = child ? child->nodeState : NODE_NOT_STARTED;
        if (state == NODE_NOT_STARTED)
        {
            nodeState = NODE_FAILURE;
            return;
        }
        if (state != continueState || currentChild + 1 >= childActions.size())
        {
            nodeState = state;
            return;
        }
        child->Reset();
        ++currentChild;
        Action* next = GetActiveChild();
        if (!next)
        {
            nodeState = NODE_FAILURE;
            return;
        }
        next->Start(blackboard);
    }
}

Decorator::Decorator(const Decorator& other)
    : Action(other), childAction(other.childAction ? other.childAction->Clone() : nullptr)
{
}

void Decorator::Start(IBlackboard* blackboard)
{
    if (!childAction)
    {
        nodeState = NODE_FAILURE;
        return;
    }
    childAction->Start(blackboard);
    UpdateState(blackboard);
}

void Decorator::Reset()
{
    if (childAction)
        childAction->Reset();
    Action::Reset();
}

void Decorator::Update(IBlackboard* blackboard)
{
    if (childAction && childAction->nodeState == NODE_RUNNING)
        childAction->Update(blackboard);
    UpdateState(blackboard);
}

void Decorator::UpdateState(IBlackboard* blackboard)
{
    // Without a child the node keeps the failure it got at Start.
    if (childAction)
        nodeState = childAction->nodeState;
}

void ForceState::UpdateState(IBlackboard* blackboard)
{
    if (!childAction)
        return;
    // A running child shows through; success and failure both become forcedState.
    nodeState = childAction->nodeState == NODE_RUNNING ? NODE_RUNNING : forcedState;
}

} // namespace BehaviourTree
