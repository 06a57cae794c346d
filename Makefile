# Thin wrappers over the CMake presets (CMakePresets.json). `make run` and
# `make test` are all a newcomer needs: on a fresh machine they first install
# the Debian packages (scripts/install-deps), and after that never again.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# CI sets VALQUIN_WERROR=ON: a warning in Valquin's own code fails the build.
VALQUIN_WERROR ?= OFF
CLANG_FORMAT ?= clang-format
CLANG_TIDY ?= clang-tidy-16
RUN_CLANG_TIDY ?= run-clang-tidy-16
CONFIGURE = cmake --preset $(1) -DVALQUIN_WERROR=$(VALQUIN_WERROR) >/dev/null
BUILD = $(call CONFIGURE,default) && cmake --build --preset default -j $(JOBS)
# Valquin's own sources: everything tracked, generated files live in build trees.
SOURCES = $(shell git ls-files '*.cpp' '*.hpp')
# Stamp left by a successful scripts/install-deps; redone when the script changes.
DEPS_STAMP = build/.deps-installed

.PHONY: all deps build run test demo bench fuzz fuzz-smoke check-sanitize install \
	format format-check lint clean unicode

all: build

deps:
	@scripts/install-deps && mkdir -p build && touch $(DEPS_STAMP)

$(DEPS_STAMP): scripts/install-deps
	@$(MAKE) --no-print-directory deps

build:
	@$(BUILD)

# Fetches the live quotations from the bank's service.
run: $(DEPS_STAMP)
	@$(BUILD) && build/valquin

test: $(DEPS_STAMP)
	@$(BUILD) && ctest --preset default -j $(JOBS)

# A real sheet without the bank: a local HTTPS server with a sample answer.
demo: build
	@scripts/demo build

bench:
	@$(call CONFIGURE,release) && cmake --build --preset release -j $(JOBS) && scripts/bench build-release

# AddressSanitizer + UndefinedBehaviorSanitizer over the whole suite, and
# ThreadSanitizer over the width library's tests and the cache under it.
check-sanitize:
	@$(call CONFIGURE,asan-ubsan) && cmake --build --preset asan-ubsan -j $(JOBS) && ctest --preset asan-ubsan -j $(JOBS)
	@$(call CONFIGURE,tsan) && cmake --build --preset tsan -j $(JOBS) && ctest --preset tsan -j $(JOBS)

fuzz:
	@$(call CONFIGURE,fuzz) && cmake --build --preset fuzz -j $(JOBS) && scripts/fuzz build-fuzz $(FUZZ_SECONDS)

fuzz-smoke:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5

install: build
	@cmake --install build $(if $(PREFIX),--prefix $(PREFIX))

# Rewrites the width library's committed Unicode tables (width/code_point_table.cpp,
# width/grapheme_table.cpp) from the data in ../shared/data/ucd-17.0.0.
unicode:
	@$(call CONFIGURE,default) && cmake --build --preset default --target valquin_unicode_tables

# Rewrites every source file in the .clang-format style.
format:
	@$(CLANG_FORMAT) -i $(SOURCES)

# Fails, naming the lines, when a source file is not in the .clang-format style.
format-check:
	@$(CLANG_FORMAT) --dry-run -Werror $(SOURCES)

# clang-tidy (.clang-tidy) over every translation unit of the lint preset's
# compile_commands.json; any finding fails.
lint:
	@$(call CONFIGURE,lint) && $(RUN_CLANG_TIDY) -quiet -clang-tidy-binary $(CLANG_TIDY) -p build-lint \
		-j $(JOBS) '^$(CURDIR)/(app|bench|cache|examples|fuzz|rates|renderer|sheet|table|testing|width)/'

clean:
	rm -rf build build-*
