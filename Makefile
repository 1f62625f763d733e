# The two commands of the README: `make run` and `make test`. Both install what is
# missing, then configure and build.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
WORKDIR    ?= work
# Looked for when a tree is configured, after deps: on a fresh machine ninja comes with deps.
GENERATOR   = $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)

# What is built and packaged carries the last commit's time, not the time it was made (the
# tool's resources, the packages' files), so that one commit gives the same packages wherever
# it is built (packaging/reproducible-check).
SOURCE_DATE_EPOCH ?= $(shell git log -1 --format=%ct 2>/dev/null)
ifneq ($(SOURCE_DATE_EPOCH),)
export SOURCE_DATE_EPOCH
endif

.PHONY: all deps build build-asan test run tool bench kernel-test package package-check fuzz fresh-check format clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(ASAN_BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(ASAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DTQ780_SANITIZE=ON -DTQ780_BENCH=OFF

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps $(ASAN_BUILD)/CMakeCache.txt
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# The sanitizer build runs first so that the last line is the summary of the plain build.
# The downloads the tests make go into a ledger of the build's own, not the user's.
test: build build-asan
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  XDG_STATE_HOME=$(abspath $(ASAN_BUILD))/test-state ctest --output-on-failure -j $(JOBS)
	$(MAKE) --no-print-directory kernel-test
	cd $(BUILD) && XDG_STATE_HOME=$(abspath $(BUILD))/test-state ctest --output-on-failure -j $(JOBS)

# The serio link on Debian's kernel in QEMU (TCG): udevd, i8042, atkbd, serio_raw for real.
kernel-test: build
	/usr/bin/python3 vmtest/kernel_test.py --source . --build $(BUILD) --work $(BUILD)/vmtest

run: build
	@scripts/seed-workdir $(WORKDIR)
	@if [ -x $(BUILD)/bin/tq780-02 ]; then \
	  cd $(WORKDIR) && exec ../$(BUILD)/bin/tq780-02; \
	else \
	  echo "The console utility tq780-02 is not built yet."; \
	fi

tool: build
	@if [ -x $(BUILD)/bin/tq780pro ]; then exec $(BUILD)/bin/tq780pro; \
	else echo "The programming tool tq780pro is not built yet."; fi

# Every figure of bench/goals.json with its goal; fails when one does not hold. Results also in
# bench/results.json. Not part of `make test`: the figures are for an idle machine.
bench: build
	/usr/bin/python3 bench/run.py --build $(BUILD) --results bench/results.json

# The Debian packages of the plain build: $(BUILD)/tq780_<version>_amd64.deb and the library
# and development packages beside it. Their time stamps are the last commit's, so that one
# commit gives the same packages wherever it is built (packaging/reproducible-check).
package: build
	cd $(BUILD) && rm -f *.deb && cpack -G DEB

# The packages checked as a maintainer checks them: lintian --pedantic, two builds of the
# commit compared byte for byte, and install, upgrade over 1.0.0 and purge in a clean root.
package-check: package
	packaging/lintian-check $(BUILD)
	packaging/reproducible-check
	packaging/package-check $(BUILD)

# The fuzz targets, built with clang and run FUZZ_SECONDS each; not part of `make test`.
$(FUZZ_BUILD)/CMakeCache.txt: | deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DTQ780_FUZZ=ON -DTQ780_BENCH=OFF

fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-fuzz $(FUZZ_BUILD)

# The README's `make test` in a fresh minbase Debian 12 root that has only make and git (as
# root; the root is made from this machine's apt sources and removed at the end).
fresh-check: deps
	JOBS=$(JOBS) scripts/fresh-check

format:
	clang-format -i $$(git ls-files '*.cc' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
