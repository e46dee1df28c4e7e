# Thin wrapper over CMake: make (release build), make demo, make docs-animation, make test, make bench,
# make fuzz.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build
SANITIZE_DIR := build-sanitize
TSAN_DIR := build-tsan

.PHONY: all release sanitize tsan demo docs-animation test bench fuzz clean format format-check declarations-check

all: release

release:
	cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_DIR) -j $(JOBS)

sanitize:
	cmake -S . -B $(SANITIZE_DIR) -DCMAKE_BUILD_TYPE=Debug -DZORVEX_SANITIZE=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)

# ThreadSanitizer: the end-to-end tests render on several threads in this build.
tsan:
	cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DZORVEX_TSAN=ON
	cmake --build $(TSAN_DIR) -j $(JOBS)

demo: release
	cd scenes && ../$(RELEASE_DIR)/zorvex +Idemo.zorv +Odemo.tga +W320 +H240 +A0.2 -V
	cd scenes && ../$(RELEASE_DIR)/zorvex +Idemo.zorv +Odemo.png +FP +W320 +H240 +A0.2 -V
	@echo "Wrote scenes/demo.tga and scenes/demo.png"

# The animated GIF of docs/animation.md: scenes/bounce.zorv as 24 frames through zorvex-farm
# and ffmpeg (frames and work directory in build/docs-animation); not part of make test.
docs-animation: release
	mkdir -p $(RELEASE_DIR)/docs-animation
	cd $(RELEASE_DIR)/docs-animation && ../zorvex-farm --frames 0:23 --clock 0:1 --fps 12 \
		--video $(CURDIR)/docs/images/bounce.gif -- +I$(CURDIR)/scenes/bounce.zorv +W160 +H120 +A0.2 +Obounce.png
	@echo "Wrote docs/images/bounce.gif"

test: format-check declarations-check release sanitize tsan
	cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS)

bench: release
	bash bench/run.sh

# libFuzzer harnesses (clang, in build-fuzz), FUZZ_SECONDS each; not part of make test.
FUZZ_SECONDS ?= 60
fuzz:
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash tests/fuzz/run_fuzzers.sh

# Every C++ file under src/ and tests/, in the committed .clang-format style.
FORMAT_FILES = $(shell git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 2>/dev/null)

format:
	clang-format -i $(FORMAT_FILES)

format-check:
	@clang-format --dry-run --Werror $(FORMAT_FILES)

# Every function a header under src/ declares is defined in the header or its source.
declarations-check:
	@python3 tests/check_declarations.py

clean:
	rm -rf $(RELEASE_DIR) $(SANITIZE_DIR) $(TSAN_DIR) build-fuzz
