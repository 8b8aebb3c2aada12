# Entry points: `make test` and `make play` set up, build and run everything from a fresh clone.
BUILD      ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
CLANG_BUILD ?= build-clang
JOBS       ?= $(shell nproc)
APPLET     ?= $(BUILD)/examples/picture.ovvm
ARGS       ?=
FUZZ       ?=
FUZZ_SECONDS ?= 60
SEEDS      ?= 100
FIRST      ?= 1000
N          ?= 10000
SEED       ?= 1

.PHONY: all setup configure build test asan-test tsan-test play bench picture-diff random-programs clang fuzz \
        fuzz-replay clean

all: build

setup:
	./scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 600 -j $(JOBS)

# Mesa's software rasteriser draws without threads here: LeakSanitizer's tracer can trip over them at exit.
# The runtime's __tls_get_addr hook guesses where a dynamic TLS block starts from its address and, when the
# guess is wrong, the tracer reads a bogus range and crashes; without the hook the blocks are still found
# through each thread's own TLS.
asan-test: setup
	[ -f $(ASAN_BUILD)/build.ninja ] || cmake -S . -B $(ASAN_BUILD) -G Ninja -DOV_SANITIZE=ON -DOV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && LP_NUM_THREADS=0 ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/support/lsan.supp:print_suppressions=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure --timeout 600 -j $(JOBS)

# The threaded tests under ThreadSanitizer: the event queues' stress test, the loaders, the message queue, the
# sound output and the plug-in with its host. Mesa's software rasteriser draws without threads here: its
# workers synchronise in ways the sanitizer cannot see in the uninstrumented driver.
tsan-test: setup
	[ -f $(TSAN_BUILD)/build.ninja ] || cmake -S . -B $(TSAN_BUILD) -G Ninja -DOV_TSAN=ON -DOV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target host_tests plugin_tests
	cd $(TSAN_BUILD) && LP_NUM_THREADS=0 TSAN_OPTIONS=halt_on_error=1 ctest -j $(JOBS) --timeout 600 --output-on-failure -R 'EventTest\.EveryPostedEventIsReadOnceInOrder|ResourceLoaderTest\.|CurlDownloaderTest\.|OVXMainTest\.TheMessageQueue|^Sound(Sinks|Extremes|OutputTest)\.|^(Plugin[A-Za-z]*|Orvhost[A-Za-z]*|PageParams|Splash)Test\.'

# Builds only what playing needs; without a display the frames go to a new folder, named on the console.
play: configure
	cmake --build $(BUILD) -j $(JOBS) --target orvplay examples
	@if [ -n "$$DISPLAY" ]; then $(BUILD)/bin/orvplay $(APPLET) $(ARGS); else \
	  frames=$$(mktemp -d); echo "No display: the frames are written to $$frames"; \
	  ORV_FRAME_DIR=$$frames $(BUILD)/bin/orvplay $(APPLET) -frames 1 $(ARGS); fi

bench: configure
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	python3 bench/compare/compare.py $(BUILD)
	$(BUILD)/bin/picture_bench
	$(BUILD)/bin/zbuffer_bench
	OV_EXTRA_PACKAGES=povray ./scripts/setup.sh
	$(BUILD)/bin/raytrace_scan_bench
	$(BUILD)/bin/raytrace_lit_bench
	$(BUILD)/bin/ogl_scene_bench

# The differential picture test on demand: SEEDS random scenes from seed FIRST, each drawn by t3d, OpenGL and the
# ray tracer and compared; disagreeing scenes are saved, shrunk, in $(BUILD)/picture-diff.
picture-diff: configure
	cmake --build $(BUILD) -j $(JOBS) --target picture_diff orvplay ovvm
	$(BUILD)/bin/picture_diff run --jobs $(JOBS) --out $(BUILD)/picture-diff $(FIRST) $(SEEDS)

# N random programs from seed SEED, each run with the direct evaluators and with the plain tree walk and compared.
random-programs: configure
	cmake --build $(BUILD) -j $(JOBS) --target random_program_tests
	OV_RANDOM_PROGRAMS=$(N) OV_RANDOM_FIRST_SEED=$(SEED) $(BUILD)/tests/random_program_tests --gtest_filter='*OnDemand'

# The clang build, with AddressSanitizer, UndefinedBehaviorSanitizer and libFuzzer; it also holds the fuzz targets.
$(CLANG_BUILD)/build.ninja:
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -G Ninja -DOV_BUILD_FUZZ=ON -DOV_SANITIZE=ON

clang: setup $(CLANG_BUILD)/build.ninja
	cmake --build $(CLANG_BUILD) -j $(JOBS)

fuzz: setup $(CLANG_BUILD)/build.ninja
	cmake --build $(CLANG_BUILD) -j $(JOBS) --target $(if $(FUZZ),$(FUZZ)_fuzz,fuzz_targets)
	fuzz/run.sh $(CLANG_BUILD) $(FUZZ_SECONDS) $(FUZZ)

fuzz-replay: setup $(CLANG_BUILD)/build.ninja
	cmake --build $(CLANG_BUILD) -j $(JOBS) --target $(if $(FUZZ),$(FUZZ)_fuzz,fuzz_targets)
	fuzz/run.sh $(CLANG_BUILD) replay $(FUZZ)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(CLANG_BUILD)
