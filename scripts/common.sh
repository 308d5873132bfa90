# Sourced by scripts/test and scripts/test-threads: the timing of a phase, the
# AddressSanitizer tree (whose content the other trees read), and what every test run needs.

# phase NAME COMMAND...: runs the command (a function too), then prints "phase NAME: S s", the
# seconds it took; scripts/ci-time adds these lines up. The command's status is the phase's.
phase() {
  local name=$1 start=${EPOCHREALTIME/./} status=0
  shift
  "$@" || status=$?
  echo "phase $name: $(((${EPOCHREALTIME/./} - start + 500000) / 1000000)) s"
  return "$status"
}

asan_build=${SKYRALLY_TEST_BUILD:-build/asan}

configure_asan() {
  cmake -S . -B "$asan_build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSANITIZE=address -DSKYRALLY_WERROR=ON \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DCMAKE_C_FLAGS_DEBUG="-O1 -g1"
}

# The content and the test pack, made once by the AddressSanitizer tree's tools for every tree
# (SKYRALLY_CONTENT_FROM): built there first when missing.
content_from=$(realpath -m "$asan_build")
make_shared_content() {
  if [[ ! -e "$content_from/content/Assets/ZLT5.jet" || ! -e "$content_from/testpack/Assets/ZLT5.jet" ]]; then
    configure_asan
    cmake --build "$asan_build" -j "$(nproc)" --target content test_pack
  fi
}

# Tests never need a display or a sound card.
export ALSOFT_DRIVERS=null
export SDL_AUDIODRIVER=dummy
