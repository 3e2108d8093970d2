# The user's entry point.  `make` builds, `make run` starts the panel
# against the built-in simulated receiver, `make test` builds and runs every
# test.  Both make sure first that the machine has what they need (see
# scripts/deps.list): installed when run as root, otherwise named.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 3000

.PHONY: all configure deps-run deps-test test run bench fuzz fuzz-run clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

# Configures once; again whenever CMAKE_FLAGS are given.
configure:
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ -n "$(CMAKE_FLAGS)" ]; then \
	  cmake -S . -B $(BUILD) $(CMAKE_FLAGS) || exit $$?; \
	fi

deps-run:
	@bash scripts/install-deps.sh run

deps-test:
	@bash scripts/install-deps.sh run test

# Builds only what it runs.
run: deps-run configure
	cmake --build $(BUILD) -j $(JOBS) --target r8sim rxpanel
	$(BUILD)/bin/r8sim -- $(BUILD)/bin/rxpanel

# A build configured while GoogleTest was missing is configured again.
test: deps-test
	@if [ ! -f $(BUILD)/CTestTestfile.cmake ]; then cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null || exit $$?; fi
	@$(MAKE) --no-print-directory all
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz-run

bench: all
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

# Every fuzz harness as a libFuzzer program (clang), in $(FUZZ_BUILD).
fuzz:
	@cmake -S . -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ -DKORVANE_FUZZ=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@targets=$$(sed 's/:[^ ]*//g' $(FUZZ_BUILD)/fuzzers.txt 2>/dev/null); \
	if [ -n "$$targets" ]; then cmake --build $(FUZZ_BUILD) -j $(JOBS) --target $$targets; fi

# Each fuzzer for a bounded number of inputs over its seeds (new inputs go
# to a scratch folder, never into the tree).
fuzz-run: fuzz
	@for entry in $$(cat $(FUZZ_BUILD)/fuzzers.txt 2>/dev/null); do \
	  name=$${entry%%:*}; seeds=$${entry#*:}; work=$(FUZZ_BUILD)/corpus/$$name; \
	  mkdir -p $$work; \
	  echo "$$name: $(FUZZ_RUNS) inputs"; \
	  $(FUZZ_BUILD)/bin/$$name -runs=$(FUZZ_RUNS) -max_len=4096 -max_total_time=60 -print_final_stats=0 \
	    $$work $$seeds >$(FUZZ_BUILD)/$$name.log 2>&1 || { tail -40 $(FUZZ_BUILD)/$$name.log; exit 1; }; \
	done

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
