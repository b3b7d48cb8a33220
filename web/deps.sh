#!/usr/bin/env bash
# Builds the libraries the browser build links, from Debian's own sources, with
# emscripten: SDL2, SDL2_ttf (over FreeType) and SDL2_mixer (WAV only, all the game
# plays), and pugixml. emscripten's own SDL port would be fetched from outside, so
# it is not used. Everything lands under build/web-deps; a second run does nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD/build/web-deps"
prefix="$root/prefix"
stamp="$prefix/.built-v1"
if [ -f "$stamp" ]; then
  exit 0
fi
mkdir -p "$root/src" "$prefix"

# Debian's sources, read through a private apt configuration so that the
# machine's own package lists and source entries stay as they are.
apt_dir="$root/apt"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/sources"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  sed 's/^Types:.*$/Types: deb-src/' "$f" > "$apt_dir/sources/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^deb /deb-src /p' /etc/apt/sources.list > "$apt_dir/sources/list.list"
fi
apt_opts=(-o "Dir::Etc::SourceParts=$apt_dir/sources" -o "Dir::Etc::SourceList=/dev/null"
          -o "Dir::State::Lists=$apt_dir/lists" -o "Debug::NoDropPrivs=true")
packages=(libsdl2 libsdl2-ttf libsdl2-mixer freetype pugixml)
cd "$root/src"
if ! ls libsdl2_*.orig.tar.* >/dev/null 2>&1; then
  apt-get "${apt_opts[@]}" update >/dev/null
  apt-get "${apt_opts[@]}" source --download-only "${packages[@]}" >/dev/null 2>&1
fi
unpack() { # package-prefix -> prints the unpacked folder
  local tarball
  tarball=$(ls "$1"_*.orig.tar.* | head -n 1)
  local dir="$root/src/$1"
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir"
    tar -xf "$tarball" -C "$dir" --strip-components=1
  fi
  echo "$dir"
}

jobs=$(nproc 2>/dev/null || echo 2)
build() { # name source-dir cmake-args...
  local name=$1 src=$2
  shift 2
  echo "web deps: building $name"
  emcmake cmake -S "$src" -B "$root/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$root/build-$name.log" 2>&1
  cmake --build "$root/build-$name" -j "$jobs" >>"$root/build-$name.log" 2>&1
  cmake --install "$root/build-$name" >>"$root/build-$name.log" 2>&1
}

build sdl2 "$(unpack libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
  -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
build freetype "$(unpack freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
build sdl2-ttf "$(unpack libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
build sdl2-mixer "$(unpack libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVE=ON
build pugixml "$(unpack pugixml)" -DPUGIXML_BUILD_TESTS=OFF
# Header-only libraries: the host's own headers, seen alone in a folder of their own.
mkdir -p "$prefix/include/host"
for h in nlohmann fmt stb; do
  ln -sfn "/usr/include/$h" "$prefix/include/host/$h"
done
touch "$stamp"
echo "web deps: ready in $prefix"
