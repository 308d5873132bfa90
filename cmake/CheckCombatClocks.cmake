# Fails when combat code calls rand, srand, time, clock or a system clock: gameplay draws come
# from the game seed or the tower generator, and a step never reads the wall clock. Run by ctest:
#   cmake -DSOURCE_DIR=<repository> -P CheckCombatClocks.cmake
# The profile's clock (Game/Profile) and the screens are outside these folders; files named for
# the cosmetic generators are left out by name.
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(combat_globs
  Game/Objects/Puffets/*.cpp Game/Objects/Puffets/*.h
  Game/Objects/Towers/*.cpp Game/Objects/Towers/*.h
  Game/Objects/Weapons/*.cpp Game/Objects/Weapons/*.h
  Game/Objects/Rounds/*.cpp Game/Objects/Rounds/*.h
  Game/Objects/Maps/*.cpp Game/Objects/Maps/*.h
  Game/Simulation/*.cpp Game/Simulation/*.h
  Game/Managers/PuffetManager*.cpp Game/Managers/PuffetManager*.h
  Game/Managers/TowerManager*.cpp Game/Managers/TowerManager*.h
  Game/Managers/RoundManager*.cpp Game/Managers/RoundManager*.h
  Game/Managers/RoundBonus*.cpp Game/Managers/RoundBonus*.h
  Game/Managers/PathManager*.cpp Game/Managers/PathManager*.h
  Game/Managers/ManualWeaponManager*.cpp Game/Managers/ManualWeaponManager*.h)
set(globs)
foreach(glob IN LISTS combat_globs)
  list(APPEND globs "${SOURCE_DIR}/${glob}")
endforeach()
file(GLOB_RECURSE files ${globs})
list(FILTER files EXCLUDE REGEX "Cosmetic[^/]*$")

# A call of a banned name that is not a member (no '.', '->' or a non-std '::' before it), or a
# system clock by name.
set(call "(^|[^A-Za-z0-9_.>:]|std::)(rand|srand|time|clock)[ \t]*\\(")
set(named "system_clock|steady_clock|high_resolution_clock|gettimeofday|clock_gettime|SDL_GetTicks|random_device")

set(found 0)
foreach(file IN LISTS files)
  file(STRINGS "${file}" lines)
  set(number 0)
  set(in_comment FALSE)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    # Comments and string literals do not call anything.
    if(in_comment)
      if(line MATCHES "\\*/")
        string(REGEX REPLACE "^.*\\*/" "" line "${line}")
        set(in_comment FALSE)
      else()
        continue()
      endif()
    endif()
    string(REGEX REPLACE "\"([^\"\\\\]|\\\\.)*\"" "\"\"" line "${line}")
    string(REGEX REPLACE "/\\*.*\\*/" "" line "${line}")
    string(REGEX REPLACE "//.*$" "" line "${line}")
    if(line MATCHES "/\\*")
      string(REGEX REPLACE "/\\*.*$" "" line "${line}")
      set(in_comment TRUE)
    endif()
    if(line MATCHES "${call}" OR line MATCHES "${named}")
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      string(STRIP "${line}" line)
      message("${shown}:${number}: ${line}")
      math(EXPR found "${found} + 1")
    endif()
  endforeach()
endforeach()

list(LENGTH files checked)
if(found GREATER 0)
  message(FATAL_ERROR "${found} clock or rand call(s) in combat code")
endif()
message("no clock or rand calls in ${checked} combat files")
