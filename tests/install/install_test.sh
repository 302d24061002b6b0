#!/usr/bin/env bash
# Installs Plume into temporary prefixes, static (from this build tree) and
# shared (a library-only build tree of its own), and builds the README's
# example against each, once found as a CMake package and once through
# pkg-config. Each program must link with nothing but what the package
# names, run, and repair the page exactly as the same example built in this
# tree does.
#
#   install_test.sh SOURCE_DIR BUILD_DIR CXX REFERENCE_EXAMPLE
set -euo pipefail
src=$1 bin=$2 cxx=$3 reference=$4
work=$bin/install-test
page=$src/examples/messy.html
jobs=${JOBS:-4}
rm -rf "$work/static" "$work/shared" "$work/consumers"
mkdir -p "$work/consumers"

fail() { echo "FAIL: $*" >&2; exit 1; }

"$reference" "$page" >"$work/expected.out" 2>"$work/expected.err" && status=0 || status=$?
echo "$status" >"$work/expected.status"
grep -qx '1:1 Warning \[44\] missing <!DOCTYPE> declaration' "$work/expected.err" ||
  fail "the example lists no finding with line, column and code"

cmake --install "$bin" --prefix "$work/static" --component library >/dev/null
# The shared library: only the library target, without optimisation (the
# build is for linking, not for speed). The tree is kept between runs.
cmake -S "$src" -B "$work/shared-build" -G Ninja -DBUILD_SHARED_LIBS=ON -DPLUME_TESTS=OFF \
  -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$work/shared-build" --target plume_lib -j "$jobs" >/dev/null
cmake --install "$work/shared-build" --prefix "$work/shared" --component library >/dev/null

check_run() {  # name program
  local name=$1 program=$2 status
  "$program" "$page" >"$work/consumers/$name.out" 2>"$work/consumers/$name.err" && status=0 || status=$?
  [ "$status" = "$(cat "$work/expected.status")" ] || fail "$name: exit status $status"
  cmp -s "$work/consumers/$name.out" "$work/expected.out" || fail "$name: another repaired page"
  cmp -s "$work/consumers/$name.err" "$work/expected.err" || fail "$name: other findings"
  echo "ok: $name"
}

for kind in static shared; do
  prefix=$work/$kind
  libdir=$(cd "$(dirname "$(find "$prefix" -name plume.pc)")/.." && pwd)
  [ -f "$libdir/libplume.a" ] || [ "$kind" = shared ] || fail "static: no libplume.a"

  cmake -S "$src/tests/install" -B "$work/consumers/cmake-$kind" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$prefix" -DEXAMPLE="$src/examples/repair.cpp" >/dev/null
  cmake --build "$work/consumers/cmake-$kind" >/dev/null
  check_run "cmake-$kind" "$work/consumers/cmake-$kind/repair"

  flags=$(PKG_CONFIG_LIBDIR="$libdir/pkgconfig" PKG_CONFIG_PATH= pkg-config --cflags --libs plume)
  # shellcheck disable=SC2086
  "$cxx" -std=c++20 "$src/examples/repair.cpp" -o "$work/consumers/pc-$kind" $flags -Wl,-rpath,"$libdir"
  check_run "pkg-config-$kind" "$work/consumers/pc-$kind"
done

# The shared library carries its version, is the one the programs load, and
# exports the public interface only.
lib=$(find "$work/shared" -name 'libplume.so.*.*.*')
[ -n "$lib" ] || fail "shared: no versioned libplume.so"
so=$(dirname "$lib")
[ -L "$so/libplume.so" ] && [ -L "$so/libplume.so.1" ] || fail "shared: no soname and development links"
# ldd's answers are taken whole before they are searched: under pipefail a
# grep -q that stops reading early would make ldd's broken pipe the result.
loads_pc_shared=$(ldd "$work/consumers/pc-shared")
loads_cmake_shared=$(ldd "$work/consumers/cmake-shared/repair")
loads_pc_static=$(ldd "$work/consumers/pc-static")
grep -qF "$so/libplume.so.1" <<<"$loads_pc_shared" || fail "pkg-config-shared does not load the installed library"
grep -qF "libplume.so.1" <<<"$loads_cmake_shared" || fail "cmake-shared does not load the shared library"
grep -qF libplume <<<"$loads_pc_static" && fail "pkg-config-static loads a shared libplume"
exports=$(nm -DC --defined-only "$lib")
for name in 'plume::Repair(' 'plume::RepairFile(' 'plume::Settings::Set(' 'plume::CreateDocument()' \
            'plume::ParseStringValue(' 'plume::BufferAppend(' 'plume::LibraryVersion()' 'plume::ReportCode(' \
            'plume::YesNoPicks'; do
  grep -qF "$name" <<<"$exports" || fail "shared: $name is not exported"
done
for name in 'plume::DocAlloc(' 'plume::FindMessageCode(' 'plume::ReportAt(' 'plume::ParseStream('; do
  grep -qF "$name" <<<"$exports" && fail "shared: internal $name is exported"
done
echo "ok: shared library exports the public interface only"

# The README shows the example as it is built here.
python3 - "$src/README.md" "$src/examples/repair.cpp" <<'PY' || fail "README: the example differs from examples/repair.cpp"
import sys
readme, example = (open(p).read() for p in sys.argv[1:])
sys.exit(0 if "```cpp\n" + example + "```" in readme else 1)
PY
echo "ok: README example"
