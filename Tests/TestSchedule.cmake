# Included by ctest after the test programs' discovery (whose script flattens a list of labels):
# each test's labels, its cost, and the longer time a whole first game may take.
cmake_policy(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/TestLanes.cmake)

foreach(kind core threaded gl net game)
  if(${kind}_tests_TESTS)
    set_tests_properties(${${kind}_tests_TESTS} PROPERTIES LABELS "${${kind}_labels}" COST ${${kind}_cost})
  endif()
endforeach()
foreach(test IN LISTS game_tests_TESTS)
  if(test IN_LIST threaded_game_tests)
    set_tests_properties(${test} PROPERTIES LABELS "game;threaded")
  endif()
endforeach()

set(rest ${long_tests})
while(rest)
  list(POP_FRONT rest pattern cost)
  foreach(kind core threaded gl net game)
    foreach(test IN LISTS ${kind}_tests_TESTS)
      if(test MATCHES "${pattern}")
        set_tests_properties(${test} PROPERTIES COST ${cost})
      endif()
    endforeach()
  endforeach()
endwhile()

# A whole first game (played from the launch, or the 45 Medium rounds of m1_complete.sim) takes
# minutes under the sanitizers, more on a busy machine.
foreach(test IN LISTS game_tests_TESTS)
  if(test MATCHES "^M1GameTest[.]|^SkySimGameTest[.]TheFirstFourTowersPlayFortyFiveRoundsOnMedium$")
    set_tests_properties(${test} PROPERTIES TIMEOUT 1200)
  endif()
endforeach()
