# Kudlen: `make play` builds the game and plays, `make test` builds and runs every test,
# `make install` and `make package` install it or make its Debian package, `make web` the game
# for a browser. Each first installs the Debian packages it needs, through sudo when not root (and
# only when some are missing, so that a player with the packages needs no root): `make`,
# `make build` and `make play` only what building and playing need; `make web` emscripten
# besides; `make test` (through `make deps`) the whole test lab.

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
# What each build is given; empty under `make test`, whose builds run side by side and share the
# JOBS of one make through its job server (their lines start with `+` to take part in it), so that
# four builds never run four times JOBS compilers.
BUILD_JOBS ?= -j $(JOBS)
PREFIX   ?= /usr/local
# What building and playing need.
PLAY_PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev libsystemd-dev
# What making the Debian package needs besides.
PACKAGE_PACKAGES := $(PLAY_PACKAGES) dpkg-dev file lintian
# What the browser build needs besides.
WEB_PACKAGES := $(PLAY_PACKAGES) emscripten nodejs
# What the tests need besides: their libraries, the real window's tools, the validators, the
# format check.
PACKAGES := $(PACKAGE_PACKAGES) $(WEB_PACKAGES) clang-format libx11-dev libxdamage-dev libxfixes-dev libgtest-dev libbenchmark-dev \
            xvfb xauth xdotool x11-apps imagemagick sox evilwm \
            desktop-file-utils appstream groff-base \
            faketime python3-icalendar dbus-daemon dbus-bin systemd \
            chromium clang libclang-rt-dev node-qrcode-generator zbar-tools fusefat dosfstools
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# Warnings as errors: make test turns it on for every build it makes; a player's or a packager's
# build keeps warnings as warnings.
WERROR   ?= OFF

# The checking builds, each in its own folder with only what its tests run: the unit and replay
# tests under AddressSanitizer and UndefinedBehaviorSanitizer, the window build under
# ThreadSanitizer, and the fuzz target (clang's libFuzzer).
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
SANITIZER_LOGS = $(CURDIR)/$(BUILD)/sanitizer-logs
FUZZ_CORPUS = $(CURDIR)/fuzz/corpus/care
FUZZ_RUNS ?= 30000
FUZZ_SECONDS ?= 600

.PHONY: all deps play-deps package-deps web-deps bench-deps configure build game play test bench install package clean \
        web serve web-test-deps fuzz checked-builds asan-build tsan-build fuzz-build

all: build

# Installs the packages of $(1) that are missing.
define install_missing
	@missing=""; for p in $(1); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get -o DPkg::Lock::Timeout=900 update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $$missing; \
	fi
endef

deps:
	$(call install_missing,$(PACKAGES))
	@# Node.js and npm, for emscripten and the browser tests, unless a Node.js of its own is there.
	@command -v npm > /dev/null || { $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends nodejs npm; }
play-deps:
	$(call install_missing,$(PLAY_PACKAGES))
package-deps:
	$(call install_missing,$(PACKAGE_PACKAGES))
web-deps:
	$(call install_missing,$(WEB_PACKAGES))
# The rasteriser's peers in the benchmarks, nowhere else.
bench-deps:
	$(call install_missing,$(PACKAGES) libcairo2-dev libpixman-1-dev)

# Configured every time, so that the tests appear once their libraries are installed.
configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DKUDLEN_WERROR=$(WERROR) > /dev/null

# Everything the installed packages let build: the tests and benchmarks only once make test has
# installed their libraries.
build: play-deps
	$(MAKE) --no-print-directory configure
	+cmake --build $(BUILD) $(BUILD_JOBS)

# Only the game and its two data files.
game: play-deps
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target kudlen kudlen_data

# The game runs in play/, which keeps the save file across rebuilds and `make clean`.
play: game
	mkdir -p play
	cp $(BUILD)/EGAVGA.BGI $(BUILD)/LITT.CHR play/
	cd play && ../$(BUILD)/kudlen

# The game in a browser: build-web/ holds the whole site (page, program, manifest, service worker).
WEB_BUILD ?= build-web
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
web: web-deps build
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(BUILD)/web -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DKUDLEN_DATA_DIR=$(abspath $(BUILD)) -DKUDLEN_SITE_DIR=$(abspath $(WEB_BUILD)) \
	  -DKUDLEN_WERROR=$(WERROR) > /dev/null
	+$(EMSCRIPTEN_ENV) cmake --build $(BUILD)/web $(BUILD_JOBS)

# Serves build-web/ on this machine alone and prints the address to open.
serve: web
	node tools/serve_web.mjs $(WEB_BUILD)

web-test-deps: deps
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error

# All four builds at once, then the suites one after another; a sanitizer's report (written to
# $(SANITIZER_LOGS)) fails the run even where the program's exit code would not show it.
test: deps
	$(MAKE) --no-print-directory -j $(JOBS) BUILD_JOBS= WERROR=ON build web web-test-deps checked-builds
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	ASAN_OPTIONS=log_path=$(SANITIZER_LOGS)/asan UBSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/ubsan:print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -E '_test$$'
	for script in tests/window_test.sh tests/window_faults_test.sh tests/services_contract_test.sh; do \
	  TSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/tsan:second_deadlock_stack=1 \
	    bash $$script $(TSAN_BUILD) $(CURDIR) || exit 1; \
	done
	mkdir -p $(FUZZ_BUILD)/new-inputs
	$(CURDIR)/$(FUZZ_BUILD)/kudlen-fuzz -runs=$(FUZZ_RUNS) -seed=1 -print_final_stats=1 \
	  $(CURDIR)/$(FUZZ_BUILD)/new-inputs $(FUZZ_CORPUS) > $(FUZZ_BUILD)/fuzz.log 2>&1 || \
	  { tail -40 $(FUZZ_BUILD)/fuzz.log; exit 1; }
	@grep -E '^(Done|stat::number_of_executed_units)' $(FUZZ_BUILD)/fuzz.log
	@if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then cat $(SANITIZER_LOGS)/*; echo "sanitizer reports above"; exit 1; fi
	@echo "sanitized runs: no report"

checked-builds: asan-build tsan-build fuzz-build

# Configured every time (it is quick), so that a change of the project's targets is seen.
asan-build: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUDLEN_SANITIZE=address,undefined \
	  -DKUDLEN_WERROR=$(WERROR) > /dev/null
	+cmake --build $(ASAN_BUILD) $(BUILD_JOBS) --target kudlen-tests kudlen-replay kudlen_data

tsan-build: deps
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUDLEN_SANITIZE=thread \
	  -DKUDLEN_WERROR=$(WERROR) > /dev/null
	+cmake --build $(TSAN_BUILD) $(BUILD_JOBS) --target kudlen-window-test-programs

fuzz-build: deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DKUDLEN_FUZZ=ON \
	  -DKUDLEN_WERROR=$(WERROR) > /dev/null
	+cmake --build $(FUZZ_BUILD) $(BUILD_JOBS) --target kudlen-fuzz

# A long fuzzing run; what it finds joins the corpus in the tree.
fuzz: deps fuzz-build
	$(CURDIR)/$(FUZZ_BUILD)/kudlen-fuzz -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 $(FUZZ_CORPUS)

bench: bench-deps
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target kudlen-bench kudlen-raster-bench
	$(BUILD)/kudlen-raster-bench
	$(BUILD)/kudlen-bench
	node bench/web_bench.mjs $(WEB_BUILD)

# make install PREFIX=/usr DESTDIR=/tmp/stage: the game in PREFIX/games, its files under PREFIX/share.
install: play-deps
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target kudlen kudlen-replay kudlen_data kudlen_dist kudlen_changelog
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The Debian package, built for /usr in a build folder of its own: build-deb/kudlen_*.deb.
package: package-deps
	cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DKUDLEN_TESTS=OFF -DKUDLEN_STATIC_CXX_RUNTIME=OFF > /dev/null
	cmake --build build-deb -j $(JOBS)
	cd build-deb && cpack -G DEB
	lintian --fail-on error build-deb/kudlen_*.deb

clean:
	rm -rf $(BUILD) build-deb $(WEB_BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
