# Short commands; CMake does the building.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
JOBS        ?= $(shell nproc)

.PHONY: all deps build test test-fast test-asan run pictures screenshots bench fuzz clean

all: build

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

# Every test, then the whole suite again under AddressSanitizer and UBSan.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	$(MAKE) test-asan

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQUORVEL_SANITIZE=ON >/dev/null
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The demo's folder: default pictures, their shade table and the font.
RUN_DIR ?= run
pictures: build
	scripts/prepare-run.sh $(BUILD)/bin $(RUN_DIR)

# In a window by default; QUORVEL_VIDEO=headless with QUORVEL_MOUSE runs it unattended.
run: pictures
	cd $(RUN_DIR) && $(if $(QUORVEL_MOUSE),QUORVEL_MOUSE=$(abspath $(QUORVEL_MOUSE))) \
	  $(if $(QUORVEL_SNAPSHOT),QUORVEL_SNAPSHOT=$(abspath $(QUORVEL_SNAPSHOT))) $(abspath $(BUILD))/bin/quorvel

# The README's pictures in docs/, made with the programs' own snapshots.
screenshots: build
	scripts/screenshots.sh $(BUILD)/bin docs

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-release build-fuzz
