# Two entry points: `make run` and `make test`. Both install what is missing first.
BUILD      ?= build
BUILD_ASAN ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test deps build build-asan bench clean

deps:
	@bash tools/install-deps.sh

build: deps
	cmake -S . -B $(BUILD) $(CMAKE_ARGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	cmake -S . -B $(BUILD_ASAN) -DCMAKE_BUILD_TYPE=Debug -DTOLMI_SANITIZE=ON >/dev/null
	cmake --build $(BUILD_ASAN) -j $(JOBS)

# ARGS reaches the program as one argument, untouched by the shell (backslashes stay).
export ARGS
run: build
	./$(BUILD)/ui/tolmi $${ARGS:+"$$ARGS"}

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	@echo "=== the same tests under AddressSanitizer and UndefinedBehaviorSanitizer ==="
	cd $(BUILD_ASAN) && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
	cmake --build build-release -j $(JOBS)
	bash bench/run.sh build-release

clean:
	rm -rf $(BUILD) $(BUILD_ASAN) build-release
