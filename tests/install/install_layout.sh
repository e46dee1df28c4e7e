#!/usr/bin/env bash
# make install as a packager runs it: the build's install rules into a scratch DESTDIR
# under the prefix /usr/local. Checks that every file lands where the man pages and the
# README say, that the install manifest lists exactly the files installed, and that the
# installed zorvex and zorvex-farm render the installed demo scene, and that zorvex finds its
# preview module there (and names the one it lacks when copied alone).
#
#   tests/install/install_layout.sh <build directory>
set -uo pipefail
source "$(dirname "$0")/../../scripts/script_options.sh"
script_options 1 "$@"

build=$1
scratch=$(mktemp -d /tmp/zorvex-install.XXXXXX)
manifest="$build/install_manifest.txt"
# cmake --install always writes the manifest into the build directory: keep the one of a
# real make install for make uninstall.
[ -f "$manifest" ] && cp "$manifest" "$scratch/kept_manifest"
finish() {
  if [ -f "$scratch/kept_manifest" ]; then cp "$scratch/kept_manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -rf "$scratch"
}
trap finish EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

dest="$scratch/dest"
DESTDIR="$dest" cmake --install "$build" --prefix /usr/local >"$scratch/install.log" 2>&1 ||
  { cat "$scratch/install.log"; fail "cmake --install failed"; exit 1; }
root="$dest/usr/local"

for program in bin/zorvex bin/zorvex-farm; do
  [ -x "$root/$program" ] || fail "$program is not installed as a program"
done
for file in share/man/man1/zorvex.1 share/man/man1/zorvex-farm.1 \
  share/doc/zorvex/README.md share/doc/zorvex/options.md share/doc/zorvex/scene-language.md \
  share/doc/zorvex/pictures.md share/doc/zorvex/farm.md share/doc/zorvex/gallery.md \
  share/doc/zorvex/images/demo.png share/zorvex/demo.zorv share/zorvex/pictures/flag.tga \
  share/zorvex/gallery/shapes.zorv; do
  [ -f "$root/$file" ] || fail "$file is not installed"
done
[ -e "$root/share/zorvex/pictures/make_pictures.py" ] && fail "the picture script is installed"
[ -f "$root/lib/zorvex/zorvex-preview.so" ] || fail "the preview module is not installed"

# The manifest names every installed file and nothing else.
(cd "$dest" && find . -type f | sed 's|^\.||' | sort) >"$scratch/found"
sort "$manifest" >"$scratch/listed"  # the manifest names the files without DESTDIR
diff "$scratch/found" "$scratch/listed" >/dev/null || fail "the manifest differs from the files: $(diff "$scratch/found" "$scratch/listed" | head -5)"

# The installed programs render the installed demo, its pictures found through +L.
mkdir "$scratch/run"
cd "$scratch/run" || exit 1
"$root/bin/zorvex" +I"$root/share/zorvex/demo.zorv" +L"$root/share/zorvex" +W16 +H12 -V +Odemo.tga \
  >zorvex.log 2>&1 || { cat zorvex.log; fail "the installed zorvex did not render the demo"; }
"$root/bin/zorvex-farm" --bands 2 --work farm.work -- +I"$root/share/zorvex/demo.zorv" +W16 +H12 -V \
  +Ofarm.tga >farm.log 2>&1 || { cat farm.log; fail "the installed zorvex-farm did not render the demo"; }
cmp -s demo.tga farm.tga || fail "the farm's picture differs from zorvex's"

# The installed zorvex finds its preview module (+D): no warning, and the page is offered.
"$root/bin/zorvex" +I"$root/share/zorvex/demo.zorv" +L"$root/share/zorvex" +W16 +H12 -V -F +D \
  >preview.log 2>&1 || fail "the installed zorvex failed with +D"
grep -q "^Preview: http://127.0.0.1:" preview.log || fail "the installed zorvex offered no preview: $(head -3 preview.log)"
grep -q "Warning" preview.log && fail "the installed zorvex warned with +D: $(grep Warning preview.log)"
# A copy of the program alone renders, and +D says which module it lacks.
mkdir alone && cp "$root/bin/zorvex" alone/
alone/zorvex +I"$root/share/zorvex/demo.zorv" +L"$root/share/zorvex" +W16 +H12 -V -F +D >alone.log 2>&1 ||
  fail "the program copied alone failed with +D"
grep -q "^Warning: the preview module $scratch/run/alone/zorvex-preview.so cannot be loaded (" alone.log ||
  fail "the program copied alone did not name its missing module: $(head -3 alone.log)"

[ $failures -eq 0 ] && echo "install layout: every file in place"
exit $((failures > 0))
