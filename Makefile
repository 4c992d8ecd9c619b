# Two entry points: `make run` and `make test`. Both install what is missing first.
# `make package` builds the Debian packages: the program, and the optional apt hook.
BUILD         ?= build
BUILD_ASAN    ?= build-asan
BUILD_CLANG   ?= build-clang
BUILD_PACKAGE ?= build-package
JOBS          ?= $(shell nproc)
CMAKE_ARGS    ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test deps configure build build-asan build-clang package bench clean

deps:
	@bash tools/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null

build: configure
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DTOLMI_SANITIZE=ON >/dev/null
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# The program alone built with Clang, so that its warnings fail the build too; the tests run
# in the two GCC builds only.
build-clang: deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_CLANG) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DTOLMI_BUILD_TESTS=OFF -DTOLMI_BUILD_BENCHMARKS=OFF >/dev/null
	cmake --build $(BUILD_CLANG) -j $(JOBS)

# ARGS reaches the program as one argument, untouched by the shell (backslashes stay).
export ARGS
# Builds the program alone: no test or benchmark has to be built to start it.
run: configure
	cmake --build $(BUILD) -j $(JOBS) --target tolmi
	./$(BUILD)/ui/tolmi $${ARGS:+"$$ARGS"}

# Everything is built before the first test runs, so ctest's summary is the last word.
test: build build-asan build-clang
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "=== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer ==="
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)

# A Release tree without tests and benchmarks; the two .deb land in $(BUILD_PACKAGE)/.
package: deps
	cmake -S . -B $(BUILD_PACKAGE) -DCMAKE_BUILD_TYPE=Release -DTOLMI_BUILD_TESTS=OFF \
	      -DTOLMI_BUILD_BENCHMARKS=OFF >/dev/null
	cmake --build $(BUILD_PACKAGE) -j $(JOBS)
	cd $(BUILD_PACKAGE) && cpack -G DEB

bench: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-release -j $(JOBS)
	bash bench/run.sh build-release

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) $(BUILD_CLANG) $(BUILD_PACKAGE) build-release build-install
