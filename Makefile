# Entry points: `make test` and `make play` set up, build and run everything from a fresh clone.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
APPLET     ?= $(BUILD)/examples/hello.ovvm
ARGS       ?=

.PHONY: all setup configure build test asan-test play bench fuzz clean

all: build

setup:
	./scripts/setup.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja

configure: setup $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

asan-test: setup
	[ -f $(ASAN_BUILD)/build.ninja ] || cmake -S . -B $(ASAN_BUILD) -G Ninja -DOV_SANITIZE=ON -DOV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j $(JOBS)

play: build
	$(BUILD)/bin/orvplay $(APPLET) $(ARGS)

bench: configure
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	python3 bench/compare/compare.py $(BUILD)

fuzz: setup
	[ -f $(FUZZ_BUILD)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DOV_BUILD_FUZZ=ON -DOV_SANITIZE=ON -DOV_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
