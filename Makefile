# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
NATIVE := build/native
WIN := build/win
ASAN := build/asan
TSAN := build/tsan
FUZZ := build/fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps build native win installer sanitizers fuzz-build fuzz bench bench-archive zero-loss wine-template measure \
    measure-radar measure-board measure-lesson measure-scale measure-graph soak pictures size run test clean

# The programs, and the installable set (Setup.exe beside Data.dat) in build/native/installer.
all: build installer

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

fuzz-build: deps
	@cmake -S . -B $(FUZZ) -DKES_SANITIZE=fuzzer -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ) -j $(JOBS)

fuzz: fuzz-build
	@rm -rf $(FUZZ)/corpus && mkdir -p $(FUZZ)/corpus
	$(FUZZ)/bin/intake_fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ)/ $(FUZZ)/corpus tests/fuzz/corpus

# SMOKE=1 runs each of bench, bench-archive, zero-loss, measure, measure-radar, measure-board,
# measure-scale, measure-graph, soak and pictures in seconds, with tiny phases and no report
# written: it fails as the full run does when the target breaks, and `make test` runs them so (its
# smoke stage). The figures of a smoke run mean nothing.
SMOKE ?=
ifeq ($(SMOKE),1)
BENCH_ARGS := --benchmark_min_time=0.001 --benchmark_repetitions=1
EXPORT_BENCH_ARGS := --log_lines=1000
ZERO_LOSS_SECONDS := 1
WINE_SCRIPT_ARGS := --smoke
ARCHIVE_BENCH_ARGS := --smoke
SOAK_ARGS := --smoke --no-report
else
BENCH_ARGS ?= --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
EXPORT_BENCH_ARGS ?=
ZERO_LOSS_SECONDS ?= 60
WINE_SCRIPT_ARGS ?=
ARCHIVE_BENCH_ARGS ?=
SOAK_ARGS ?=
endif

bench: native
	$(NATIVE)/bin/intake_bench $(BENCH_ARGS)
	$(NATIVE)/bin/log_stream_bench $(BENCH_ARGS)
	$(NATIVE)/bin/alerts_bench $(BENCH_ARGS)
	$(NATIVE)/bin/lesson_bench $(BENCH_ARGS)
	$(NATIVE)/bin/track_bench $(BENCH_ARGS)
	$(NATIVE)/bin/log_export_bench $(BENCH_ARGS) $(EXPORT_BENCH_ARGS)

# kes-archive import of an hour's log against psql's \copy of the same rows, and follow at 63
# pilots recording, on a PostgreSQL server of the run's own (docs/archive.md).
bench-archive: native
	python3 -B tests/archive/bench_archive.py $(NATIVE)/bin/kes-archive $(ARCHIVE_BENCH_ARGS)

# 20 pilots recording 100 samples a second for 60 s: every sample once, in order, in each log.
zero-loss: native
	KES_ZERO_LOSS_SECONDS=$(ZERO_LOSS_SECONDS) $(NATIVE)/bin/recorder_zero_loss_test

# The environment of the Wine scripts below, and the template prefix they copy, made by its test.
WINE_ENV := KES_WIN_BIN=$(CURDIR)/$(WIN)/bin \
    KES_WINE_TEMPLATE=$(CURDIR)/$(NATIVE)/tests/wine/prefix-template \
    KES_PILOT=$(CURDIR)/$(NATIVE)/bin/kes-pilot \
    KES_IDS=$(CURDIR)/$(NATIVE)/tests/wine/kes_ids.py

wine-template: build
	cd $(NATIVE) && ctest -R wine_prefix_template >/dev/null

# The stage table of the server's latency trace (KES_TRACE) and the CPU of the server and its
# wineserver under Wine (docs/performance.md): the Navigation view alone, the four views on
# kes-pilot, and the four views with 63 pilots recording.
measure: wine-template
	$(WINE_ENV) python3 -B tests/wine/measure_navigation.py $(WINE_SCRIPT_ARGS)
	$(WINE_ENV) python3 -B tests/wine/measure_views.py $(WINE_SCRIPT_ARGS)
	$(WINE_ENV) python3 -B tests/wine/measure_views.py --loaded $(WINE_SCRIPT_ARGS)

# The bounded soak run under Wine (tests/soak/soak.py): capacity, faults, floods, a full table and
# idle CPU; writes its report into docs/performance.md. SOAK_MINUTES sets the capacity run's length.
SOAK_MINUTES ?= 10
soak: wine-template
	$(WINE_ENV) python3 -B tests/soak/soak.py --minutes $(SOAK_MINUTES) $(SOAK_ARGS)

# The Radar with 63 pilots under Wine: the CPU of the server and its wineserver, and a full
# redraw (docs/performance.md).
measure-radar: wine-template
	$(NATIVE)/bin/radar_bench $(BENCH_ARGS)
	$(WINE_ENV) python3 -B tests/wine/measure_radar.py $(WINE_SCRIPT_ARGS)

# The Board with 63 pilots under Wine: the CPU of the server and its wineserver with the Board
# and the Radar closed, the Board open and both open, and a refresh of the Board against one of
# unchanged rows (docs/performance.md).
measure-board: wine-template
	$(WINE_ENV) python3 -B tests/wine/measure_board.py $(WINE_SCRIPT_ARGS)

# A lesson under Wine with 63 pilots: the CPU of the server and its wineserver with the Board
# open, without a lesson and with every pilot in one (docs/performance.md).
measure-lesson: wine-template
	$(WINE_ENV) python3 -B tests/wine/measure_lesson.py $(WINE_SCRIPT_ARGS)

# The Graph window under Wine: the server's and its wineserver's CPU while it follows a recording
# of 100 samples a second, and the window opened and drawn on a one-hour log beside reading the
# file (docs/performance.md).
measure-graph: wine-template
	$(WINE_ENV) python3 -B tests/wine/measure_graph.py $(WINE_SCRIPT_ARGS)

# The server's CPU per recorded sample at 1, 8, 32 and 63 pilots under Wine, its wineserver's
# beside it, against a plain native loop in the same run; then the connection thread's wineserver
# requests per turn from a short WINEDEBUG=+server run (docs/performance.md).
measure-scale: wine-template
	$(WINE_ENV) python3 -B tests/wine/measure_scale.py $(WINE_SCRIPT_ARGS)
	$(WINE_ENV) python3 -B tests/wine/measure_scale.py --trace $(WINE_SCRIPT_ARGS)

# The manual's pictures (docs/pictures/*.png, committed): the server's windows under Wine with
# kes-pilot connected, and Setup's first page from the installable set. SMOKE=1 takes the main
# window alone into a temporary folder, removed afterwards; docs/pictures is not touched.
PICTURES_ENV := $(WINE_ENV) KES_INSTALLER=$(CURDIR)/$(NATIVE)/installer KES_XVFB_SCREEN=1280x1024x24
ifeq ($(SMOKE),1)
pictures: wine-template
	@out=$$(mktemp -d) && trap 'rm -rf "$$out"' EXIT && \
	    $(PICTURES_ENV) python3 -B tests/wine/make_pictures.py --smoke --out "$$out"
else
pictures: wine-template installer
	$(PICTURES_ENV) python3 -B tests/wine/make_pictures.py --out $(CURDIR)/docs/pictures
endif

build: native win

# KES-Server.exe's size and the ten largest members of its link map, as built and then linked
# without link-time optimisation, where each of the program's own files shows apart
# (docs/performance.md).
SIZE := build/size
size: win
	@cmake -S . -B $(SIZE) -DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/mingw-i686.cmake -DKES_LTO=OFF >/dev/null
	@cmake --build $(SIZE) -j $(JOBS) --target KES-Server >/dev/null
	@python3 -B scripts/size_table.py $(WIN)/KES-Server.map $(WIN)/bin/KES-Server.exe
	@echo
	@python3 -B scripts/size_table.py $(SIZE)/KES-Server.map $(SIZE)/bin/KES-Server.exe

installer: build
	@cmake --build $(NATIVE) --target installable_set

# The builds' output goes to build/logs/build.log; a failing build prints its errors.
QUIET_BUILD := scripts/quietly.sh build/logs/build.log
run: deps
	@$(QUIET_BUILD) Building $(MAKE) --no-print-directory build
	@scripts/run-server.sh $(WIN)/bin/KES-Server.exe

# Every stage in order, each stage's output in build/logs/, one summary at the end.
test: deps
	@$(QUIET_BUILD) "Building the programs, the sanitizer builds and the fuzzer" \
	    $(MAKE) --no-print-directory build installer sanitizers fuzz-build
	@JOBS=$(JOBS) FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/run-tests.sh

clean:
	rm -rf build
