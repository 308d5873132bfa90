# Every outside library the project links, as dep::<name> targets. scripts/install-deps
# installs the Debian packages behind them.
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)

function(sky_pkg name)
  pkg_check_modules(${name}_PKG REQUIRED IMPORTED_TARGET ${ARGN})
  add_library(dep::${name} ALIAS PkgConfig::${name}_PKG)
endfunction()

sky_pkg(sdl2 sdl2)
sky_pkg(egl egl)
sky_pkg(gles glesv2)
sky_pkg(png libpng)
sky_pkg(jpeg libjpeg)
sky_pkg(tinyxml tinyxml)
sky_pkg(zlib zlib)
sky_pkg(zip libzip)
sky_pkg(jsoncpp jsoncpp)
sky_pkg(crypto libcrypto)
sky_pkg(curl libcurl)
sky_pkg(openal openal)
sky_pkg(sndfile sndfile)
# Lua links statically: screens call into the state every frame through several entry points, and
# each call into the shared library would go through its procedure linkage table.
pkg_check_modules(lua_PKG REQUIRED lua5.3)
find_library(LUA_STATIC_LIBRARY liblua5.3.a PATHS ${lua_PKG_LIBDIR} NO_DEFAULT_PATH REQUIRED)
add_library(dep_lua INTERFACE)
target_include_directories(dep_lua INTERFACE ${lua_PKG_INCLUDE_DIRS})
target_link_libraries(dep_lua INTERFACE ${LUA_STATIC_LIBRARY} m ${CMAKE_DL_LIBS})
add_library(dep::lua ALIAS dep_lua)
# Content tools only.
sky_pkg(cairo cairo fontconfig)
sky_pkg(stb stb)

# Asio carries the realtime transports; it is header-only in boost 1.74.
find_package(Boost 1.74 REQUIRED)
add_library(dep_boost INTERFACE)
target_link_libraries(dep_boost INTERFACE Boost::headers Threads::Threads)
target_compile_definitions(dep_boost INTERFACE BOOST_ASIO_NO_DEPRECATED)
add_library(dep::boost ALIAS dep_boost)

add_library(dep_rapidjson INTERFACE)
target_compile_definitions(dep_rapidjson INTERFACE RAPIDJSON_HAS_STDSTRING=1)
add_library(dep::rapidjson ALIAS dep_rapidjson)

if(SKYRALLY_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SKYRALLY_BENCH)
  find_package(benchmark REQUIRED)
endif()
