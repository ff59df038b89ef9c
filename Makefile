# The two commands of the README, plus the sanitizer run CI makes.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps build play test sanitize bench soak clean

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRAGDASH_WERROR=$${CI:+ON} $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)/release -j $(JOBS)

play: build
	@bash scripts/play.sh $(BUILD)/release/app/ragdash

test: build
	@ctest --test-dir $(BUILD)/release --output-on-failure -j $(JOBS)

sanitize: deps
	@cmake -S . -B $(BUILD)/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DRAGDASH_SANITIZE=ON -DRAGDASH_BENCH=OFF -DRAGDASH_WERROR=$${CI:+ON} $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)/sanitize -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir $(BUILD)/sanitize --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/release/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

# The long kill-mid-save run: 1,000 kills with a larger record (make test runs 200).
soak: build
	@bash tests/app/kill_mid_save.sh $(BUILD)/release/app/ragdash $(CURDIR) 1000 15000

clean:
	rm -rf $(BUILD)
