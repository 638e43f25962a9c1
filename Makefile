# Stunt Drive: `make run` plays the game, `make test` builds and runs every test.
# Both install the Debian packages the project needs first (tools/install-deps is idempotent).
JOBS ?= $(shell nproc)
ARGS ?=
PREFIX ?= /usr/local

.PHONY: deps release asan fuzz run test fuzz-run bench clean install package

deps:
	@bash tools/install-deps

release: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)

asan: deps
	@cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS)

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS)

# Windowed where there is a display, the headless autopilot demo where there is none.
run: release
	@./build/release/stuntdrive $(ARGS)

# Unit and script tests under ASan+UBSan, the Debian package's contents, then short bounded fuzz
# runs of the scene loader and the font check.
test: release asan fuzz
	@ctest --preset asan -j $(JOBS)
	@bash tools/check-package build/release
	@bash tools/fuzz-scene-loader 30
	@bash tools/fuzz-target font_check 15

# The game, its content, desktop entry, metainfo, icons and man page under PREFIX (bin/, share/).
install: release
	@cmake --install build/release --prefix $(PREFIX)

# The Debian package, build/release/package/stuntdrive_VERSION_ARCH.deb.
package: release
	@cd build/release && cpack -G DEB

bench: release
	@bash tools/run-benchmarks

clean:
	rm -rf build
