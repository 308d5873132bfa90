# Fails when a folder includes one above it: the engine never includes the game; the game's lower
# floors (registry, factories, objects, events, profile, managers) never include the application,
# the simulation or the demos; the screens, the application and the simulation never include a
# demo; no demo scene lives in the platform layer. Run by ctest:
#   cmake -DSOURCE_DIR=<repository> -P CheckFloors.cmake
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(lower_floors Game/Registry Game/Factories Game/Objects Game/Events Game/Profile Game/Managers)
# Each rule: the folders it covers and the include paths they may not name (a regex).
set(engine_folders Framework)
set(engine_banned "Game/")
set(lower_folders ${lower_floors})
set(lower_banned "Game/(Application|Simulation|Demo)/")
set(game_folders Game/Application Game/Screens Game/Simulation)
set(game_banned "Game/Demo/")

set(found 0)
set(checked 0)
foreach(rule engine lower game)
  set(globs)
  foreach(folder IN LISTS ${rule}_folders)
    list(APPEND globs "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.h")
  endforeach()
  file(GLOB_RECURSE files ${globs})
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"${${rule}_banned}")
    foreach(line IN LISTS lines)
      file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
      message("${shown}: ${line}")
      math(EXPR found "${found} + 1")
    endforeach()
  endforeach()
endforeach()

file(GLOB_RECURSE platform_demos "${SOURCE_DIR}/Framework/NewFramework/Platform/*Demo*")
foreach(file IN LISTS platform_demos)
  file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
  message("${shown}: a demo scene in the platform layer (its place is Framework/NewFramework/Demo)")
  math(EXPR found "${found} + 1")
endforeach()

if(found GREATER 0)
  message(FATAL_ERROR "${found} include(s) or file(s) against the direction of the floors")
endif()
message("the floors run one way in ${checked} files")
