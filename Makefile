# Thin wrapper over CMake: make (release build), make demo, make gallery, make docs-animation,
# make test, make bench, make fuzz, make install, make uninstall.
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE_DIR := build
SANITIZE_DIR := build-sanitize
TSAN_DIR := build-tsan
# Where make install puts zorvex (bin, lib/zorvex, share/man, share/doc/zorvex, share/zorvex); DESTDIR
# (for packaging) is put in front of every path.
PREFIX ?= /usr/local

.PHONY: all release sanitize tsan demo gallery docs-animation test slurm-notice bench fuzz install uninstall clean format format-check declarations-check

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

# The gallery of docs/gallery.md: each scene of scenes/gallery rendered into
# docs/images/gallery (small PNGs, committed).
gallery: release
	bash scenes/gallery/render.sh $(RELEASE_DIR)/zorvex docs/images/gallery

install: release
	cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

# Removes the files the last make install of this build wrote (its install manifest, which
# names them without DESTDIR: give the same DESTDIR), then the directories that only
# zorvex uses when they are left empty.
uninstall:
	@test -f $(RELEASE_DIR)/install_manifest.txt || { echo "$(RELEASE_DIR)/install_manifest.txt is missing: nothing to uninstall"; exit 1; }
	sed 's|^|$(DESTDIR)|' $(RELEASE_DIR)/install_manifest.txt | xargs -d '\n' rm -f
	for dir in "$(DESTDIR)$(PREFIX)/share/doc/zorvex" "$(DESTDIR)$(PREFIX)/share/zorvex" "$(DESTDIR)$(PREFIX)/lib/zorvex"; do \
	  [ ! -d "$$dir" ] || find "$$dir" -depth -type d -empty -delete; done
	rm -f $(RELEASE_DIR)/install_manifest.txt

test: slurm-notice format-check declarations-check release sanitize tsan
	cd $(RELEASE_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(SANITIZE_DIR) && ctest --output-on-failure -j $(JOBS)
	cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j $(JOBS)

# The one line make test starts with: what the farm test may install, and how to skip it.
slurm-notice:
	@if [ -n "$$ZORVEX_SKIP_SLURM" ]; then echo "make test: ZORVEX_SKIP_SLURM is set, the Slurm farm test is skipped"; \
	elif [ "$$(id -u)" -eq 0 ]; then echo "make test: running as root, the Slurm farm test installs slurmctld, slurmd, slurm-client and munge with apt-get when they are missing (ZORVEX_SKIP_SLURM=1 skips it)"; fi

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
