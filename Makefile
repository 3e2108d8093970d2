# The user's entry point.  `make` builds, `make run` starts the panel
# against the built-in simulated receiver, `make test` builds and runs every
# test, `make install` / `make uninstall` put the programs and their manual
# pages in place and take them away, `make package` builds the Debian
# package.  All but uninstall make sure first that the machine has what they need (see
# scripts/deps.list): installed when run as root, otherwise named.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
FUZZ_BUILD ?= build-fuzz
FUZZ_RUNS ?= 3000
PREFIX ?= /usr/local
DESTDIR ?=
INSTALLED := rxpanel chanload r8sim

.PHONY: all configure deps-run deps-test deps-package test run bench fuzz fuzz-run install uninstall package clean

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

deps-package:
	@bash scripts/install-deps.sh run package

# Builds only what it runs, and chanload, which the README's walkthrough
# runs beside it.
run: deps-run configure
	cmake --build $(BUILD) -j $(JOBS) --target r8sim rxpanel chanload
	$(BUILD)/bin/r8sim --signals sim/demo-signals.txt -- $(BUILD)/bin/rxpanel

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

# Builds only what it installs; the pages take the version at configure time.
install: deps-run configure
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

# Removes what `make install` with the same PREFIX and DESTDIR put there.
uninstall: configure
	cmake --build $(BUILD) -j $(JOBS) --target $(INSTALLED)
	DESTDIR="$(DESTDIR)" bash scripts/uninstall $(BUILD) "$(PREFIX)"

# $(BUILD)/korvane_VERSION_ARCH.deb, with the run dependencies that
# dpkg-shlibdeps finds in the programs, built as Debian builds packages
# (dpkg-buildflags' hardening flags) in a build of its own, $(BUILD)/package.
package: deps-package
	@deb=$$(bash scripts/build-package . $(BUILD)/package $(JOBS)) && cp "$$deb" $(BUILD)/ && \
	  echo "$(BUILD)/$$(basename "$$deb")"

clean:
	rm -rf $(BUILD) $(FUZZ_BUILD)
