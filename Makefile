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
# (dpkg-dev: Debian's build flags.)
PLAY_PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev libsystemd-dev dpkg-dev
# What making the Debian package needs besides, and its checkers: hardening-check is in devscripts.
PACKAGE_PACKAGES := $(PLAY_PACKAGES) file lintian devscripts
# What the browser build needs besides (ImageMagick: the maskable icon's margin; brotli: the site
# is written precompressed, as gzip too).
WEB_PACKAGES := $(PLAY_PACKAGES) emscripten nodejs imagemagick brotli
# What the tests need besides: their libraries, the real window's tools (the fonts and the
# protocol trace for the desktop's message box), the validators, the format check.
PACKAGES := $(PACKAGE_PACKAGES) $(WEB_PACKAGES) clang-format libx11-dev libxdamage-dev libxfixes-dev libgtest-dev libbenchmark-dev \
            xvfb xauth xdotool x11-apps x11-utils xfonts-base xtrace imagemagick sox evilwm \
            desktop-file-utils appstream appstream-util groff-base mandoc cppcheck clang-tidy \
            faketime python3-icalendar khal librsvg2-bin dbus-daemon dbus-bin systemd \
            chromium clang libclang-rt-dev node-qrcode-generator zbar-tools fusefat dosfstools
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
# Debian's build flags, as Debian builds its packages, for the builds a player or a packager makes
# (not the sanitizers' or the fuzzer's): the stack protector, _FORTIFY_SOURCE, -z relro -z now and
# PIE (hardening=+all), and the source folder's path mapped to "." in what the compiler writes
# (CMakeLists.txt maps the build folder's too).
DPKG_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
DEBIAN_FLAGS = -DCMAKE_CXX_FLAGS="$$($(DPKG_FLAGS) CPPFLAGS) $$($(DPKG_FLAGS) CXXFLAGS)" \
               -DCMAKE_EXE_LINKER_FLAGS="$$($(DPKG_FLAGS) LDFLAGS)"
# Every time in the package and the page is the last commit's (or, outside git, the changelog's
# newest entry's), never the build's: the same sources make the same bytes.
ifndef SOURCE_DATE_EPOCH
SOURCE_DATE_EPOCH := $(shell git log -1 --format=%ct 2> /dev/null || \
                       date -d "$$(sed -n 's/^ -- .*>  //p' dist/changelog | head -1)" +%s)
endif
export SOURCE_DATE_EPOCH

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

.PHONY: all deps play-deps package-deps web-deps bench-deps configure build game replay play test bench install package clean \
        web serve web-test-deps fuzz checked-builds asan-build tsan-build fuzz-build \
        package-build package-again web-again analysis readme-check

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
# The rasteriser's peers in the benchmarks, nowhere else; GNU time, for the memory a run holds.
bench-deps:
	$(call install_missing,$(PACKAGES) libcairo2-dev libpixman-1-dev time)

# Configured every time, so that the tests appear once their libraries are installed.
configure:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX) \
	  -DKUDLEN_WERROR=$(WERROR) $(DEBIAN_FLAGS) > /dev/null

# Everything the installed packages let build: the tests and benchmarks only once make test has
# installed their libraries.
build: play-deps
	$(MAKE) --no-print-directory configure
	+cmake --build $(BUILD) $(BUILD_JOBS)

# Only the game and its two data files.
game: play-deps
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target kudlen kudlen_data

# kudlen-replay and the two data files, for a bug report (README).
replay: play-deps
	$(MAKE) --no-print-directory configure
	cmake --build $(BUILD) -j $(JOBS) --target kudlen-replay kudlen_data

# The game runs in play/, which keeps the save file across rebuilds and `make clean`.
play: game
	mkdir -p play
	cp $(BUILD)/EGAVGA.BGI $(BUILD)/LITT.CHR play/
	cd play && ../$(BUILD)/kudlen

# The game in a browser: build-web/ holds the whole site (page, program, manifest, service worker).
WEB_BUILD ?= build-web
EMSCRIPTEN_ENV := NODE_PATH=/usr/share/nodejs
# The site of the browser build $(1) in $(2).
define web_build
	$(EMSCRIPTEN_ENV) emcmake cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=MinSizeRel \
	  -DKUDLEN_DATA_DIR=$(abspath $(BUILD)) -DKUDLEN_SITE_DIR=$(abspath $(2)) \
	  -DKUDLEN_WERROR=$(WERROR) > /dev/null
	+$(EMSCRIPTEN_ENV) $(3) cmake --build $(1) $(BUILD_JOBS)
endef
web: web-deps build
	$(call web_build,$(BUILD)/web,$(WEB_BUILD))
# The same site built again in other folders, later by the clock, for make test to compare.
WEB_AGAIN ?= build-web-again
web-again: web-deps build
	rm -rf $(BUILD)/web-again $(WEB_AGAIN)
	$(call web_build,$(BUILD)/web-again,$(WEB_AGAIN),faketime -f +36h)

# Serves build-web/ on this machine alone and prints the address to open.
serve: web
	node tools/serve_web.mjs $(WEB_BUILD)

web-test-deps: deps
	cd tests/web && npm ci --no-audit --no-fund --loglevel=error

# All the builds at once (the package and the site twice, for the reproducible test), then the
# suites one after another; a sanitizer's report (written to
# $(SANITIZER_LOGS)) fails the run even where the program's exit code would not show it.
test: deps
	$(MAKE) --no-print-directory -j $(JOBS) BUILD_JOBS= WERROR=ON build web web-test-deps checked-builds \
	  package-build package-again web-again analysis readme-check
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	rm -rf $(SANITIZER_LOGS) && mkdir -p $(SANITIZER_LOGS)
	ASAN_OPTIONS=log_path=$(SANITIZER_LOGS)/asan UBSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/ubsan:print_stacktrace=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -E '_test$$'
	for script in tests/window_test.sh tests/window_faults_test.sh tests/services_contract_test.sh; do \
	  TSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/tsan:second_deadlock_stack=1 \
	    bash $$script $(TSAN_BUILD) $(CURDIR) || exit 1; \
	done
	TSAN_OPTIONS=log_path=$(SANITIZER_LOGS)/tsan:second_deadlock_stack=1 \
	  $(TSAN_BUILD)/kudlen-contract-terminal > $(TSAN_BUILD)/terminal-contract.txt || \
	  { cat $(TSAN_BUILD)/terminal-contract.txt; exit 1; }
	mkdir -p $(FUZZ_BUILD)/new-inputs
	$(CURDIR)/$(FUZZ_BUILD)/kudlen-fuzz -runs=$(FUZZ_RUNS) -seed=1 -print_final_stats=1 \
	  $(CURDIR)/$(FUZZ_BUILD)/new-inputs $(FUZZ_CORPUS) > $(FUZZ_BUILD)/fuzz.log 2>&1 || \
	  { tail -40 $(FUZZ_BUILD)/fuzz.log; exit 1; }
	@grep -E '^(Done|stat::number_of_executed_units)' $(FUZZ_BUILD)/fuzz.log
	@if [ -n "$$(ls -A $(SANITIZER_LOGS))" ]; then cat $(SANITIZER_LOGS)/*; echo "sanitizer reports above"; exit 1; fi
	@echo "sanitized runs: no report"

checked-builds: asan-build tsan-build fuzz-build

# The README's command blocks, run as written on a fresh copy of the tree (a reader's make, four
# compilers at a time beside the suite's builds).
readme-check: deps
	JOBS=4 bash tests/docs/readme_test.sh $(CURDIR)

# cppcheck and clang-tidy over src/, as a build of its own compiles it (only configured: the
# tools read its compile_commands.json); their findings left alone are in
# tools/analysis_suppressions.txt, each with its reason.
ANALYSIS_BUILD ?= build-analysis
analysis: deps
	cmake -S . -B $(ANALYSIS_BUILD) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DKUDLEN_TESTS=OFF > /dev/null
	JOBS=$(JOBS) bash tools/static_analysis.sh $(ANALYSIS_BUILD)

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
	cmake --build $(BUILD) -j $(JOBS) --target kudlen kudlen-terminal kudlen-replay kudlen_data kudlen_dist kudlen_changelog
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD)

# The Debian package, built for /usr in a build folder of its own: build-deb/kudlen_*.deb, the
# programs linked to the system's libraries (tools/make_deb.sh).
PACKAGE_BUILD ?= build-deb
# The same package built again in another folder, a day and a half later by the clock
# (faketime), for make test to compare with the first, byte for byte. Made from nothing each time:
# the files of the later clock would otherwise look newer than any change made since, and never
# be made again.
PACKAGE_AGAIN ?= build-deb-again
define package_build
	cmake -S . -B $(1) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr -DKUDLEN_TESTS=OFF \
	  -DKUDLEN_STATIC_CXX_RUNTIME=OFF -DKUDLEN_STATIC_REPLAY=OFF -DKUDLEN_WERROR=$(WERROR) $(DEBIAN_FLAGS) > /dev/null
	+$(2) cmake --build $(1) $(BUILD_JOBS)
	rm -f $(1)/kudlen_*.deb
	$(2) bash tools/make_deb.sh $(1) $(1) > /dev/null
endef
package: package-deps
	$(call package_build,$(PACKAGE_BUILD))
	lintian --fail-on error,warning $(PACKAGE_BUILD)/kudlen_*.deb
package-build: package-deps
	$(call package_build,$(PACKAGE_BUILD))
package-again: package-deps
	rm -rf $(PACKAGE_AGAIN)
	$(call package_build,$(PACKAGE_AGAIN),faketime -f +36h)

clean:
	rm -rf $(BUILD) $(ANALYSIS_BUILD) $(PACKAGE_BUILD) $(PACKAGE_AGAIN) $(WEB_BUILD) $(WEB_AGAIN) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
