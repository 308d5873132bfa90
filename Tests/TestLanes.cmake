# Which tests each CI lane runs and in what order; read by Tests/CMakeLists.txt and, through
# TestSchedule.cmake, by ctest once the test programs have listed their tests.
#
# A test file's suffix gives its program and labels. The AddressSanitizer lane runs every test; the
# ThreadSanitizer lane runs the label "threaded": the tests whose code starts threads.
set(core_labels core)
set(threaded_labels core threaded)
set(gl_labels gl threaded)
set(net_labels net threaded)
set(game_labels game)
# Every test case starts its program afresh, and an instrumented program's start-up grows with the
# test code linked into it: under AddressSanitizer 0.25 s with the whole of the core tests in one
# program, 0.19 s with a quarter of them, 0.15 s with none. So the core tests of these folders build
# into programs of their own, the rest into core_tests.
set(core_test_folders
  core_framework_tests Framework/
  core_screens_tests Game/Screens/
  core_objects_tests Game/Objects/)
# test_programs(<kind> <out>): the programs that hold a kind's tests.
function(test_programs kind out)
  set(programs ${kind}_tests)
  if(kind STREQUAL "core")
    set(rest ${core_test_folders})
    while(rest)
      list(POP_FRONT rest program folder)
      list(APPEND programs ${program})
    endwhile()
  endif()
  set(${out} ${programs} PARENT_SCOPE)
endfunction()
# The game tests ThreadSanitizer runs as well: short scripted games through the launcher's threads
# (render, texture loading, weapon caching). Under it a long game costs minutes and finds nothing
# these do not.
set(threaded_game_tests
  ScriptedGameGameTest.FromTheLaunchTheSplashOpensTheMenuWhoseYesQuits
  ScriptedGameGameTest.ATowerDraggedFromTheHudColumnPlaysTheFirstRound
  SkyDefGameTest.TheCachingRunBuildsTheTreesAFirstShotWould)

# ctest starts the dearest tests first, so that a lane does not end on one long game while the
# other cores idle: rough CPU seconds under AddressSanitizer, alike for a program's tests, more for
# the whole games and long simulations. Once a tree has run its tests, ctest uses the times it
# measured instead. A test matched by two patterns takes the later one's cost.
set(core_cost 1)
set(threaded_cost 2)
set(gl_cost 3)
set(net_cost 3)
set(game_cost 5)
set(long_tests
  "^M1GameTest[.]" 400
  "^ScriptedGameGameTest[.](ABusyMachine|RetryAfterALoss|RankingUp|AnUpgradedTower|AnIdlePlayer)" 60
  "^(SkySimGameTest[.](TheFirstFour|PathTacks|Freeplay|UpgradedTowers)|DeterminismGameTest[.])" 30
  "^SkySimGameTest[.]TheFirstFourTowersPlayFortyFiveRoundsOnMedium$" 110
  "^CoopLinkGame[.](BothGamesWin|BothWin|BothRetry)" 60
  "^OdysseyRunGameTest[.]" 60)
# Whole first games (played from the launch, or the 45 Medium rounds of m1_complete.sim) take
# minutes under the sanitizers, more on a busy machine: they may take longer than the rest.
set(long_time_limit_tests "^M1GameTest[.]|^SkySimGameTest[.]TheFirstFourTowersPlayFortyFiveRoundsOnMedium$")
set(long_time_limit 1200)
