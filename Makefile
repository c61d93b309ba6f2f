# Two entry points: `make demo` and `make test`. Both install what is missing first.
BUILD ?= build
JOBS  ?= $(shell nproc)
DEMO_INPUT ?= node_modules/@vladmandic/face-api/demo/sample5.jpg

.PHONY: setup configure build demo test clean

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

test: build
	@cd $(BUILD) && ctest --output-on-failure -j 2

clean:
	rm -rf $(BUILD) out
