# Kudlen: `make play` builds and plays, `make test` builds and runs every test.
# Both install the Debian packages they need first (through sudo when not root).

BUILD    ?= build
JOBS     ?= $(shell nproc 2>/dev/null || echo 2)
PACKAGES := cmake g++ make pkg-config libsdl2-dev libx11-dev libpng-dev libgtest-dev libbenchmark-dev \
            xvfb xauth xdotool x11-apps imagemagick sox
SUDO     := $(shell [ "$$(id -u)" = 0 ] || echo sudo)

.PHONY: all deps build play test bench clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "Installing:$$missing"; \
	  $(SUDO) apt-get update -qq && \
	  DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# The game runs in play/, which keeps the save file across rebuilds and `make clean`.
play: build
	mkdir -p play
	cp $(BUILD)/EGAVGA.BGI $(BUILD)/LITT.CHR play/
	cd play && ../$(BUILD)/kudlen

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target kudlen-bench
	$(BUILD)/kudlen-bench

clean:
	rm -rf $(BUILD)
