# Qwib: `make run` plays the game, `make test` checks everything.

# em++ needs this for every optimised link.
export NODE_PATH := /usr/share/nodejs

JOBS ?= $(shell nproc)
BUILD := build
WEB_DIST := $(CURDIR)/$(BUILD)/web/dist
PORT ?= 8000

.PHONY: all deps web native test test-native test-browser run bench clean

all: native

deps:
	@tools/install_deps.sh

$(BUILD)/web/CMakeCache.txt:
	emcmake cmake -S . -B $(BUILD)/web -DCMAKE_BUILD_TYPE=Release

$(BUILD)/native/CMakeCache.txt:
	cmake -S . -B $(BUILD)/native -DCMAKE_BUILD_TYPE=Release -DQWIB_WEB_DIST=$(WEB_DIST)

# The web build comes first: the desktop host embeds its dist/.
web: $(BUILD)/web/CMakeCache.txt
	cmake --build $(BUILD)/web -j $(JOBS)

native: web $(BUILD)/native/CMakeCache.txt
	cmake --build $(BUILD)/native -j $(JOBS)

test: deps
	@$(MAKE) --no-print-directory native
	@tests/run_all.sh $(BUILD)

test-native: native
	@tests/run_all.sh $(BUILD) native

test-browser: native
	@tests/run_all.sh $(BUILD) browser

# The desktop program when there is a display; without one (it exits with 69), or
# without the host, the web build served on 127.0.0.1.
run: native
	@status=69; \
	if [ -x $(BUILD)/native/qwib ]; then status=0; $(BUILD)/native/qwib || status=$$?; fi; \
	if [ $$status -eq 69 ]; then \
	  exec $(BUILD)/native/tools/qwib-serve --root $(WEB_DIST) --port $(PORT); \
	fi; \
	exit $$status

bench: native
	$(BUILD)/native/qwib_bench --benchmark_min_time=0.2
	node tests/bench/page_bench.mjs
	node tests/bench/game_step_page_bench.mjs
	node tests/bench/render_bench.mjs
	node tests/bench/bridge_frames_bench.mjs

clean:
	rm -rf $(BUILD)
