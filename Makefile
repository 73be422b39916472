# Set-up commands of the README:
#   make run      installs what is missing, builds, and starts Korvisto (the main window)
#   make test     installs what is missing, builds, checks the formatting and runs every test,
#                 the Debian packages' too
#   make package  builds the Debian packages $(BUILD)/korvisto-cli_VERSION_ARCH.deb (the
#                 command-line program, without Qt) and $(BUILD)/korvisto_VERSION_ARCH.deb
#   make test-sanitize  builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer in
#                 $(SANITIZE_BUILD) and runs them (CI runs it after make test)
BUILD ?= build
SANITIZE_BUILD ?= build-asan
JOBS ?= $(shell nproc)
CMAKE_OPTIONS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVISTO_WERROR=ON
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
SANITIZE_ENV = ASAN_OPTIONS=detect_stack_use_after_return=1:strict_string_checks=1 \
  UBSAN_OPTIONS=print_stacktrace=1

.PHONY: deps configure build run test test-sanitize package format format-check core-check \
  bench clean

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

# The core links no Qt: none of its files may include a Qt header; and its folders keep their
# floors (scripts/check-layers).
core-check:
	@! grep -rnE '^\s*#\s*include\s*[<"]Q' src/core || { echo "src/core includes Qt"; exit 1; }
	scripts/check-layers

test: build format-check core-check
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	scripts/package-test $(BUILD)

# Only the test programs and what they run; a Debug build, so that reports name every line.
test-sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKORVISTO_WERROR=ON \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)"
	cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target core_tests cli_tests gui_tests
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

# The packages have their own build folder, configured for /usr: the window program looks for its
# help pages below the prefix it was built for. Only the two programs and the compressed manual
# pages are built there, with the flags of dpkg-buildflags and all its hardening (bind-now too),
# as a Debian build would.
DEB_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package: deps
	cmake -S . -B $(BUILD)/deb -G Ninja -DCMAKE_BUILD_TYPE=None -DKORVISTO_WERROR=ON \
	  -DCMAKE_CXX_FLAGS="$$($(DEB_FLAGS) CXXFLAGS) $$($(DEB_FLAGS) CPPFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(DEB_FLAGS) LDFLAGS)" -DCMAKE_STRIP=$(CURDIR)/scripts/deb-strip \
	  -DCMAKE_INSTALL_PREFIX=/usr -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	cmake --build $(BUILD)/deb -j $(JOBS) --target korvisto korvisto-cli korvisto_data korvisto_cli_completions
	rm -f $(BUILD)/korvisto_*.deb $(BUILD)/korvisto-cli_*.deb
	cpack -G DEB --config $(BUILD)/deb/CPackConfig.cmake -B $(BUILD)

bench: build
	bench/run-bench $(BUILD)/src/cli/korvisto-cli

clean:
	rm -rf $(BUILD)
