# The two everyday commands: `make test` and `make run`. Both install what is missing first.
# `make package` builds the Debian package (parvex_VERSION_ARCH.deb in the build folder).
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all deps build test run demo package sanitize format format-check clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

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

format:
	git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

# Fails, naming the files, when a source is not as clang-format writes it.
format-check: deps
	git ls-files '*.cpp' '*.h' | xargs -r clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) build-sanitize
