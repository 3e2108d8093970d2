# The user's entry point.  `make` builds, `make test` builds and runs every
# test, `make run` starts the panel against the built-in simulated receiver.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: all test run demo bench clean

all: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

test: all
	cd $(BUILD) && ctest --output-on-failure --timeout 300 -j $(JOBS)

run: all
	@if [ -x $(BUILD)/bin/rxpanel ] && [ -x $(BUILD)/bin/r8sim ]; then \
	  $(BUILD)/bin/r8sim -- $(BUILD)/bin/rxpanel; \
	else \
	  $(BUILD)/bin/cp437demo; \
	fi

bench: all
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD)
