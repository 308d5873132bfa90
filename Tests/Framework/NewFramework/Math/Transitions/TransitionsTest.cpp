/*
 * Drives CTransitions through its public calls: a transition is created with steps, Process
 * advances every transition by a time in seconds, and GetValue reads the eased result by id. The
 * tests cover the end of a transition, delays, looping, unusual durations, manual control and the
 * reuse of slots. Each test owns its registry, but transitions within one registry share every
 * Process call, so earlier ones keep moving while later ones are checked.
 */
#include "Math/Transitions/Transitions.h"

#include "Support/LogCapture.h"

#include <cmath>
#include <gtest/gtest.h>

TEST(Transitions, LinearStepReachesItsExactEndThenEnds)
{
    // The flag decides whether the transition outlives its end. Quarter seconds are exact in
    // binary, which allows the exact comparisons below.
    for (bool keep : {false, true})
    {
        CTransitions registry;
        const TRANS_ID id = registry.AddTransition(TRANSITION_LINEAR, 0, keep, 0.0f, 10.0f, 1.0f);
        EXPECT_EQ(registry.GetValue(id), 0.0f);
        for (float expected : {2.5f, 5.0f, 7.5f, 10.0f})
        {
            registry.Process(0.25f);
            EXPECT_EQ(registry.GetValue(id), expected);
            // Reaching the end value does not yet end the transition: at 1.0 s it holds 10 and
            // still runs, and only the next update marks it as ended.
            EXPECT_TRUE(registry.IsRunning(id));
        }
        registry.Process(0.25f);
        EXPECT_TRUE(registry.HasJustEnded(id));
        EXPECT_TRUE(registry.IsEnded(id));
        EXPECT_EQ(registry.GetValue(id), 10.0f);

        // The just-ended state lasts for one update. After that a kept transition holds 10 and
        // stays ended, while the other is removed, so its id reads as 0 and not ended.
        registry.Process(0.25f);
        EXPECT_EQ(registry.IsEnded(id), keep) << keep;
        EXPECT_FALSE(registry.HasJustEnded(id));
        EXPECT_EQ(registry.GetValue(id), keep ? 10.0f : 0.0f);
    }
}

TEST(Transitions, DelayCarriesItsSurplusIntoTheStep)
{
    CTransitions registry;
    const TRANS_ID id = registry.AddTransition(TRANSITION_LINEAR, 0, false, 0.0f, 10.0f, 1.0f);
    registry.SetDelay(id, TRANSITION_DELAY_TIMED, 0.5f);
    EXPECT_TRUE(registry.IsDelayed(id));
    // 0.5 s of the update pays off the delay and the remaining 0.25 s advances the step to 2.5.
    registry.Process(0.75f);
    EXPECT_FALSE(registry.IsDelayed(id));
    EXPECT_FLOAT_EQ(registry.GetValue(id), 2.5f);

    // A delay used up exactly holds the value for that update.
    const TRANS_ID exact = registry.AddTransition(TRANSITION_LINEAR, 0, false, 0.0f, 10.0f, 1.0f);
    registry.SetDelay(exact, TRANSITION_DELAY_TIMED, 0.5f);
    registry.Process(0.5f);
    EXPECT_EQ(registry.GetValue(exact), 0.0f);
    EXPECT_FALSE(registry.IsDelayed(exact));

    // Resuming cancels a delay.
    const TRANS_ID resumed = registry.AddTransition(TRANSITION_LINEAR, 0, false, 0.0f, 10.0f, 1.0f);
    registry.SetDelay(resumed, TRANSITION_DELAY_TIMED, 5.0f);
    registry.ResumeTransition(resumed);
    registry.Process(0.5f);
    EXPECT_FLOAT_EQ(registry.GetValue(resumed), 5.0f);

    LogCapture log;
    // An unknown delay type is accepted here; the error is logged when IsDelayed meets it, and the
    // answer is then false.
    registry.SetDelay(resumed, 2, 1.0f);
    EXPECT_FALSE(registry.IsDelayed(resumed));
    EXPECT_TRUE(log.Contains("ERROR: Unhandled case in CTransitions::IsDelayed()."));
}

TEST(Transitions, LoopingStepsCarryTheSurplusAndNeverEnd)
{
    CTransitions registry;
    const TRANS_ID id = registry.CreateTransition(0, false);
    EXPECT_TRUE(registry.IsEnded(id)); // no steps yet
    registry.AddStep(id, TRANSITION_LINEAR, 0.0f, 10.0f, 1.0f);
    registry.AddStep(id, 1, TRANSITION_LINEAR, 10.0f, 0.0f, 1.0f);
    registry.SetLooping(id, true);

    // One cycle takes 2 s, up and then down. 1.5 s ends half-way through the second step; the next
    // 1 s brings the total to 2.5 s, which is 0.5 s into the second cycle.
    registry.Process(1.5f);
    EXPECT_FLOAT_EQ(registry.GetValue(id), 5.0f); // half-way back down
    registry.Process(1.0f);
    EXPECT_FLOAT_EQ(registry.GetValue(id), 5.0f); // around again, half-way up
    // The total is now 22.75 s, which leaves 0.75 s after 11 cycles and so a value of 7.5.
    registry.Process(20.25f);                     // ten whole cycles and a quarter
    EXPECT_FLOAT_EQ(registry.GetValue(id), 7.5f);
    for (int i = 0; i < 1000; ++i)
        registry.Process(0.1f);
    EXPECT_TRUE(registry.IsRunning(id));
    EXPECT_FALSE(registry.IsEnded(id));
}

TEST(Transitions, ZeroLengthStepsAndBadTimesTerminate)
{
    CTransitions registry;
    // A zero-length step passes straight into the next.
    const TRANS_ID chained = registry.AddTransition(TRANSITION_LINEAR, 0, false, 0.0f, 5.0f, 0.0f);
    registry.AddStep(chained, TRANSITION_LINEAR, 5.0f, 10.0f, 1.0f);
    // The first step takes no time, so the whole 0.5 s goes to the second one: half-way from 5 to
    // 10.
    registry.Process(0.5f);
    EXPECT_FLOAT_EQ(registry.GetValue(chained), 7.5f);

    // A loop of zero-length steps holds instead of spinning.
    const TRANS_ID spinning = registry.AddTransition(TRANSITION_LINEAR, 0, false, 0.0f, 1.0f, 0.0f);
    registry.AddStep(spinning, TRANSITION_LINEAR, 1.0f, 2.0f, 0.0f);
    registry.SetLooping(spinning, true);
    registry.Process(0.1f);
    registry.Process(0.1f);
    EXPECT_TRUE(std::isfinite(registry.GetValue(spinning)));
    EXPECT_TRUE(registry.IsRunning(spinning));

    // Not-a-number and infinite times neither advance nor poison the value.
    const TRANS_ID plain = registry.AddTransition(TRANSITION_QUAD_IN, 0, false, 0.0f, 10.0f, 1.0f);
    // At half time quad_in has covered a quarter of the change, 2.5. The three updates that follow
    // must leave it there.
    registry.Process(0.5f);
    registry.Process(NAN);
    registry.Process(INFINITY);
    registry.Process(-1.0f);
    EXPECT_FLOAT_EQ(registry.GetValue(plain), 2.5f);
    const TRANS_ID badDuration = registry.AddTransition(TRANSITION_LINEAR, 0, false, 0.0f, 10.0f, NAN);
    registry.Process(0.1f);
    // A NaN duration acts like a zero one: the step lands on its end value at once.
    EXPECT_EQ(registry.GetValue(badDuration), 10.0f);
    const TRANS_ID badLoop = registry.AddTransition(TRANSITION_LINEAR, 0, false, 0.0f, 10.0f, INFINITY);
    registry.SetLooping(badLoop, true);
    registry.Process(1.0f);
    // With an infinite duration the value stays at the start, even when looping.
    EXPECT_EQ(registry.GetValue(badLoop), 0.0f);
}

TEST(Transitions, PauseResetFinishAndRestart)
{
    CTransitions registry;
    const TRANS_ID id = registry.AddTransition(TRANSITION_LINEAR, 0, true, 0.0f, 10.0f, 1.0f);
    registry.AddStep(id, TRANSITION_LINEAR, 10.0f, 20.0f, 1.0f);
    registry.Process(0.5f);
    registry.PauseTransition(id);
    registry.Process(0.5f);
    EXPECT_TRUE(registry.IsPaused(id));
    EXPECT_FALSE(registry.IsRunning(id));
    EXPECT_FLOAT_EQ(registry.GetValue(id), 5.0f);
    registry.ResumeTransition(id);
    // The paused 0.5 s does not count, so the running time is 1.5 s: the first step is complete
    // and the second is half done.
    registry.Process(1.0f);
    EXPECT_FLOAT_EQ(registry.GetValue(id), 15.0f);

    registry.ResetTransition(id);
    EXPECT_EQ(registry.GetValue(id), 0.0f);
    registry.Process(0.25f);
    EXPECT_FLOAT_EQ(registry.GetValue(id), 2.5f);

    registry.FinishTransition(id);
    EXPECT_EQ(registry.GetValue(id), 20.0f);
    EXPECT_TRUE(registry.IsEnded(id));
    // Finishing by hand jumps to the last step's end value without passing through the just-ended
    // state.
    EXPECT_FALSE(registry.HasJustEnded(id));
    registry.Process(1.0f);
    EXPECT_EQ(registry.GetValue(id), 20.0f);

    registry.SetLooping(id, true);
    registry.RestartTransition(id, TRANSITION_LINEAR, 7, false, 100.0f, 200.0f, 2.0f);
    EXPECT_EQ(registry.GetValue(id), 100.0f);
    EXPECT_TRUE(registry.IsRunning(id));
    // The restart replaced both old steps with a single 2 s one but kept the looping flag. 2.5 s
    // wraps to 0.5 s, a quarter of the way from 100 to 200.
    registry.Process(2.5f); // still looping: one step wraps onto itself
    EXPECT_FLOAT_EQ(registry.GetValue(id), 125.0f);
}

TEST(Transitions, SlotsGrowByAHundredAndAreReusedLowestFirst)
{
    CTransitions registry;
    EXPECT_EQ(registry.GetTableSize(), 10);
    // Id 0 is not handed out, so ten slots hold nine transitions and the tenth creation makes the
    // table grow.
    for (TRANS_ID expected = 1; expected <= 9; ++expected)
        EXPECT_EQ(registry.CreateTransition(0, false), expected);
    EXPECT_EQ(registry.CreateTransition(0, false), 10);
    EXPECT_EQ(registry.GetTableSize(), 110);

    registry.DeleteTransition(3);
    registry.DeleteTransition(7);
    EXPECT_EQ(registry.CreateTransition(0, false), 3);
    EXPECT_EQ(registry.CreateTransition(0, false), 7);
    EXPECT_EQ(registry.CreateTransition(0, false), 11);
}

TEST(Transitions, InvalidAndFreeIdsAreIgnored)
{
    CTransitions registry;
    const TRANS_ID id = registry.AddTransition(TRANSITION_LINEAR, 0, false, 3.0f, 4.0f, 1.0f);
    registry.DeleteTransition(id);
    EXPECT_EQ(registry.GetValue(id), 0.0f);
    EXPECT_FALSE(registry.IsEnded(id));
    // IsValid tests only whether the id lies in the table, not whether its slot is in use.
    EXPECT_TRUE(registry.IsValid(id));

    for (TRANS_ID bad : {-1, 0, 500})
    {
        registry.PauseTransition(bad);
        registry.ResumeTransition(bad);
        registry.ResetTransition(bad);
        registry.FinishTransition(bad);
        registry.AddStep(bad, TRANSITION_LINEAR, 0.0f, 1.0f, 1.0f);
        EXPECT_EQ(registry.GetValue(bad), 0.0f);
        EXPECT_FALSE(registry.IsEnded(bad) || registry.IsPaused(bad) || registry.IsRunning(bad) ||
                     registry.HasJustEnded(bad) || registry.IsDelayed(bad));
    }
    EXPECT_FALSE(registry.IsValid(-1));
    EXPECT_FALSE(registry.IsValid(10));

    LogCapture log;
    // Deleting an id outside the table is silent; deleting a free slot inside it logs a warning.
    registry.DeleteTransition(500);
    EXPECT_TRUE(log.Lines().empty());
    registry.DeleteTransition(id);
    EXPECT_TRUE(log.Contains("WARNING: tried to delete a non existant transition."));
}
