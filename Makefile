# Thin wrappers over CMake. `make run` and `make test` are all a newcomer needs.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60
CONFIGURE = cmake -S . -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

.PHONY: all deps configure build run test demo bench fuzz fuzz-smoke check-sanitize install clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@$(CONFIGURE) -B $(BUILD) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Fetches the live quotations from the bank's service.
run: build
	@$(BUILD)/valquin

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# A real sheet without the bank: a local HTTPS server with a sample answer.
demo: build
	@scripts/demo $(BUILD)

bench: deps
	@$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@scripts/bench $(BUILD)

# AddressSanitizer + UndefinedBehaviorSanitizer over the whole suite, and
# ThreadSanitizer over the width library's tests and the cache under it.
TSAN_TESTS = $(patsubst %.cpp,width_%,$(notdir $(wildcard width/*_test.cpp))) \
	$(patsubst %.cpp,cache_%,$(notdir $(wildcard cache/*_test.cpp)))
# Optimised just enough to run the suite quickly, with line tables for the
# sanitizers' reports: full optimisation and debug information only cost
# build time here.
SANITIZE_FLAGS = -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" -DVALQUIN_BUILD_BENCH=OFF -DVALQUIN_BUILD_EXAMPLES=OFF
check-sanitize: deps
	@$(CONFIGURE) -B build-asan -DVALQUIN_SANITIZE=ON $(SANITIZE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)
	@$(CONFIGURE) -B build-tsan -DVALQUIN_TSAN=ON $(SANITIZE_FLAGS) >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target $(TSAN_TESTS)
	@ctest --test-dir build-tsan/width --output-on-failure -j $(JOBS)
	@ctest --test-dir build-tsan/cache --output-on-failure -j $(JOBS)

FUZZ_CONFIGURE = cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	-DCMAKE_CXX_COMPILER=clang++-16 -DCMAKE_C_COMPILER=clang-16 -DVALQUIN_BUILD_FUZZ=ON \
	-DVALQUIN_BUILD_TESTS=OFF -DVALQUIN_BUILD_BENCH=OFF -DVALQUIN_BUILD_EXAMPLES=OFF

# The usual flags for fuzzing: light optimisation and line tables only.
fuzz: deps
	@$(FUZZ_CONFIGURE) -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target valquin_fuzz
	@scripts/fuzz build-fuzz $(FUZZ_SECONDS)

fuzz-smoke:
	@$(MAKE) --no-print-directory fuzz FUZZ_SECONDS=5

install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) build-*
