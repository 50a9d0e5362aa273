#!/bin/sh
# make fuzz: builds the readers' libFuzzer targets with clang in build-fuzz/ (only the objects each
# needs: the window system, the resources, the report library, the command-line reader) and runs
# each for FUZZ_SECONDS seconds (60 by default), one after another, on a working corpus in
# build-fuzz/corpus/<target> that grows from the seeds kept in tests/fuzz/corpus/<target>. A finding
# (crash, hang, leak, sanitizer report) is written to build-fuzz/findings/; once mended it belongs in
# the seed corpus, which make test replays in the sanitizer build. Exit status 1 after a finding.
set -eu
seconds=${FUZZ_SECONDS:-60}
jobs=${JOBS:-$(nproc)}
cd "$(dirname "$0")/.."

tools/setup.sh fuzz
# libFuzzer comes with the sanitizer run-time, which clang's package only recommends: a fuzzer must
# really link.
check=$(mktemp -d)
trap 'rm -rf "$check"' EXIT
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' > "$check/t.cpp"
if ! clang++ -fsanitize=fuzzer "$check/t.cpp" -o "$check/t" 2> "$check/err"; then
  echo "tools/fuzz.sh: clang cannot link a libFuzzer program (is libclang-rt-14-dev installed?):" >&2
  cat "$check/err" >&2
  exit 1
fi

cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUADREL_FUZZ=ON > build-fuzz.configure.log 2>&1 ||
  { cat build-fuzz.configure.log >&2; exit 1; }
rm -f build-fuzz.configure.log
cmake --build build-fuzz -j "$jobs" > /dev/null

found=0
mkdir -p build-fuzz/findings
for target in script report command_line; do
  case $target in
    script) max_len=16384 ;;       # lines past the 4,096-byte cap, and many of them
    report) max_len=131072 ;;      # a real log of an action or two
    command_line) max_len=2048 ;;
  esac
  mkdir -p "build-fuzz/corpus/$target"
  log="build-fuzz/fuzz_$target.log"
  status=0
  "build-fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=20 \
    -print_final_stats=1 -artifact_prefix="build-fuzz/findings/$target-" \
    "build-fuzz/corpus/$target" "tests/fuzz/corpus/$target" > "$log" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
  corpus=$(ls "build-fuzz/corpus/$target" | wc -l)
  if [ "$status" -eq 0 ]; then
    echo "fuzz_$target: ${runs:-?} runs in $seconds s, $cov, corpus $corpus inputs, no finding"
  else
    found=1
    echo "fuzz_$target: FINDING after ${runs:-?} runs (status $status): see $log and build-fuzz/findings/"
  fi
done
exit $found
