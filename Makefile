# Short commands; CMake does the building.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
TSAN_BUILD  ?= build-tsan
WEB_BUILD   ?= build-web
WEB_PORT    ?= 8000
JOBS        ?= $(shell nproc)

.PHONY: all deps build programs test test-build test-fast test-asan test-tsan web web-serve test-web browser-deps \
        run pictures screenshots bench bench-web fuzz fuzz-build clean install uninstall deb

all: build

# One command at a time: the parallel work is CMake's, and two package
# installs at once would fight over apt's lock.
.NOTPARALLEL:

# deps-TIER installs the Debian packages make TIER needs, only those
# missing (scripts/install-deps.sh); SKIP_DEPS=1 leaves the system alone.
deps-%:
	@$(if $(SKIP_DEPS),true,scripts/install-deps.sh $*)

# Everything every command needs.
deps: deps-test

# The build folder is configured the same way by every command; the tests
# join it once GoogleTest is installed (QUORVEL_TESTS=AUTO).
configure = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(1) >/dev/null

# What running needs: the programs, the window module and the tools that
# make the demo's files.
PROGRAMS := quorvel harnex quorvel-import quorvel_window make_pictures make_font
programs: deps-run
	$(configure)
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# Everything the folder holds: the programs, the files they install and,
# where GoogleTest is installed, the tests.
build: deps-build
	$(configure)
	cmake --build $(BUILD) -j $(JOBS)

# The same folder with the tests, which must then be there.
test-build: deps-test
	$(call configure,-DQUORVEL_TESTS=ON)
	cmake --build $(BUILD) -j $(JOBS)

# Every test, then the whole suite again under AddressSanitizer and UBSan,
# and again under ThreadSanitizer, then the site in a real browser.
test: test-build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan
	$(MAKE) test-tsan
	$(MAKE) test-web

test-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON -DQUORVEL_TESTS=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

test-tsan: deps-test
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_TSAN=ON -DQUORVEL_TESTS=ON >/dev/null
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The browser build: the static site in $(WEB_BUILD)/site/, index.html (the
# demo) at its root.  Its pictures and table are made by the native tools.
web: deps-web programs
	emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DQUORVEL_NATIVE_BIN=$(abspath $(BUILD))/bin >/dev/null
	cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "The site is in $(WEB_BUILD)/site/ ($$(du -sh $(WEB_BUILD)/site | cut -f1)); make web-serve shows it."

web-serve: web
	@echo "Serving $(WEB_BUILD)/site/ at http://127.0.0.1:$(WEB_PORT)/ (Ctrl+C stops)"
	cd $(WEB_BUILD)/site && /usr/bin/python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

# Playwright, pinned by its lockfile; installed again only when that changes.
browser-deps: deps-test
	@[ -d tests/browser/node_modules/playwright-core ] && \
	  [ tests/browser/node_modules/.package-lock.json -nt tests/browser/package-lock.json ] || \
	  npm ci --prefix tests/browser --no-audit --no-fund

# The site served by a plain static server, in the system's Chromium; it
# holds the page to the native programs and the tests' picture maker.
test-web: test-build web browser-deps
	cd $(WEB_BUILD) && ctest --output-on-failure

# The demo's folder: default pictures, their shade table and the font.
RUN_DIR ?= run
pictures: programs
	scripts/prepare-run.sh $(BUILD)/bin $(RUN_DIR)

# In a window by default; QUORVEL_VIDEO=headless with QUORVEL_MOUSE runs it unattended.
run: pictures
	cd $(RUN_DIR) && $(if $(QUORVEL_MOUSE),QUORVEL_MOUSE=$(abspath $(QUORVEL_MOUSE))) \
	  $(if $(QUORVEL_SNAPSHOT),QUORVEL_SNAPSHOT=$(abspath $(QUORVEL_SNAPSHOT))) $(abspath $(BUILD))/bin/quorvel

# The programs, their data, manual pages, desktop entry and icons under
# PREFIX (DESTDIR in front, for staging); uninstall removes what the last
# install from this build put there, but files changed since, and the
# folders it made once empty.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	DESTDIR="$(DESTDIR)" scripts/uninstall.sh $(BUILD)/install_manifest.txt

# The Debian package of the same tree under /usr, built in $(DEB_BUILD)/ of
# its own, so the records `make uninstall` reads stay those of make install.
DEB_BUILD ?= build-deb
deb: deps-deb
	scripts/build-deb.sh $(DEB_BUILD) $(JOBS)

# The README's pictures in docs/, made with the programs' own snapshots.
screenshots: deps-screenshots build
	scripts/screenshots.sh $(BUILD)/bin docs
	scripts/import-screenshots.sh $(BUILD)/bin docs

# The benchmarks, in Release, on the default pictures; the whole-process
# comparison runs harnex beside a harnex built with the plain colour scans.
BENCH_BUILD   ?= build-release
LITERAL_BUILD ?= build-release-literal
bench: deps-bench
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target quorvel_bench harnex make_pictures quorvel-import \
	  make_test_photo import_quality
	cmake -S . -B $(LITERAL_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF -DQUORVEL_BENCHMARKS=OFF \
	  -DQUORVEL_LITERAL_COLOUR_MATCH=ON >/dev/null
	cmake --build $(LITERAL_BUILD) -j $(JOBS) --target harnex
	mkdir -p $(BENCH_BUILD)/bench-pictures
	$(BENCH_BUILD)/bin/make_pictures $(BENCH_BUILD)/bench-pictures
	QUORVEL_BENCH_PICTURES=$(abspath $(BENCH_BUILD))/bench-pictures \
	  QUORVEL_BENCH_HARNEX=$(abspath $(BENCH_BUILD))/bin/harnex \
	  QUORVEL_BENCH_HARNEX_LITERAL=$(abspath $(LITERAL_BUILD))/bin/harnex \
	  QUORVEL_BENCH_IMPORT=$(abspath $(BENCH_BUILD))/bin/quorvel-import \
	  $(BENCH_BUILD)/bin/quorvel_bench $(BENCH_ARGS)
	scripts/import-quality.sh $(BENCH_BUILD)/bin

# One relief frame natively (Release) and in Chromium in the same run, on
# the same pictures: the browser's cost beside the native one, as a ratio.
bench-web: deps-bench web browser-deps
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_TESTS=OFF >/dev/null
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target frame_cost
	cmake --build $(WEB_BUILD) -j $(JOBS) --target frame_cost
	node tests/browser/frame_bench.mjs --native $(BENCH_BUILD)/bin/frame_cost \
	  --web $(WEB_BUILD)/bench/frame_cost.js --data $(WEB_BUILD)/site/data

# libFuzzer: each target runs FUZZ_SECONDS on the stored seeds (the
# repository's corpus is only read; new inputs go to $(FUZZ_BUILD)/corpus),
# and crashes are kept in fuzz/crashes/ for fuzz/regressions/.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
# The targets and their longest inputs: fuzz/targets.txt, the one list.
FUZZ_LIST    := fuzz/targets.txt
FUZZ_TARGETS := $(shell awk '!/^#/ && NF {print $$1}' $(FUZZ_LIST))
fuzz_max_len  = $(shell awk '$$1 == "$(1)" {print $$2}' $(FUZZ_LIST))

fuzz: fuzz-build
	@status=0; for t in $(FUZZ_TARGETS); do $(MAKE) --no-print-directory fuzz-run-$$t || status=1; done; \
	  if [ $$status -ne 0 ]; then echo "fuzzing found crashes: see fuzz/crashes/"; exit 1; fi

fuzz-build: deps-fuzz
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DQUORVEL_FUZZ=ON -DQUORVEL_TESTS=OFF >/dev/null
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz-run-%:
	mkdir -p fuzz/crashes $(FUZZ_BUILD)/corpus/$*
	$(FUZZ_BUILD)/bin/fuzz_$* $(FUZZ_BUILD)/corpus/$* fuzz/corpus/$* \
	  $(if $(wildcard fuzz/$*.dict),-dict=fuzz/$*.dict) -max_len=$(call fuzz_max_len,$*) \
	  -max_total_time=$(FUZZ_SECONDS) -artifact_prefix=fuzz/crashes/$*- -print_final_stats=1

clean:
	rm -rf $(BUILD) $(DEB_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(WEB_BUILD) $(BENCH_BUILD) $(LITERAL_BUILD) $(FUZZ_BUILD)
