# sky_library(<name> DIRS <folders...> DEPS <public deps...>)
# One static library from every .cpp below the given folders. A folder set without sources
# yields an interface library, so that subsystems can be wired before their code lands.
function(sky_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir ${ARG_DIRS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC sky_includes ${ARG_DEPS})
    sky_precompile_std(${name})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE sky_includes ${ARG_DEPS})
  endif()
endfunction()

add_library(sky_includes INTERFACE)
target_include_directories(sky_includes INTERFACE
  ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/Framework/NewFramework ${PROJECT_BINARY_DIR}/generated)
target_compile_definitions(sky_includes INTERFACE SKYRALLY_VERSION="${PROJECT_VERSION}")
# The checkout and build folders reach code through a generated header rather than compiler flags,
# so that the same source compiled in another checkout gives the same command line and ccache hits.
configure_file(${PROJECT_SOURCE_DIR}/cmake/BuildPaths.h.in ${PROJECT_BINARY_DIR}/generated/BuildPaths.h @ONLY)

# sky_link(<target> <deps...>): adds dependencies after the fact, for libraries that depend on
# each other in both directions.
function(sky_link target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_link_libraries(${target} INTERFACE ${ARGN})
  else()
    target_link_libraries(${target} PUBLIC ${ARGN})
    # A program that pulls a cycle in from an unusual side needs it scanned more than twice.
    set_property(TARGET ${target} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
  endif()
endfunction()

# sky_precompile_std(<target>): the standard headers nearly every source includes, parsed once
# per target.
function(sky_precompile_std target)
  target_precompile_headers(${target} PRIVATE
    <algorithm> <cstdint> <functional> <map> <memory> <mutex> <string> <vector>)
endfunction()
