# Thin wrapper over CMake. `make run` starts the program, `make test` builds and runs every test,
# `make bench` builds and runs the benchmarks.
JOBS ?= $(shell nproc)
CMAKE ?= cmake

.PHONY: all run run-program build test test-build test-asan test-tsan test-portable bench clean format windows test-windows

all: build

build:
	$(CMAKE) -S . -B build -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build -j $(JOBS)

# `make run` counts every status the README gives for a normal end as success: 0 (main window
# closed, script ended), 118 (Exit program), 111-115 (an action ended the program because storage
# ran out), 129, 130 and 143 (128 + the number of SIGHUP, SIGINT or SIGTERM, each taken as closing
# the main window). Every other status (3 after an internal error, a crash) is still reported.
QUADREL ?= ./build/quadrel
run: build
	@$(MAKE) --no-print-directory run-program

run-program:
	@$(QUADREL); status=$$?; \
	case $$status in 0|118|111|112|113|114|115|129|130|143) exit 0;; *) exit $$status;; esac

# Three test builds: the ordinary one (assertions on, guard pages after every page block, every
# processor path of the kernels), the whole program with its tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer (the number library's large sizes left out there), and the SSA routine's
# threaded tests (small sizes) under ThreadSanitizer; then the portable build on an emulated processor
# without ADX and BMI2.
test: test-build test-asan test-tsan test-portable

test-build:
	$(CMAKE) -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUADREL_TESTING=ON
	$(CMAKE) --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

test-asan:
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUADREL_TESTING=ON -DQUADREL_SANITIZE=ON
	$(CMAKE) --build build-asan -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

test-tsan:
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUADREL_TESTING=ON -DQUADREL_TSAN=ON
	$(CMAKE) --build build-tsan -j $(JOBS)
	cd build-tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The portable build (build-portable, the program a user gets) on an emulated processor without ADX
# and BMI2 (tools/portable_test.sh; skipped with a loud line where qemu-user cannot be installed).
test-portable:
	JOBS=$(JOBS) tools/portable_test.sh

bench:
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUADREL_BENCH=ON
	$(CMAKE) --build build-bench -j $(JOBS)
	@for b in build-bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# The native Windows build, cross-compiled with MinGW-w64: build-win/quadrel.exe and
# build-win/quadrel-report.exe, statically linked. `make test-windows` installs what it needs if it
# is missing, cross-builds GoogleTest and runs the test programs under Wine (tools/windows/).
windows:
	tools/setup.sh windows-toolchain
	$(CMAKE) -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build-win -j $(JOBS) --target quadrel quadrel-report

test-windows:
	JOBS=$(JOBS) tools/windows/test.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-test build-asan build-tsan build-portable build-bench build-win build-win-test build-win-deps
