# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
NATIVE := build/native
WIN := build/win
ASAN := build/asan
TSAN := build/tsan
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps build native win sanitizers fuzz bench measure measure-radar run test clean

all: build

deps:
	@scripts/install-deps.sh

native: deps
	@cmake -S . -B $(NATIVE) -DKES_WIN_BIN=$(CURDIR)/$(WIN)/bin >/dev/null
	@cmake --build $(NATIVE) -j $(JOBS)

win: deps
	@cmake -S . -B $(WIN) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake >/dev/null
	@cmake --build $(WIN) -j $(JOBS)

sanitizers: deps
	@cmake -S . -B $(ASAN) -DKES_SANITIZE=address -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(ASAN) -j $(JOBS)
	@cmake -S . -B $(TSAN) -DKES_SANITIZE=thread -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(TSAN) -j $(JOBS)

fuzz: deps
	@cmake -S . -B $(FUZZ) -DKES_SANITIZE=fuzzer -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS)
	@rm -rf $(FUZZ)/corpus && mkdir -p $(FUZZ)/corpus
	$(FUZZ)/bin/intake_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ)/ $(FUZZ)/corpus tests/fuzz/corpus

bench: native
	$(NATIVE)/bin/intake_bench

# The Navigation view's latency and the server's idle CPU under Wine (docs/performance.md).
measure: build
	cd $(NATIVE) && ctest -R wine_prefix_template >/dev/null
	KES_WIN_BIN=$(CURDIR)/$(WIN)/bin KES_WINE_TEMPLATE=$(CURDIR)/$(NATIVE)/tests/wine/prefix-template \
	    python3 -B tests/wine/measure_navigation.py

# The Radar with 63 pilots under Wine: the server's CPU and a full redraw (docs/performance.md).
measure-radar: build
	cd $(NATIVE) && ctest -R wine_prefix_template >/dev/null
	$(NATIVE)/bin/radar_bench
	KES_WIN_BIN=$(CURDIR)/$(WIN)/bin KES_PILOT=$(CURDIR)/$(NATIVE)/bin/kes-pilot \
	    KES_WINE_TEMPLATE=$(CURDIR)/$(NATIVE)/tests/wine/prefix-template \
	    python3 -B tests/wine/measure_radar.py

build: native win

run: build
	@scripts/run-server.sh $(WIN)/bin/KES-Server.exe

test: build sanitizers
	cd $(WIN) && ctest --output-on-failure
	cd $(NATIVE) && ctest --output-on-failure -LE wine -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -LE wine -j $(JOBS)
	cd $(TSAN) && ctest --output-on-failure -L protocol -j $(JOBS)
	$(MAKE) --no-print-directory fuzz
	cd $(NATIVE) && ctest --output-on-failure -L wine -j $(JOBS)

clean:
	rm -rf build
