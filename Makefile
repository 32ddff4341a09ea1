# KVELT: `make run` builds and starts the program, `make test` builds and
# runs every test (AddressSanitizer + UndefinedBehaviorSanitizer).
PREFIX      ?= /usr/local
RUN_DIR     ?= build/release
TEST_DIR    ?= build/test
BENCH_DIR   ?= build/bench
FUZZ_DIR    ?= build/fuzz
# Seconds each fuzz target runs (CI: 10).
FUZZ_SECONDS ?= 60
JOBS        ?= $(shell nproc)
CMAKE       ?= cmake
GEN         := -G Ninja
# Compiler cache shared by every clone and work tree of the project: paths
# are taken relative to the tree, so the same sources hit the same entries.
export CCACHE_BASEDIR   ?= $(CURDIR)
export CCACHE_NOHASHDIR ?= true

.PHONY: all deps run test bench fuzz build-fuzz install build-release build-test clean

all: build-release

deps:
	@scripts/install-deps.sh

$(RUN_DIR)/build.ninja: | deps
	$(CMAKE) -S . -B $(RUN_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Release -DKVELT_TESTS=OFF

build-release: deps $(RUN_DIR)/build.ninja
	$(CMAKE) --build $(RUN_DIR) -j $(JOBS)

run: build-release
	@scripts/run.sh $(RUN_DIR)/src/kvelt $(ARGS)

$(TEST_DIR)/build.ninja: | deps
	$(CMAKE) -S . -B $(TEST_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DKVELT_SANITIZE=ON \
	  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"

build-test: deps $(TEST_DIR)/build.ninja
	$(CMAKE) --build $(TEST_DIR) -j $(JOBS)

test: build-test
	cd $(TEST_DIR) && ctest --output-on-failure -j $(JOBS)

$(BENCH_DIR)/build.ninja: | deps
	$(CMAKE) -S . -B $(BENCH_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Release -DKVELT_TESTS=OFF -DKVELT_BENCH=ON

bench: deps $(BENCH_DIR)/build.ninja
	$(CMAKE) --build $(BENCH_DIR) -j $(JOBS)
	scripts/bench.sh $(BENCH_DIR)

# Every fuzz/fuzz_*.cpp target, built with clang, seeded from the demo
# database and small fixtures, run for FUZZ_SECONDS each.
$(FUZZ_DIR)/build.ninja: | deps
	$(CMAKE) -S . -B $(FUZZ_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Debug -DKVELT_FUZZ=ON -DKVELT_TESTS=OFF \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"

build-fuzz: deps $(FUZZ_DIR)/build.ninja
	$(CMAKE) --build $(FUZZ_DIR) -j $(JOBS) --target fuzz_all

fuzz: build-fuzz
	scripts/fuzz.sh $(FUZZ_DIR) $(FUZZ_SECONDS)

install: deps
	$(CMAKE) -S . -B $(RUN_DIR) $(GEN) -DCMAKE_BUILD_TYPE=Release -DKVELT_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	$(CMAKE) --build $(RUN_DIR) -j $(JOBS)
	$(CMAKE) --install $(RUN_DIR)
	@if command -v update-mime-database >/dev/null; then update-mime-database $(PREFIX)/share/mime; fi
	@if command -v update-desktop-database >/dev/null; then update-desktop-database $(PREFIX)/share/applications; fi

clean:
	rm -rf build
