/*
 * Drives behaviour trees with scripted leaves and checks both the resulting states and the exact
 * order of calls on the children. Each leaf plays back a list of states and records its calls in a
 * log shared by the test, so the log shows when a composite starts, updates and resets a child. A
 * tree is begun with Start and advanced with Update; children that finish at once are passed over
 * within the same call. The tests cover sequences, selectors, loop modes, decorators, missing
 * children, resetting and cloning.
 */
#include "Utilities/BehaviourTree.h"

#include <gtest/gtest.h>

using namespace BehaviourTree;

namespace
{
using Log = std::vector<std::string>;

// A leaf that takes its states from a script: the first at Start, one more per Update (the last
// one stays). Reset rewinds the script. Every call is written to the log.
class ScriptedLeaf : public Leaf
{
public:
    // The script must hold at least one state, because Start reads its first entry without
    // checking. The log is only borrowed and must outlive the leaf.
    ScriptedLeaf(std::string name, Log* log, std::vector<int32_t> script)
        : m_name(std::move(name)), m_log(log), m_script(std::move(script))
    {
    }

    void Start(IBlackboard*) override
    {
        m_log->push_back("start " + m_name);
        // Playback goes back to the beginning here, so a leaf that is started again repeats the
        // same states.
        m_step = 0;
        nodeState = m_script[0];
    }
    // With {NODE_RUNNING, NODE_SUCCESS}, Start gives running, the first Update success, and
    // further updates success again.
    void Update(IBlackboard*) override
    {
        m_log->push_back("update " + m_name);
        // Comparing m_step + 1 with the size stops at the last entry, so extra updates never read
        // past the script.
        if (m_step + 1 < m_script.size())
            ++m_step;
        nodeState = m_script[m_step];
    }
    // The base Reset does the work on the states; this override only adds the log entry.
    void Reset() override
    {
        m_log->push_back("reset " + m_name);
        Leaf::Reset();
    }
    // The copy writes to the same log as the original. It also takes over m_step, which its own
    // Start sets to zero.
    std::unique_ptr<Action> Clone() const override { return std::make_unique<ScriptedLeaf>(*this); }
    std::string GetName() const override { return m_name; }

private:
    std::string m_name;
    Log* m_log;
    std::vector<int32_t> m_script;
    size_t m_step = 0;
};

class BehaviourTreeTest : public ::testing::Test
{
protected:
    // The parent owns the leaf. The returned pointer is for looking at its state and is valid as
    // long as the parent keeps the child.
    ScriptedLeaf* AddLeaf(Composite& parent, const std::string& name, std::vector<int32_t> script)
    {
        return parent.Add<ScriptedLeaf>(name, &log, std::move(script));
    }
    // For decorators, which take ownership of a child that is already built.
    std::unique_ptr<ScriptedLeaf> MakeLeaf(const std::string& name, std::vector<int32_t> script)
    {
        return std::make_unique<ScriptedLeaf>(name, &log, std::move(script));
    }

    // Leaves hold a pointer to this log. Trees are locals of the test bodies, so they are gone
    // before the fixture is.
    Log log;
    IBlackboard blackboard;
};
} // namespace

TEST_F(BehaviourTreeTest, SequenceOfImmediateSuccessesSucceedsAtStart)
{
    Sequence sequence;
    AddLeaf(sequence, "a", {NODE_SUCCESS});
    AddLeaf(sequence, "b", {NODE_SUCCESS});
    AddLeaf(sequence, "c", {NODE_SUCCESS});

    // One Start runs through all three children, since none of them stays running.
    sequence.Start(&blackboard);

    EXPECT_EQ(sequence.nodeState, NODE_SUCCESS);
    // A child is reset when the sequence moves on from it. The last one has no successor, so
    // "reset c" is absent and c keeps its final state.
    EXPECT_EQ(log, (Log{"start a", "reset a", "start b", "reset b", "start c"}));
    EXPECT_EQ(sequence.currentChild, 2u);
}

TEST_F(BehaviourTreeTest, SequenceWaitsForRunningChildAndStopsAtFailure)
{
    Sequence sequence;
    // Traced: Start gives running, the first Update running, the second success. That second
    // Update also starts b, whose failure ends the sequence, so c is never started.
    ScriptedLeaf* a = AddLeaf(sequence, "a", {NODE_RUNNING, NODE_RUNNING, NODE_SUCCESS});
    AddLeaf(sequence, "b", {NODE_FAILURE});
    AddLeaf(sequence, "c", {NODE_SUCCESS});

    sequence.Start(&blackboard);
    EXPECT_EQ(sequence.nodeState, NODE_RUNNING);
    sequence.Update(&blackboard);
    EXPECT_EQ(sequence.nodeState, NODE_RUNNING);
    sequence.Update(&blackboard);
    EXPECT_EQ(sequence.nodeState, NODE_FAILURE);
    // a was reset when the sequence moved on, so its result survives only in lastState.
    EXPECT_EQ(a->lastState, NODE_SUCCESS);

    // A finished tree ignores further updates.
    sequence.Update(&blackboard);
    EXPECT_EQ(log, (Log{"start a", "update a", "update a", "reset a", "start b"}));
}

TEST_F(BehaviourTreeTest, LoopOnSuccessRestartsInsteadOfFinishing)
{
    Sequence sequence(LOOP_ON_SUCCESS);
    AddLeaf(sequence, "a", {NODE_SUCCESS});
    AddLeaf(sequence, "b", {NODE_SUCCESS});

    sequence.Start(&blackboard);
    // Both children succeed during Start, but the loop waits for the next Update before beginning
    // again. Restarting at once would never return with children that finish immediately.
    EXPECT_EQ(sequence.nodeState, NODE_RUNNING);
    // "reset b" is missing because the last child is reset only when the next pass begins.
    EXPECT_EQ(log, (Log{"start a", "reset a", "start b"}));

    // Each update finishes one pass and starts the next from the first child.
    log.clear();
    sequence.Update(&blackboard);
    EXPECT_EQ(sequence.nodeState, NODE_RUNNING);
    // nodeState says running while looping, so lastState is where the result of the finished pass
    // can be read.
    EXPECT_EQ(sequence.lastState, NODE_SUCCESS);
    EXPECT_EQ(log, (Log{"reset b", "start a", "reset a", "start b"}));
}

TEST_F(BehaviourTreeTest, LoopingSequenceRestartsAfterEitherResult)
{
    Sequence sequence(LOOP_ALWAYS);
    AddLeaf(sequence, "a", {NODE_RUNNING, NODE_FAILURE});
    AddLeaf(sequence, "b", {NODE_SUCCESS});

    sequence.Start(&blackboard);
    EXPECT_EQ(sequence.nodeState, NODE_RUNNING);
    log.clear();
    // a fails in this update. With LOOP_ALWAYS the failure ends the pass, not the sequence, and a
    // is reset and started again within the same call, so b is never reached.
    sequence.Update(&blackboard);

    EXPECT_EQ(sequence.nodeState, NODE_RUNNING);
    EXPECT_EQ(sequence.lastState, NODE_FAILURE);
    EXPECT_EQ(sequence.currentChild, 0u);
    EXPECT_EQ(log, (Log{"update a", "reset a", "start a"}));
}

TEST_F(BehaviourTreeTest, LoopOnFailureEndsOnSuccess)
{
    Selector selector(LOOP_ON_FAILURE);
    // Start leaves the leaf running and the update makes it succeed. Success isn't the result this
    // mode loops on, so the selector finishes.
    AddLeaf(selector, "a", {NODE_RUNNING, NODE_SUCCESS});

    selector.Start(&blackboard);
    selector.Update(&blackboard);
    EXPECT_EQ(selector.nodeState, NODE_SUCCESS);
}

TEST_F(BehaviourTreeTest, SelectorResetsFailedChildBeforeTryingNext)
{
    Selector selector;
    AddLeaf(selector, "a", {NODE_FAILURE});
    AddLeaf(selector, "b", {NODE_SUCCESS});
    AddLeaf(selector, "c", {NODE_SUCCESS});

    selector.Start(&blackboard);

    EXPECT_EQ(selector.nodeState, NODE_SUCCESS);
    // The mirror of a sequence: failure moves on and success stops. c is never started, and b,
    // which decided the result, isn't reset.
    EXPECT_EQ(log, (Log{"start a", "reset a", "start b"}));
}

TEST_F(BehaviourTreeTest, SelectorFailsWhenEveryChildFails)
{
    Selector selector;
    AddLeaf(selector, "a", {NODE_FAILURE});
    // a fails during Start, which goes straight on to b; the update then fails b and no child is
    // left to try.
    AddLeaf(selector, "b", {NODE_RUNNING, NODE_FAILURE});

    selector.Start(&blackboard);
    EXPECT_EQ(selector.nodeState, NODE_RUNNING);
    selector.Update(&blackboard);
    EXPECT_EQ(selector.nodeState, NODE_FAILURE);
}

TEST_F(BehaviourTreeTest, MissingChildrenFail)
{
    // With no children there is nothing to retry, so even the modes that loop on failure report
    // failure and not running.
    for (int32_t mode : {LOOP_NONE, LOOP_ON_SUCCESS, LOOP_ON_FAILURE, LOOP_ALWAYS})
    {
        Sequence empty(mode);
        empty.Start(&blackboard);
        EXPECT_EQ(empty.nodeState, NODE_FAILURE) << mode;
        Selector emptySelector(mode);
        emptySelector.Start(&blackboard);
        EXPECT_EQ(emptySelector.nodeState, NODE_FAILURE) << mode;
    }

    // A null child fails the composite when it is reached.
    Sequence sequence;
    AddLeaf(sequence, "a", {NODE_SUCCESS});
    // Pushed directly into the list, because Add constructs a real child and can't produce a null
    // one.
    sequence.childActions.push_back(nullptr);
    sequence.Start(&blackboard);
    EXPECT_EQ(sequence.nodeState, NODE_FAILURE);

    // Here the null child is the first one, so it is met as the sequence starts and not while
    // moving on from another child.
    Sequence nullFirst;
    nullFirst.childActions.push_back(nullptr);
    nullFirst.Start(&blackboard);
    EXPECT_EQ(nullFirst.nodeState, NODE_FAILURE);

    // ...unless the composite loops on failure, in which case it keeps retrying.
    Sequence retrying(LOOP_ON_FAILURE);
    retrying.childActions.push_back(nullptr);
    retrying.Start(&blackboard);
    // Each failed attempt reports running and returns, so a child that can never succeed doesn't
    // lock up Start or Update.
    EXPECT_EQ(retrying.nodeState, NODE_RUNNING);
    retrying.Update(&blackboard);
    EXPECT_EQ(retrying.nodeState, NODE_RUNNING);

    // A decorator without a child fails on Start, and a later Update neither changes that nor
    // touches the missing child.
    Decorator bare;
    bare.Start(&blackboard);
    EXPECT_EQ(bare.nodeState, NODE_FAILURE);
    bare.Update(&blackboard);
    EXPECT_EQ(bare.nodeState, NODE_FAILURE);
}

TEST_F(BehaviourTreeTest, ForceStateReportsForcedResultOnceChildFinishes)
{
    ForceState force(NODE_SUCCESS, MakeLeaf("a", {NODE_RUNNING, NODE_FAILURE}));

    force.Start(&blackboard);
    // Running is passed through unchanged; the forced state replaces only a finished result.
    EXPECT_EQ(force.nodeState, NODE_RUNNING);
    force.Update(&blackboard);
    EXPECT_EQ(force.nodeState, NODE_SUCCESS);
    // The child keeps its own result, so the real outcome can still be read behind the forced one.
    EXPECT_EQ(force.childAction->nodeState, NODE_FAILURE);

    // Forcing works in the other direction too, and already at Start when the child finishes
    // there.
    ForceState immediate(NODE_FAILURE, MakeLeaf("b", {NODE_SUCCESS}));
    immediate.Start(&blackboard);
    EXPECT_EQ(immediate.nodeState, NODE_FAILURE);

    // The usual shape: a step whose failure must not stop the sequence that follows it.
    Sequence sequence;
    // Without the wrapper the failing leaf would end the sequence and "callback" would never
    // start.
    sequence.Add<ForceState>(NODE_SUCCESS, MakeLeaf("may fail", {NODE_FAILURE}));
    AddLeaf(sequence, "callback", {NODE_SUCCESS});
    sequence.Start(&blackboard);
    EXPECT_EQ(sequence.nodeState, NODE_SUCCESS);
    EXPECT_EQ(log.back(), "start callback");
}

TEST_F(BehaviourTreeTest, DecoratorPassesChildStateThrough)
{
    // The plain decorator reports its child's failure as it is, where ForceState would replace it.
    Decorator decorator(MakeLeaf("a", {NODE_RUNNING, NODE_FAILURE}));
    decorator.Start(&blackboard);
    EXPECT_EQ(decorator.nodeState, NODE_RUNNING);
    decorator.Update(&blackboard);
    EXPECT_EQ(decorator.nodeState, NODE_FAILURE);
}

TEST_F(BehaviourTreeTest, ConditionalDecidesAtStart)
{
    Sequence sequence;
    // The false condition fails during Start, so the sequence ends before the upload leaf is
    // started and the log stays empty.
    sequence.Add<Conditional<ABool>>(ABool{false});
    AddLeaf(sequence, "upload", {NODE_SUCCESS});
    sequence.Start(&blackboard);
    EXPECT_EQ(sequence.nodeState, NODE_FAILURE);
    EXPECT_TRUE(log.empty());

    Conditional<ABool> yes(ABool{true});
    yes.Start(&blackboard);
    EXPECT_EQ(yes.nodeState, NODE_SUCCESS);
}

TEST_F(BehaviourTreeTest, ResetKeepsLastResult)
{
    Sequence sequence;
    ScriptedLeaf* a = AddLeaf(sequence, "a", {NODE_RUNNING, NODE_SUCCESS});
    sequence.Start(&blackboard);
    sequence.Update(&blackboard);
    ASSERT_EQ(sequence.nodeState, NODE_SUCCESS);

    sequence.Reset();
    // Reset moves the finished state into lastState and returns the node to not started; the
    // checks on a show that it reaches the children as well.
    EXPECT_EQ(sequence.nodeState, NODE_NOT_STARTED);
    EXPECT_EQ(sequence.lastState, NODE_SUCCESS);
    EXPECT_EQ(a->nodeState, NODE_NOT_STARTED);
    EXPECT_EQ(a->lastState, NODE_SUCCESS);
    // Resetting a tree that hasn't started again must not overwrite the remembered result with
    // "not started".
    sequence.Reset();
    EXPECT_EQ(sequence.lastState, NODE_SUCCESS);

    // A reset tree runs again from the start.
    log.clear();
    sequence.Start(&blackboard);
    EXPECT_EQ(sequence.nodeState, NODE_RUNNING);
    // Only a is started, and it is running again, so its script is replayed from the first entry.
    EXPECT_EQ(log, (Log{"start a"}));
}

TEST_F(BehaviourTreeTest, NamesOfStatesAndLoopModes)
{
    // Sequences and selectors are named after their loop mode and ForceState after the state it
    // forces. A value without a name, such as 7, gives an empty string.
    EXPECT_EQ(Sequence(LOOP_NONE).GetName(), "");
    EXPECT_EQ(Sequence(LOOP_ON_SUCCESS).GetName(), "Loop on success");
    EXPECT_EQ(Selector(LOOP_ON_FAILURE).GetName(), "Loop on failure");
    EXPECT_EQ(Selector(LOOP_ALWAYS).GetName(), "Looping");
    EXPECT_EQ(ForceState(NODE_RUNNING).GetName(), "Running");
    EXPECT_EQ(ForceState(NODE_SUCCESS).GetName(), "Success");
    EXPECT_EQ(ForceState(NODE_FAILURE).GetName(), "Failure");
    EXPECT_EQ(ForceState(7).GetName(), "");
    EXPECT_EQ(Decorator().GetName(), "");
}

TEST_F(BehaviourTreeTest, CloneCopiesStructureNotState)
{
    auto root = std::make_shared<Sequence>(LOOP_ON_SUCCESS);
    Selector* selector = root->Add<Selector>(LOOP_ON_FAILURE);
    AddLeaf(*selector, "a", {NODE_RUNNING});
    // A null entry and, below, a decorator without a child check that cloning copes with gaps.
    selector->childActions.push_back(nullptr);
    root->Add<ForceState>(NODE_FAILURE, MakeLeaf("b", {NODE_SUCCESS}));
    root->Add<Decorator>();
    // The original is left running so that "not started" in the copy shows that the state wasn't
    // carried over.
    root->Start(&blackboard);
    ASSERT_EQ(root->nodeState, NODE_RUNNING);

    std::unique_ptr<Action> copy = root->Clone();
    auto* sequenceCopy = dynamic_cast<Sequence*>(copy.get());
    ASSERT_NE(sequenceCopy, nullptr);
    EXPECT_EQ(sequenceCopy->nodeState, NODE_NOT_STARTED);
    EXPECT_EQ(sequenceCopy->loopMode, LOOP_ON_SUCCESS);
    ASSERT_EQ(sequenceCopy->childActions.size(), 3u);

    auto* selectorCopy = dynamic_cast<Selector*>(sequenceCopy->childActions[0].get());
    ASSERT_NE(selectorCopy, nullptr);
    EXPECT_EQ(selectorCopy->loopMode, LOOP_ON_FAILURE);
    ASSERT_EQ(selectorCopy->childActions.size(), 2u);
    // A different object behind the pointer: children are cloned, not shared with the original.
    EXPECT_NE(selectorCopy->childActions[0].get(), selector->childActions[0].get());
    EXPECT_EQ(selectorCopy->childActions[0]->nodeState, NODE_NOT_STARTED);
    EXPECT_EQ(selectorCopy->childActions[0]->GetName(), "a");
    // The null child keeps its place, so positions in the copied list still match the original.
    EXPECT_EQ(selectorCopy->childActions[1].get(), nullptr);

    auto* forceCopy = dynamic_cast<ForceState*>(sequenceCopy->childActions[1].get());
    ASSERT_NE(forceCopy, nullptr);
    EXPECT_EQ(forceCopy->forcedState, NODE_FAILURE);
    ASSERT_NE(forceCopy->childAction.get(), nullptr);
    EXPECT_EQ(forceCopy->childAction->GetName(), "b");
    auto* decoratorCopy = dynamic_cast<Decorator*>(sequenceCopy->childActions[2].get());
    ASSERT_NE(decoratorCopy, nullptr);
    EXPECT_EQ(decoratorCopy->childAction.get(), nullptr);

    // The copy runs on its own.
    copy->Start(&blackboard);
    EXPECT_EQ(copy->nodeState, NODE_RUNNING);
    // Resetting the original must not disturb the copy, whose leaf is still running.
    root->Reset();
    EXPECT_EQ(selectorCopy->childActions[0]->nodeState, NODE_RUNNING);
}
