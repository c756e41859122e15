#!/usr/bin/env bash
# Sets up a fresh Debian machine and runs every test: a plain build of the program, tools and
# benchmarks with warnings as errors and a smoke run of the benchmarks, then the whole suite
# built with clang under AddressSanitizer + UndefinedBehaviorSanitizer (display tests under
# Xvfb), then every fuzz target for a short bounded time.
# The suite runs once, under the sanitizers: they check everything a plain run checks and
# more, and building the tests twice would take most of a small CI machine's budget.
# Environment: NB_JOBS (parallel jobs), NB_FUZZ_SECONDS (per target, default 15), NB_WERROR
# (warnings as errors; on when CI=true), NB_PLAIN_SUITE=1 to also build and run the suite
# plain (with g++ -O2), NB_SKIP_ASAN=1 / NB_SKIP_FUZZ=1 to leave a stage out while working
# locally.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/install-deps.sh

jobs=${NB_JOBS:-$(nproc)}
fuzz_seconds=${NB_FUZZ_SECONDS:-15}
# In CI a warning fails the build (NB_WERROR=ON); elsewhere it is shown and the build goes on.
if [ "${CI:-}" = true ]; then werror=${NB_WERROR:-ON}; else werror=${NB_WERROR:-OFF}; fi

stage() {
    echo "== $1 (at ${SECONDS}s)"
}

run_suite() {
    local dir=$1
    # Every test runs under one private X server; display tests need it, the rest ignore it.
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

stage "format check"
./scripts/check-format.sh

# Line tables only (-g1): enough for every backtrace a failing test prints, and full debug
# information would cost a third of the build time.
plain_suite=${NB_PLAIN_SUITE:-0}
if [ "$plain_suite" = 1 ]; then plain_tests=ON; else plain_tests=OFF; fi
stage "plain build (g++, tests: $plain_tests)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNB_WERROR="$werror" \
    -DNB_BUILD_TESTS="$plain_tests" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" >/dev/null
cmake --build build -j "$jobs"
if [ "$plain_suite" = 1 ]; then
    run_suite build
fi

stage "benchmarks (smoke run)"
for bench in $(find build/bench -maxdepth 2 -type f -executable -name 'bench_*' 2>/dev/null | sort); do
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        "$bench" --benchmark_min_time=0.01 >/dev/null
    echo "ok $bench"
done

if [ "${NB_SKIP_ASAN:-0}" != 1 ]; then
    # clang builds the sanitized tree in well under half of g++'s time, and its warnings
    # check the tests with a second compiler.
    stage "AddressSanitizer + UndefinedBehaviorSanitizer build (clang)"
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNB_SANITIZE=ON -DNB_WERROR="$werror" \
        -DNB_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build build-asan -j "$jobs"
    # intercept_tls_get_addr=0: clang 14's runtime takes a thread's dynamic TLS block that
    # happens to start at a certain page offset for a pre-2.25 glibc one and reads past it,
    # and the leak checker's thread-stopping tracer then dies at exit now and then ("Tracer
    # caught signal 11"), failing a program that leaked nothing.
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0"
    export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    run_suite build-asan
fi

if [ "${NB_SKIP_FUZZ:-0}" != 1 ]; then
    stage "fuzz targets, ${fuzz_seconds}s each"
    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNB_FUZZ=ON \
        -DNB_BUILD_TESTS=OFF -DNB_BUILD_BENCH=OFF -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    if grep -q . build-fuzz/fuzzers.txt; then
        cmake --build build-fuzz -j "$jobs" --target fuzzers
        ASAN_OPTIONS="detect_leaks=0" ./scripts/fuzz.sh build-fuzz "$fuzz_seconds"
    else
        echo "no fuzz targets"
    fi
fi

stage "all tests passed"
