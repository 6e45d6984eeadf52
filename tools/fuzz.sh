#!/usr/bin/env bash
# Builds every libFuzzer target in tests/fuzz/ (fuzz_*.cpp) against the engine's sources with clang,
# AddressSanitizer and UndefinedBehaviorSanitizer, writes a small seed corpus for each, and runs each target for
# SECONDS (default 30). Crashing inputs land in build-fuzz/artifacts/<target>/.
#
#   tools/fuzz.sh [SECONDS] [TARGET...]      e.g. tools/fuzz.sh 60 fuzz_csv
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-30}
shift || true
out=build-fuzz
jobs=${FUZZ_JOBS:-4}
mkdir -p "$out/obj" "$out/corpus" "$out/artifacts"

cxx=${CXX_FUZZ:-clang++}
deps="libzip expat freexl zlib"
common=(-std=c++20 -g -O1 -I"$root" -fno-omit-frame-pointer $(pkg-config --cflags $deps))
sanitize=(-fsanitize=address,undefined -fno-sanitize-recover=undefined)

# The engine without its window: every source of spreadsheet/ except spreadsheet/window/, rebuilt each run.
rm -rf "$out/obj"
mkdir -p "$out/obj"
mapfile -t sources < <(find spreadsheet -name '*.cpp' -not -path 'spreadsheet/window/*' | sort)
pids=()
for src in "${sources[@]}"; do
    "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer-no-link -c "$src" -o "$out/obj/$(echo "$src" | tr / _).o" &
    pids+=($!)
    while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 0.2; done
done
for pid in "${pids[@]}"; do
    wait "$pid"
done
objects=("$out"/obj/*.o)

# Seeds, written by a small program from the test fixtures' builders.
"$cxx" "${common[@]}" tests/fuzz/make_seeds.cpp -o "$out/make_seeds" $(pkg-config --libs libzip) -lgtest -lpthread
"$out/make_seeds" "$out/corpus"
cp tests/fuzz/regressions/*.xls "$out/corpus/fuzz_xls/" 2>/dev/null || true

if [ $# -gt 0 ]; then
    targets=("$@")
else
    mapfile -t targets < <(find tests/fuzz -name 'fuzz_*.cpp' -exec basename {} .cpp \; | sort)
fi

# freexl loses a small allocation on some failed opens; that is the library's, not ours.
printf 'leak:libfreexl\n' >"$out/lsan.supp"
export LSAN_OPTIONS="suppressions=$root/$out/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"

failed=()
for target in "${targets[@]}"; do
    echo "== $target: building"
    "$cxx" "${common[@]}" "${sanitize[@]}" -fsanitize=fuzzer "tests/fuzz/$target.cpp" "${objects[@]}" \
        -o "$out/$target" $(pkg-config --libs $deps)
    mkdir -p "$out/corpus/$target" "$out/artifacts/$target"
    echo "== $target: running for $seconds s"
    if ! "$out/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=65536 \
        -artifact_prefix="$out/artifacts/$target/" "$out/corpus/$target" 2>"$out/$target.log"; then
        failed+=("$target")
        tail -n 40 "$out/$target.log"
    else
        grep -E '^#[0-9]+.*DONE|stat::number_of_executed_units' "$out/$target.log" | tail -n 1 || true
    fi
done

if [ ${#failed[@]} -gt 0 ]; then
    echo "fuzzing found problems in: ${failed[*]} (inputs in $out/artifacts/)"
    exit 1
fi
echo "all fuzz targets ran $seconds s without a finding"
