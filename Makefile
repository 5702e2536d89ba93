# The two everyday commands: `make test` and `make run`. Both install what is missing first.
# `make package` builds the Debian package (parvex_VERSION_ARCH.deb in the build folder).
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all deps build test run demo package sanitize tsan windows windows-test windows-package \
	format format-check \
	clean FORCE

all: build

deps:
	@scripts/install-deps $(DEPS)

CONFIGURE = cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)
# The command line, quoted for the shell's single quotes.
CONFIGURE_QUOTED = '$(subst ','\'',$(CONFIGURE))'

# The build folder's configure command line. It is rewritten only when it changes, so build.ninja,
# which depends on it, is regenerated exactly when the flags or the build type change.
$(BUILD)/configure-command: FORCE
	@mkdir -p $(BUILD)
	@printf '%s\n' $(CONFIGURE_QUOTED) | cmp -s - $@ || printf '%s\n' $(CONFIGURE_QUOTED) > $@

FORCE:

# --fresh starts from an empty cache, so a flag left out is gone rather than kept from the last
# configure. Configuring need not rewrite build.ninja; the touch keeps it newer than the stamp.
$(BUILD)/build.ninja: $(BUILD)/configure-command | deps
	$(CONFIGURE) --fresh
	@touch $@

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

test: build
	cd $(BUILD) && ctest --output-on-failure -j2

run: build
	$(BUILD)/app/parvex

# The two small example trees (every kind of difference), compared by parvex-diff (exit status 1: differences).
demo: build
	@scripts/make-demo $(BUILD)/demo
	@$(BUILD)/cli/parvex-diff $(BUILD)/demo/primary $(BUILD)/demo/secondary || [ $$? -eq 1 ]

# The Debian package of the build folder's programs: $(BUILD)/parvex_VERSION_ARCH.deb.
package: build
	cd $(BUILD) && cpack -G DEB

# Address and undefined-behaviour sanitizers, in a build folder of their own.
sanitize:
	$(MAKE) test BUILD=build-sanitize BUILD_TYPE=Debug CMAKE_FLAGS="-DPARVEX_SANITIZE=ON $(CMAKE_FLAGS)"

# The thread sanitizer (the scan, its read-ahead, START and Copy run threads), in a build folder
# of its own.
tsan:
	$(MAKE) test BUILD=build-tsan BUILD_TYPE=Debug CMAKE_FLAGS="-DPARVEX_TSAN=ON $(CMAKE_FLAGS)"

# parvex.exe (the window on the native controls), parvex-diff.exe and their tests, cross-built
# for Windows with mingw-w64 in a build folder of their own; windows-test runs the tests under
# wine (its prefixes are made there).
WINDOWS_FLAGS = -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
windows:
	$(MAKE) build BUILD=build-windows DEPS=windows CMAKE_FLAGS="$(WINDOWS_FLAGS) $(CMAKE_FLAGS)"

windows-test: windows
	cd build-windows && ctest --output-on-failure -j2

# The MSI installer of the Windows programs: build-windows/parvex-VERSION-x64.msi.
windows-package: windows
	cmake --build build-windows --target parvex_msi

format:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

# Fails, naming the files, when a source is not as clang-format writes it.
format-check: deps
	git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) build-sanitize build-tsan build-windows
