#!/usr/bin/env bash
# Installs the Debian/Ubuntu packages that the build, the tests, the samples and
# the benchmarks need. Idempotent: it installs only what is missing, runs
# apt-get update at most once, and needs root only when something is missing.
set -euo pipefail

PACKAGES=(
  # build
  cmake ninja-build g++ clang zlib1g-dev libgtest-dev googletest
  # the crypto seam's Linux backend (libcrypto; ICU normalises passwords)
  libssl-dev libicu-dev
  # the XML seam's Linux backend (OFD packages)
  libexpat1-dev
  # Windows cross build
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
  # Windows tests under Wine
  wine wine64 xvfb xauth
  # Windows package: installer, reading resources back, the zip
  nsis icoutils unzip
  # Qt backend and window
  qt6-base-dev qt6-image-formats-plugins libgl-dev
  # EXIF resolution and orientation for the Qt imaging backend
  libexif-dev
  # HEIC and AVIF photos for the Qt imaging backend (libheif with its decoders)
  libheif-dev
  # independent decoders and encoders of WebP, HEIC and AVIF for the image tests and benchmarks
  libheif-examples webp
  # Qt's own dialog and button texts in Chinese (qtbase_zh_CN.qm)
  qt6-translations-l10n
  # the Debian package: its library dependencies, a check of the desktop entry,
  # the installed program's memory use checked under valgrind
  dpkg-dev desktop-file-utils valgrind
  # which program the desktop opens PDFs with, after installing
  xdg-utils libglib2.0-bin
  # fonts with Chinese glyphs
  fonts-noto-cjk
  # OFD text: system fonts by fontconfig, subsets by HarfBuzz
  pkg-config libfontconfig-dev libharfbuzz-dev
  # independent readers and peer tools for end-to-end tests and benchmarks
  qpdf poppler-utils mupdf-tools imagemagick img2pdf ghostscript
  # fixture scripts and generators, and reading qpdf's JSON in the end-to-end tests
  python3
  # signing a PDF fixture with a throw-away certificate
  python3-cryptography
  # whole-process timing in bench/; peak memory in bench/hostile.sh
  hyperfine time
  # office documents on Linux
  libreoffice-writer-nogui libreoffice-calc-nogui libreoffice-impress-nogui
  # one LibreOffice kept running for a batch, driven over its UNO bridge
  python3-uno
  # fuzzing and leak checks
  libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then SUDO="sudo"; else
    echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
    exit 1
  fi
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
if ! $SUDO apt-get install -y -qq "${missing[@]}" >/tmp/tolvex-setup.log 2>&1; then
  # Install one by one so that the message names exactly what failed.
  failed=()
  for p in "${missing[@]}"; do
    $SUDO apt-get install -y -qq "$p" >>/tmp/tolvex-setup.log 2>&1 || failed+=("$p")
  done
  if [ ${#failed[@]} -ne 0 ]; then
    echo "setup: could not install: ${failed[*]} (see /tmp/tolvex-setup.log)" >&2
    exit 1
  fi
fi
echo "setup: done"
