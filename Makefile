# Thin wrappers over the CMake presets (CMakePresets.json). `make run` and
# `make test` are all a newcomer needs: on a fresh machine each first installs
# the Debian packages it needs (scripts/install-deps), and after that never
# again. `make run` and `make demo` build only the program they run, and
# `make test` everything, quietly (scripts/build: the build's output is shown
# only when it fails).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# CI sets VALQUIN_WERROR=ON: a warning in Valquin's own code fails the build.
VALQUIN_WERROR ?= OFF
CLANG_FORMAT ?= clang-format
CLANG_TIDY ?= clang-tidy-16
RUN_CLANG_TIDY ?= run-clang-tidy-16
CONFIGURE = cmake --preset $(1) -DVALQUIN_WERROR=$(VALQUIN_WERROR) >/dev/null
BUILD = $(call CONFIGURE,default) && cmake --build --preset default -j $(JOBS)
# Quiet build of targets of the default tree, configuring it only when needed.
BUILD_TARGETS = JOBS=$(JOBS) VALQUIN_WERROR=$(VALQUIN_WERROR) scripts/build
# Valquin's own sources: everything tracked, generated files live in build trees.
SOURCES = $(shell git ls-files '*.cpp' '*.hpp')
# build/.deps-<set>: left by a successful `scripts/install-deps --for <set>`;
# redone when the script changes.
DEPS = build/.deps-$(1)

.PHONY: all deps build run test demo bench fuzz fuzz-smoke check-sanitize install \
	package package-check docs unicode format format-check lint clean

all: build

deps:
	@scripts/install-deps --for all

build/.deps-%: scripts/install-deps
	@scripts/install-deps --for $* && mkdir -p build && touch $@

build: $(call DEPS,test)
	@$(BUILD)

# Fetches the live quotations from the bank's service.
run: $(call DEPS,build)
	@$(BUILD_TARGETS) valquin && build/valquin

# Quiet build of the whole tree, then ctest's results (scripts/test).
test: $(call DEPS,test)
	@JOBS=$(JOBS) VALQUIN_WERROR=$(VALQUIN_WERROR) scripts/test

# A real sheet without the bank: a local HTTPS server with a sample answer.
demo: $(call DEPS,build)
	@$(BUILD_TARGETS) valquin-testbed && scripts/demo build

bench: $(call DEPS,bench)
	@$(call CONFIGURE,release) && cmake --build --preset release -j $(JOBS) && scripts/bench build-release

# AddressSanitizer + UndefinedBehaviorSanitizer over the whole suite, and
# ThreadSanitizer over the width library's tests and the cache under it.
check-sanitize: $(call DEPS,test)
	@$(call CONFIGURE,asan-ubsan) && cmake --build --preset asan-ubsan -j $(JOBS) && ctest --preset asan-ubsan -j $(JOBS)
	@$(call CONFIGURE,tsan) && cmake --build --preset tsan -j $(JOBS) && ctest --preset tsan -j $(JOBS)

fuzz: $(call DEPS,fuzz)
	@$(call CONFIGURE,fuzz) && cmake --build --preset fuzz -j $(JOBS) && scripts/fuzz build-fuzz $(FUZZ_SECONDS)

fuzz-smoke:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5

# The tool, its manual page, the libraries, their headers (include/valquin/),
# CMake package and pkg-config files; nothing else is built for it.
install: $(call DEPS,build)
	@$(BUILD_TARGETS) valquin_dist && cmake --install build $(if $(PREFIX),--prefix $(PREFIX))

# build/packages/valquin_<version>_<arch>.deb and libvalquin-dev_<version>_<arch>.deb.
package: $(call DEPS,package)
	@$(BUILD_TARGETS) valquin_dist && cd build && cpack -G DEB

# lintian, then the unpacked packages at work: valquin -author, and the
# README's programs built against libvalquin-dev with the README's CMake and
# pkg-config recipes.
package-check: package
	@scripts/check-packages build

# The API reference of the installed headers: build/docs/api/html/index.html.
docs: $(call DEPS,docs)
	@$(BUILD_TARGETS) docs && echo "API reference: build/docs/api/html/index.html"

# Rewrites the width library's committed Unicode tables (width/code_point_table.cpp,
# width/grapheme_table.cpp) from the data in ../shared/data/ucd-17.0.0.
unicode: $(call DEPS,build)
	@$(BUILD_TARGETS) valquin_unicode_tables

# Rewrites every source file in the .clang-format style.
format: $(call DEPS,format)
	@$(CLANG_FORMAT) -i $(SOURCES)

# Fails, naming the lines, when a source file is not in the .clang-format style.
format-check: $(call DEPS,format)
	@$(CLANG_FORMAT) --dry-run -Werror $(SOURCES)

# clang-tidy (.clang-tidy) over every translation unit of the lint preset's
# compile_commands.json; any finding fails.
lint: $(call DEPS,lint)
	@$(call CONFIGURE,lint) && $(RUN_CLANG_TIDY) -quiet -clang-tidy-binary $(CLANG_TIDY) -p build-lint \
		-j $(JOBS) '^$(CURDIR)/(app|bench|cache|examples|fuzz|rates|renderer|sheet|table|testing|width)/'

clean:
	rm -rf build build-*
