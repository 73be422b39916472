# Set-up commands of the README:
#   make run    installs what is missing, builds, and starts Korvisto (the main window)
#   make test   installs what is missing, builds, checks the formatting and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test format format-check bench clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVISTO_WERROR=ON

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/gui/korvisto

format-check:
	scripts/check-format

format:
	scripts/check-format --fix

test: build format-check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	bench/run-bench $(BUILD)/src/cli/korvisto-cli

clean:
	rm -rf $(BUILD)
