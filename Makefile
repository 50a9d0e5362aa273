# Thin wrapper over CMake. `make run` starts the program, `make test` builds and runs every test,
# `make bench` builds and runs the benchmarks.
JOBS ?= $(shell nproc)
CMAKE ?= cmake
# The builds inside say nothing of the folders they enter and leave.
MAKEFLAGS += --no-print-directory

.PHONY: all run run-program build install package test test-build test-asan test-tsan test-package test-portable \
        bench clean format windows package-windows test-windows fuzz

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

# `make install` installs the native Release build, tuned for the machine that built it, below
# PREFIX (DESTDIR as GNU has it: the files go to $(DESTDIR)$(PREFIX), staged for a later copy).
# For any other x86-64 machine take the package: `make package` builds the portable tree (kernels
# chosen at run time) and makes build-portable/quadrel_<version>_amd64.deb.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" $(CMAKE) --install build --prefix "$(PREFIX)"

#
# The one portable tree, build-portable, is configured with these options only: `make package` builds
# its programs there, and `make test-portable` adds its tests to the same tree (options that build
# tests only), so the package holds exactly the programs that step runs on the emulated processor.
PORTABLE_OPTIONS := -DCMAKE_BUILD_TYPE=Release -DQUADREL_NATIVE=OFF
package:
	tools/setup.sh package
	$(CMAKE) -S . -B build-portable $(PORTABLE_OPTIONS)
	$(CMAKE) --build build-portable -j $(JOBS) --target quadrel quadrel-report
	rm -f build-portable/quadrel_*.deb
	cd build-portable && cpack -G DEB

# The test steps of `make test`, run in this order; a failing step ends the run. The ordinary build
# (assertions on, guard pages after every page block, every processor path of the kernels), the
# whole program with its tests again under AddressSanitizer and UndefinedBehaviorSanitizer (the
# number library's large sizes left out there), the SSA routine's threaded tests (small sizes) under
# ThreadSanitizer, the package, and the portable tree on an emulated processor without ADX and BMI2.
# `make test` ends with one line that adds up the tests of every step that ran, after a failing
# step too. A new step joins with its name here; it adds its counts to $(TEST_COUNTS) through
# $(call CTEST_COUNTED,<build folder>) when it runs CTest, else by one line "<step> <passed>
# <failed>" of its own ($$QUADREL_TEST_COUNTS in its environment; tools/test_counts.sh).
TEST_STEPS := test-build test-asan test-tsan test-package test-portable
TEST_COUNTS := $(CURDIR)/build-counts/make-test.txt
export QUADREL_TEST_COUNTS := $(TEST_COUNTS)

test:
	@rm -f $(TEST_COUNTS); status=0; \
	for step in $(TEST_STEPS); do \
	  $(MAKE) $$step || { status=$$?; tools/test_counts.sh failed $(TEST_COUNTS) $$step; break; }; \
	done; \
	tools/test_counts.sh sum $(TEST_COUNTS); exit $$status

# CTest in build folder $(1), with $(2) before it (the environment), its counts added for the step.
CTEST_COUNTED = rm -f $(1)/ctest-results.xml; \
	(cd $(1) && $(2) ctest --output-on-failure -j $(JOBS) --output-junit $(CURDIR)/$(1)/ctest-results.xml); \
	status=$$?; tools/test_counts.sh ctest $(TEST_COUNTS) $@ $(1)/ctest-results.xml; exit $$status

test-build:
	$(CMAKE) -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUADREL_TESTING=ON
	$(CMAKE) --build build-test -j $(JOBS)
	@$(call CTEST_COUNTED,build-test)

test-asan:
	$(CMAKE) -S . -B build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUADREL_TESTING=ON -DQUADREL_SANITIZE=ON
	$(CMAKE) --build build-asan -j $(JOBS)
	@$(call CTEST_COUNTED,build-asan)

test-tsan:
	$(CMAKE) -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUADREL_TESTING=ON -DQUADREL_TSAN=ON
	$(CMAKE) --build build-tsan -j $(JOBS)
	@$(call CTEST_COUNTED,build-tsan,TSAN_OPTIONS=halt_on_error=1)

# The install rules, the manual pages and the package of the portable tree (tools/package/test.sh).
test-package: package
	tools/package/test.sh build-portable $@

# The portable tree's kernel tests and program on an emulated processor without ADX and BMI2
# (tools/portable_test.sh; skipped with a loud line where qemu-user cannot be installed, a failure
# under CI).
test-portable:
	JOBS=$(JOBS) PORTABLE_OPTIONS="$(PORTABLE_OPTIONS)" tools/portable_test.sh $@

bench:
	$(CMAKE) -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQUADREL_BENCH=ON
	$(CMAKE) --build build-bench -j $(JOBS)
	@for b in build-bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# The readers' libFuzzer targets (the headless script, the cycle report's log reader, the command line),
# built with clang in build-fuzz and run FUZZ_SECONDS seconds each on their corpora (tools/fuzz.sh).
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) tools/fuzz.sh

# The native Windows build, cross-compiled with MinGW-w64: build-win/quadrel.exe (the windowed
# program), build-win/quadrel-cli.exe (the console one) and
# build-win/quadrel-report.exe, statically linked. `make test-windows` installs what it needs if it
# is missing, cross-builds GoogleTest and runs the test programs under Wine (tools/windows/).
windows:
	tools/setup.sh windows-toolchain
	$(CMAKE) -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release
	$(CMAKE) --build build-win -j $(JOBS) --target quadrel quadrel-cli quadrel-report

# The Windows download: build-win/quadrel-<version>-windows-x64.zip, one folder with the programs
# and README.txt (docs/windows/README.txt.in: what to start for what, where the log goes).
package-windows: windows
	rm -f build-win/quadrel-*-windows-x64.zip
	cd build-win && cpack -G ZIP

test-windows:
	JOBS=$(JOBS) tools/windows/test.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf build build-test build-asan build-tsan build-portable build-bench build-win build-win-test build-win-deps \
	       build-counts build-fuzz
