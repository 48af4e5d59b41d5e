# Qwib: `make run` plays the game, `make test` checks everything.

# em++ needs this for every optimised link.
export NODE_PATH := /usr/share/nodejs
# em++ is a Python program started once per source file: take the system Python directly
# rather than through a version-manager shim, which costs more than some compiles.
ifneq ($(wildcard /usr/bin/python3),)
export EMSDK_PYTHON := /usr/bin/python3
endif

JOBS ?= $(shell nproc)
BUILD := build
WEB_DIST := $(CURDIR)/$(BUILD)/web/dist
PORT ?= 8000

.PHONY: all deps web native fuzz test test-native test-browser test-fuzz test-under-load run bench clean

all: native

deps:
	@tools/install_deps.sh

$(BUILD)/web/CMakeCache.txt:
	emcmake cmake -S . -B $(BUILD)/web -DCMAKE_BUILD_TYPE=Release

$(BUILD)/native/CMakeCache.txt:
	cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=Release -DQWIB_WEB_DIST=$(WEB_DIST)

# The loader fuzz target: its own small tree, clang 14 with libFuzzer, ASan and UBSan.
$(BUILD)/fuzz/CMakeCache.txt:
	cmake -S tests/fuzz -B $(BUILD)/fuzz -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14

fuzz: $(BUILD)/fuzz/CMakeCache.txt
	cmake --build $(BUILD)/fuzz -j $(JOBS)

# The web build comes first: the desktop host embeds its dist/.
web: $(BUILD)/web/CMakeCache.txt
	cmake --build $(BUILD)/web -j $(JOBS)

native: web $(BUILD)/native/CMakeCache.txt
	cmake --build $(BUILD)/native -j $(JOBS)

# Each phase prints how long it took.
test:
	@tools/timed.sh packages $(MAKE) --no-print-directory deps
	@tools/timed.sh "web build" $(MAKE) --no-print-directory web
	@tools/timed.sh "native build" $(MAKE) --no-print-directory native
	@tools/timed.sh fuzz $(MAKE) --no-print-directory fuzz
	@tests/run_all.sh $(BUILD)

test-native: native
	@tests/run_all.sh $(BUILD) native

test-browser: native
	@tests/run_all.sh $(BUILD) browser

test-fuzz: fuzz
	@tests/run_all.sh $(BUILD) fuzz

# The browser and host suites beside four busy processes for every core this make may use
# (`taskset -c 6,7 make test-under-load`: eight on those two).
test-under-load: native
	@tests/run_all.sh --under-load $(BUILD) browser host

# The desktop program when there is a display; without one (it exits with 69), or
# without the host, the web build served on 127.0.0.1.
run: native
	@status=69; \
	if [ -x $(BUILD)/native/qwib ]; then status=0; $(BUILD)/native/qwib || status=$$?; fi; \
	if [ $$status -eq 69 ]; then \
	  exec $(BUILD)/native/tools/qwib-serve --root $(WEB_DIST) --port $(PORT); \
	fi; \
	exit $$status

# The native benchmarks measure -O2 code, in a tree of their own (the native tree is the tests', at -O1).
$(BUILD)/bench/CMakeCache.txt:
	cmake -S . -B $(BUILD)/bench -DCMAKE_BUILD_TYPE=Release -DQWIB_NATIVE_OPT=-O2

bench: native $(BUILD)/bench/CMakeCache.txt
	cmake --build $(BUILD)/web -j $(JOBS) --target qwib_decimal_bench qwib_state_bench qwib_economy_bench \
	  qwib_expedition_bench qwib_fishing_bench qwib_nest_bench
	cmake --build $(BUILD)/bench -j $(JOBS) --target qwib_bench
	$(BUILD)/bench/qwib_bench --benchmark_min_time=0.2
	node tests/bench/page_bench.mjs
	node tests/bench/game_step_page_bench.mjs
	node tests/bench/render_bench.mjs
	node tests/bench/field_bench.mjs
	node tests/bench/first_visit_bench.mjs
	node tests/bench/bridge_frames_bench.mjs
	node tests/bench/hud_frame_bench.mjs
	node tests/bench/cold_start_bench.mjs
	node tests/bench/host_start_bench.mjs
	node tests/bench/save_page_bench.mjs
	node tests/bench/economy_page_bench.mjs
	node tests/bench/companions_page_bench.mjs
	node tests/bench/expedition_page_bench.mjs
	node tests/bench/expedition_floor_bench.mjs
	node tests/bench/fishing_page_bench.mjs
	node tests/bench/nest_page_bench.mjs
	node tests/bench/parrot_totem_bench.mjs
	node tests/bench/quests_sync_bench.mjs
	node tests/bench/hats_frame_bench.mjs

clean:
	rm -rf $(BUILD)
