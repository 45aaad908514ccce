# The two commands of the README: `make run` and `make test`.
JOBS ?= $(shell nproc)
NATIVE := build/native
WIN := build/win
ASAN := build/asan
TSAN := build/tsan

.PHONY: all deps build native win sanitizers run test test-native test-sanitizers test-wine clean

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

build: native win

run: build
	@scripts/run-server.sh $(WIN)/bin/KES-Server.exe

test: build sanitizers
	cd $(WIN) && ctest --output-on-failure
	cd $(NATIVE) && ctest --output-on-failure -LE wine -j $(JOBS)
	cd $(ASAN) && ctest --output-on-failure -LE wine -j $(JOBS)
	cd $(TSAN) && ctest --output-on-failure -L protocol -j $(JOBS)
	cd $(NATIVE) && ctest --output-on-failure -L wine -j $(JOBS)

clean:
	rm -rf build
