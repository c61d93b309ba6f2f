# Two entry points: `make demo` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS  ?= $(shell nproc)
DEMO_INPUT ?= /usr/share/doc/facedetect/examples/grace_hopper_512x512.jpg

.PHONY: setup configure build demo test test-sanitize clean

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@rm -rf out/demo && mkdir -p out/demo
	$(BUILD)/ffgl-host $(BUILD)/OrvSablorne.so --input $(DEMO_INPUT) --size 1280x720 --frames 30 --bpm 124 --out out/demo
	@echo "demo: frames written to out/demo/"

test: build
	@cd $(BUILD) && ctest --output-on-failure -j 2

# The suite again with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, in a build
# folder of its own (the fuzz targets already run under the sanitizers in the plain build).
SANITIZE_BUILD ?= build-asan
SANITIZE_OPTIONS = abort_on_error=1:halt_on_error=1:print_stacktrace=1
test-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF \
	  -DORV_FUZZ=OFF >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && UBSAN_OPTIONS=$(SANITIZE_OPTIONS) ASAN_OPTIONS=detect_leaks=1:$(SANITIZE_OPTIONS) \
	  ctest --output-on-failure -j 2

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) out
