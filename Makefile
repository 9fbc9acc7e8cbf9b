# Set-up and build in one command each; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build run test bench build-cost clean

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/pictora-viewer

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DPICTORA_BENCH=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD)-bench -j $(JOBS) --target pictora-bench
	./$(BUILD)-bench/bench/pictora-bench

# CPU-seconds and wall time of a clean build without ccache (folder build-cost/).
build-cost: deps
	CMAKE_FLAGS="$(CMAKE_FLAGS)" bash scripts/build-cost.sh $(JOBS)

clean:
	rm -rf $(BUILD) $(BUILD)-bench build-cost
