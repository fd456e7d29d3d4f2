# Front door: set-up, build, run, test, bench, serve, install. See README.md.
SHELL := /bin/bash
.DEFAULT_GOAL := build

BUILD   ?= build
CMAKE   := $(BUILD)/cmake
PREFIX  ?= /usr/local
DESTDIR ?=
JOBS    ?= $(shell nproc)

# What the program needs at run time beyond its libraries: the spell checker's dictionaries.
RUN_PACKAGES := hunspell-en-us
BUILD_PACKAGES := cmake ninja-build g++ pkg-config libwebkitgtk-6.0-dev libgtk-4-dev libepoxy-dev \
  libglib2.0-dev-bin libbrotli-dev nlohmann-json3-dev libcpp-httplib-dev googletest libgtest-dev \
  libx11-dev libcairo2-dev $(RUN_PACKAGES)
TEST_PACKAGES := chromium xvfb xauth xdotool x11-utils imagemagick dbus clang-format clang \
  libclang-rt-14-dev

# SANITIZE=1: the same build with ASan and UBSan in a folder of its own (make test-host SANITIZE=1).
ifeq ($(SANITIZE),1)
CMAKE := $(BUILD)/cmake-sanitize
CMAKE_OPTIONS := -DLARKPAGE_SANITIZE=ON -DLARKPAGE_OUT=$(abspath $(BUILD))/cmake-sanitize/out
endif
FUZZ_SECONDS ?= 600

SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
UI_SOURCES := $(shell find ui -type f -not -name '*.test.ts' 2>/dev/null) vite.config.ts svelte.config.js tsconfig.json
# What the formatters keep in shape: our C++ and our TypeScript, Svelte and JavaScript, never the
# build folder (generated sources) or installed packages.
CXX_SOURCES = $(shell find src tests bench -name '*.cpp' -o -name '*.h')
PRETTIER_GLOBS := 'ui/**/*.{ts,js,svelte}' 'tests/**/*.{ts,js,mjs}' 'bench/**/*.{ts,js}' 'tools/**/*.mjs' '*.{ts,js}'

.PHONY: build run test lint format test-host test-fuzz test-unit test-e2e test-window fuzz bench serve install deps clean

# ---- set-up ----------------------------------------------------------------------------------

# Installs only what is missing, once per change of the package list.
$(BUILD)/.deps-%: Makefile
	@mkdir -p $(BUILD)
	@pkgs="$(if $(filter build,$*),$(BUILD_PACKAGES),$(TEST_PACKAGES))"; \
	missing=$$(dpkg-query -W -f='$${Status} $${Package}\n' $$pkgs 2>/dev/null | awk '$$3 != "installed" {print $$4}'); \
	for p in $$pkgs; do dpkg-query -W $$p >/dev/null 2>&1 || missing="$$missing $$p"; done; \
	if [ $* = build ] && ! command -v npm >/dev/null; then missing="$$missing nodejs npm"; fi; \
	if [ -n "$$(echo $$missing)" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq --no-install-recommends $$missing; \
	fi
	@touch $@

node_modules/.package-lock.json: package-lock.json
	npm ci --no-audit --no-fund
	@touch $@

deps: $(BUILD)/.deps-build $(BUILD)/.deps-test node_modules/.package-lock.json

# ---- build -----------------------------------------------------------------------------------

$(BUILD)/ui/index.html: $(UI_SOURCES) node_modules/.package-lock.json
	npx vite build --logLevel warn --outDir $(abspath $(BUILD))/ui

# The packer rewrites its outputs (assets.stamp among them, which CMake follows) only when the
# packed bytes change; this file marks that it ran, so an unchanged interface is packed once.
$(CMAKE)/gen/packed: $(BUILD)/ui/index.html ui/host/bridge.js tools/pack-assets.mjs
	node tools/pack-assets.mjs $(BUILD)/ui ui/host/bridge.js $(CMAKE)/gen
	@touch $@

$(CMAKE)/build.ninja: CMakeLists.txt | $(BUILD)/.deps-build $(CMAKE)/gen/packed
	cmake -S . -B $(CMAKE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARKPAGE_OUT=$(abspath $(BUILD)) $(CMAKE_OPTIONS)

build: $(BUILD)/.deps-build node_modules/.package-lock.json $(CMAKE)/build.ninja $(CMAKE)/gen/packed
	cmake --build $(CMAKE) -j $(JOBS)

run: build
	$(BUILD)/larkpage

# ---- tests -----------------------------------------------------------------------------------

test: $(BUILD)/.deps-test build
	$(MAKE) --no-print-directory lint test-host test-fuzz test-unit test-e2e test-window

# Checks the formatting of both kinds of source (each reports all it finds); `make format` rewrites it.
lint: $(BUILD)/.deps-test node_modules/.package-lock.json
	@ok=1; \
	clang-format --dry-run -Werror $(CXX_SOURCES) || ok=; \
	npx prettier --check --log-level warn $(PRETTIER_GLOBS) || ok=; \
	[ -n "$$ok" ] || { echo "lint: formatting differs; 'make format' rewrites it"; exit 1; }

format: $(BUILD)/.deps-test node_modules/.package-lock.json
	clang-format -i $(CXX_SOURCES)
	npx prettier --write --log-level warn $(PRETTIER_GLOBS)

test-host: build
	ctest --test-dir $(CMAKE) --output-on-failure -j $(JOBS)

test-unit: node_modules/.package-lock.json
	npx tsc --noEmit -p .
	npx svelte-check --tsconfig ./tsconfig.json --fail-on-warnings --output human
	npx vitest run

# Test-only pages that the test host serves under /__pages/.
$(BUILD)/test-pages/index.html: $(UI_SOURCES) $(shell find tests/e2e/pages -type f) node_modules/.package-lock.json
	npx vite build --config tests/e2e/pages/vite.config.ts --logLevel warn --outDir $(abspath $(BUILD))/test-pages

test-e2e: build $(BUILD)/test-pages/index.html
	LARKPAGE_BUILD=$(abspath $(BUILD)) npx vitest run --config tests/e2e/vitest.config.ts

# libFuzzer targets over the core: FUZZ_SECONDS each (all at once); make test runs a short round.
fuzz: $(BUILD)/.deps-test build
	bash tests/fuzz/run.sh $(FUZZ_SECONDS) $(BUILD)
test-fuzz: $(BUILD)/.deps-test build
	bash tests/fuzz/run.sh 5 $(BUILD)

test-window: build
	bash tests/window/run.sh

bench: $(BUILD)/.deps-test build $(BUILD)/test-pages/index.html
	bash bench/run.sh

serve: build
	$(BUILD)/larkpage-testhost $(ARGS)

# ---- install ---------------------------------------------------------------------------------

install: build
	install -Dm755 $(BUILD)/larkpage $(DESTDIR)$(PREFIX)/bin/larkpage
	install -Dm644 data/com.cobaltreedhq.writer.desktop $(DESTDIR)$(PREFIX)/share/applications/com.cobaltreedhq.writer.desktop
	for s in 16 24 32 48 64 256; do \
	  install -Dm644 data/icons/hicolor/$${s}x$${s}/apps/com.cobaltreedhq.writer.png \
	    $(DESTDIR)$(PREFIX)/share/icons/hicolor/$${s}x$${s}/apps/com.cobaltreedhq.writer.png; \
	done
	install -Dm644 ui/style/app-icon.svg $(DESTDIR)$(PREFIX)/share/icons/hicolor/scalable/apps/com.cobaltreedhq.writer.svg

clean:
	rm -rf $(BUILD)
