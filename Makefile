# Two entry points: `make demo` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS  ?= $(shell nproc)
DEMO_INPUT ?= /usr/share/doc/facedetect/examples/grace_hopper_512x512.jpg

.PHONY: setup configure build demo test clean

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

# The Windows x64 module, cross-built into build-windows/: out/windows/ gets the folder and the
# zip for users. windows-test runs its tests under wine, compared with the Linux build.
.PHONY: windows windows-test
windows: setup
	@JOBS=$(JOBS) scripts/windows.sh package

windows-test: build
	@BUILD=$(BUILD) JOBS=$(JOBS) scripts/windows.sh test

test: build
	@cd $(BUILD) && ctest --output-on-failure -j 2

clean:
	rm -rf $(BUILD) out
