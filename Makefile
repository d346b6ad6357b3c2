# Two commands for a new user: `make run` and `make test`. Both install missing Debian packages.
CORES    := $(shell nproc)
# With one case a core the cores stand idle for a sixth of the test run (cases wait on servers,
# child programs and the software renderer's threads): one case more keeps them busy.
TEST_JOBS := $(shell echo $$(( $(CORES) + 1 )))
BUILD    ?= build
CMAKE_GEN = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=g++-12 -DCMAKE_C_COMPILER=gcc-12

ifeq ($(SANITIZE),1)
BUILD := build-san
CMAKE_GEN += -DKV_SANITIZE=address
else ifeq ($(SANITIZE),thread)
BUILD := build-tsan
CMAKE_GEN += -DKV_SANITIZE=thread
endif

.PHONY: setup configure build test run bench fuzz format check-all

setup:
	@bash tools/setup/install-packages.sh

configure: setup
	@if [ ! -f $(BUILD)/build.ninja ]; then echo "setup: configuring $(BUILD)"; cmake -S . -B $(BUILD) $(CMAKE_GEN); fi

build: configure
	cmake --build $(BUILD) -j$(CORES)

test: build
	cd $(BUILD) && ctest --output-on-failure -j$(TEST_JOBS)

run: build
	cmake --build $(BUILD) --target kv_run

# Builds and runs every benchmark, then prints one table of ratios against bench/goals.tsv;
# BENCH=<regex> runs only the programs whose names match (a missed goal fails nothing).
bench: configure
	cmake --build $(BUILD) -j$(CORES) --target kv_bench_run

# The libFuzzer programs (clang) and their seeds in build-fuzz; build-fuzz/bin/run-<target> fuzzes one.
fuzz: setup
	@if [ ! -f build-fuzz/build.ninja ]; then \
	    cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	          -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DKV_FUZZ=ON; fi
	cmake --build build-fuzz -j$(CORES) --target kv_fuzz

# The builds CI does not run, each in its own tree (build-san, build-tsan, build-fuzz): the test
# suite under the address and undefined-behaviour sanitizers, under the thread sanitizer, and the
# libFuzzer programs. One line per configuration (name, result, wall time); each one's output goes
# to test-output/check-all/<name>.log. Fails when any of them fails.
CHECK_ALL := address:test,SANITIZE=1 thread:test,SANITIZE=thread fuzz:fuzz
check-all: setup
	@mkdir -p test-output/check-all; failed=0; \
	for entry in $(CHECK_ALL); do \
	    name=$${entry%%:*}; goals=$$(echo $${entry#*:} | tr , ' '); log=test-output/check-all/$$name.log; \
	    start=$$(date +%s); \
	    if $(MAKE) --no-print-directory $$goals > $$log 2>&1; then result=pass; else result=FAIL; failed=1; fi; \
	    secs=$$(( $$(date +%s) - start )); \
	    printf 'check-all: %-8s %-4s %3dm%02ds  (%s)\n' $$name $$result $$((secs / 60)) $$((secs % 60)) $$log; \
	done; exit $$failed

format:
	@git diff --name-only --diff-filter=ACMR HEAD -- '*.cpp' '*.h' | xargs -r clang-format -i
	@git ls-files --others --exclude-standard -- '*.cpp' '*.h' | xargs -r clang-format -i
