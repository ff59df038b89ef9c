#!/usr/bin/env bash
# Builds the third-party libraries of the browser build from Debian's source packages, once.
# Prints the install prefix. The prefix is keyed by this script's text (versions and options
# live here) and the compiler's version, so a change of either builds anew and an unchanged
# key costs nothing. RAGDASH_WEB_LIBS points at the cache folder (default build/web-libs),
# which lets another clone share one cache.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
cache="${RAGDASH_WEB_LIBS:-$root/build/web-libs}"
jobs="${WEB_LIB_JOBS:-4}"
export NODE_PATH=/usr/share/nodejs

# Debian source package = version. Pinned: a new upload must not change the build silently.
packages=(
  "bullet=3.24+dfsg-2"
  "libsdl2=2.26.5+dfsg-1"
  "freetype=2.12.1+dfsg-5+deb12u4"
  "libsdl2-ttf=2.20.1+dfsg-2"
  "libsdl2-mixer=2.6.2+dfsg-2"
  "libsdl2-image=2.6.3+dfsg-1"
)

key="$( { cat "${BASH_SOURCE[0]}"; emcc --version 2>/dev/null | sed -n 1p; } | sha256sum | cut -c1-16)"
prefix="$cache/$key"
if [[ -f "$prefix/.done" ]]; then echo "$prefix"; exit 0; fi

mkdir -p "$cache"
# One builder at a time per cache folder (two clones sharing the cache, or CI and a developer).
exec 9>"$cache/.lock"
flock 9
if [[ -f "$prefix/.done" ]]; then echo "$prefix"; exit 0; fi

log="$cache/$key.log"
echo "Building the browser build's libraries into $prefix (log: $log); SDL2 takes ~12 min." >&2
rm -rf "$prefix" "$prefix.src"
mkdir -p "$prefix" "$prefix.src/apt/lists/partial"
src="$prefix.src"
exec 3>&2 4>&1 >"$log" 2>&1

# A private source list: the system's apt setup stays untouched.
uri="$(awk '/^URIs:/{print $2; exit}' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
cat >"$src/apt/src.sources" <<SRC
Types: deb-src
URIs: ${uri:-http://deb.debian.org/debian}
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$src/apt" -o "Dir::State::Lists=$src/apt/lists")
apt-get "${apt_opts[@]}" update
(cd "$src" && apt-get "${apt_opts[@]}" source --download-only "${packages[@]}" && \
  for d in *.dsc; do dpkg-source -x --no-check "$d"; done)

dir_of() { find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1-[0-9]*" | head -1; }

build() {  # build NAME SOURCE_DIR [cmake options...] ; a NAME.targets variable picks targets
  local name="$1" dir="$2"; shift 2
  echo "== $name" >&3
  emcmake cmake -S "$dir" -B "$src/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@"
  if [[ -n "${targets:-}" ]]; then
    cmake --build "$src/build-$name" -j "$jobs" --target $targets
  else
    cmake --build "$src/build-$name" -j "$jobs"
    cmake --install "$src/build-$name"
  fi
}

# Bullet: only the three libraries the game links; its install rules want every target, so
# the libraries and headers are copied by hand.
bullet="$(dir_of bullet)"
targets="BulletDynamics BulletCollision LinearMath" build bullet "$bullet" \
  -DUSE_DOUBLE_PRECISION=OFF -DBUILD_BULLET3=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_UNIT_TESTS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_PYBULLET=OFF \
  -DINSTALL_LIBS=OFF
mkdir -p "$prefix/lib" "$prefix/include/bullet"
find "$src/build-bullet" -name 'lib*.a' -exec cp {} "$prefix/lib/" \;
(cd "$bullet/src" && find . -name '*.h' -exec cp --parents {} "$prefix/include/bullet/" \;)

build freetype "$(dir_of freetype)" -DFT_DISABLE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE \
  -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE

# No threads: a page with threads needs cross-origin isolation headers from its host.
build sdl2 "$(dir_of libsdl2)" -DSDL_THREADS=OFF -DSDL_TEST=OFF -DSDL_SHARED=OFF -DSDL_STATIC=ON

build sdl2_ttf "$(dir_of libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# WAV is all the game's sound uses.
build sdl2_mixer "$(dir_of libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF \
  -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON \
  -DSDL2_DIR="$prefix/lib/cmake/SDL2"

# stb decodes what the game loads; IMG_SavePNG (screenshots) uses the bundled miniz.
build sdl2_image "$(dir_of libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JPG=ON -DSDL2IMAGE_PNG=ON \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_BMP=ON \
  -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF -DSDL2IMAGE_PNM=OFF \
  -DSDL2IMAGE_QOI=OFF -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_TGA=OFF -DSDL2IMAGE_XCF=OFF \
  -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2_DIR="$prefix/lib/cmake/SDL2"

rm -rf "$src"
touch "$prefix/.done"
exec >&4 2>&3
echo "$prefix"
