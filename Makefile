# The two commands of the README, plus the sanitizer run CI makes.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
FUZZ_SECONDS ?= 60


.PHONY: deps build play test sanitize bench fuzz soak clean web web-build test-web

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

# Each fuzz harness for FUZZ_SECONDS, in a clang build of its own; new inputs stay in
# $(BUILD)/fuzz/corpus, crashes in $(BUILD)/fuzz/crashes.
fuzz: deps
	@cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DRAGDASH_FUZZ=ON -DRAGDASH_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzzers
	@bash scripts/fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

# The long kill-mid-save run: 1,000 kills with a larger record (make test runs 200).
soak: build
	@bash tests/app/kill_mid_save.sh $(BUILD)/release/app/ragdash $(CURDIR) 1000 15000

# The browser build in build/web/, served on HOST (127.0.0.1; HOST=0.0.0.0 for a phone on the
# same network). Its libraries are built once into build/web-libs (RAGDASH_WEB_LIBS elsewhere).
web: web-build
	@HOST=$(or $(HOST),127.0.0.1) bash scripts/web/serve.sh

web-build: deps
	@JOBS=$(JOBS) bash scripts/web/build.sh

test-web: web-build
	@bash scripts/web/test.sh

clean:
	rm -rf $(BUILD)
