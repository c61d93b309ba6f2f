# Two entry points: `make demo` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS  ?= $(shell nproc)
DEMO_INPUT ?= node_modules/@vladmandic/face-api/demo/sample5.jpg

.PHONY: setup configure build demo test test-sanitize test-tsan clean

setup:
	@scripts/setup.sh

configure: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

demo: build
	@scripts/demo.sh $(BUILD) $(DEMO_INPUT) out/demo

# The Windows x64 module, cross-built into build-windows/: out/windows/ gets the folder and the
# zip for users. windows-test runs its tests under wine, compared with the Linux build.
.PHONY: windows windows-test
windows: setup
	@JOBS=$(JOBS) scripts/windows.sh package

windows-test: build
	@BUILD=$(BUILD) JOBS=$(JOBS) scripts/windows.sh test

# docs/controls.md written again from the module's answers and plugin/controls.tsv.
.PHONY: controls-doc
controls-doc: build
	@$(BUILD)/controls-doc $(BUILD)/OrvSablorne.so > docs/controls.md

test: build
	@cd $(BUILD) && ctest --output-on-failure -j 2

# The suite again with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, in a build
# folder of its own (the fuzz targets already run under the sanitizers in the plain build).
SANITIZE_BUILD ?= build-asan
SANITIZE_OPTIONS = abort_on_error=1:halt_on_error=1:print_stacktrace=1
# Processes that load the module and render with it start the prebuilt ONNX Runtime, whose threads
# and allocations LeakSanitizer reports with stacks cut off in the uninstrumented C++ library, so no
# suppression can name them: those run with address and undefined-behaviour checks but no leak
# check. The others keep leak checks on, with the runtime's own allocations suppressed
# (tests/lsan.supp), since any process that sets up the face effect loads the runtime.
RUNS_THE_DETECTOR_RUNTIME = ModuleHost\.|ffgl_host_renders_the_module|ffgl_host_shows_the_stage_times|LogoInFrame\.|ffgl_host_tracks_faces|TrackingClip\.
LEAK_SUPPRESSIONS = LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp
test-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_SANITIZE=ON -DORV_BUILD_BENCH=OFF \
	  -DORV_FUZZ=OFF >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@cd $(SANITIZE_BUILD) && UBSAN_OPTIONS=$(SANITIZE_OPTIONS) ASAN_OPTIONS=detect_leaks=1:$(SANITIZE_OPTIONS) $(LEAK_SUPPRESSIONS) \
	  ctest --output-on-failure -j 2 -E '$(RUNS_THE_DETECTOR_RUNTIME)'
	@cd $(SANITIZE_BUILD) && UBSAN_OPTIONS=$(SANITIZE_OPTIONS) ASAN_OPTIONS=detect_leaks=0:$(SANITIZE_OPTIONS) \
	  ctest --output-on-failure -j 2 -R '$(RUNS_THE_DETECTOR_RUNTIME)'

# The thread tests (the detection worker, the detector gate, the tracker) under ThreadSanitizer,
# in a build folder of their own; only those test programs are built.
TSAN_BUILD ?= build-tsan
TSAN_TESTS = tests/face/detection_worker_test tests/face/face_tracker_test
test-tsan: setup
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_TSAN=ON -DORV_BUILD_BENCH=OFF -DORV_FUZZ=OFF >/dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(notdir $(TSAN_TESTS))
	@for t in $(TSAN_TESTS); do TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 $(TSAN_BUILD)/$$t || exit 1; done

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(TSAN_BUILD) out
