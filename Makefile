# Set-up commands of the README:
#   make run      installs what is missing, builds, and starts Korvisto (the main window)
#   make test     installs what is missing, builds, checks the formatting and runs every test,
#                 the Debian package's too
#   make package  builds the Debian package $(BUILD)/korvisto_VERSION_ARCH.deb
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_OPTIONS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVISTO_WERROR=ON

.PHONY: deps configure build run test package format format-check bench clean

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD) $(CMAKE_OPTIONS)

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
	scripts/package-test $(BUILD)

# The package has its own build folder, configured for /usr: the window program looks for its
# help pages below the prefix it was built for. Only the two programs are built there.
package: deps
	cmake -S . -B $(BUILD)/deb $(CMAKE_OPTIONS) -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	cmake --build $(BUILD)/deb -j $(JOBS) --target korvisto korvisto-cli
	rm -f $(BUILD)/korvisto_*.deb
	cpack -G DEB --config $(BUILD)/deb/CPackConfig.cmake -B $(BUILD)

bench: build
	bench/run-bench $(BUILD)/src/cli/korvisto-cli

clean:
	rm -rf $(BUILD)
