#!/usr/bin/env bash
# The Debian package's round trip on this machine: a Release build packaged by
# CPack, installed with apt-get, the installed programs run from /usr/bin (the
# command line on a copy of the samples, the window with a file argument), and
# the package removed again. Needs root (apt-get); refuses to touch a
# tolvex-pdf-tools package that was installed before it ran.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
JOBS="${TOLVEX_JOBS:-2}"
BUILD="$ROOT/build/package"
pass=0; fail=0
ok() { echo "ok: $1"; pass=$((pass + 1)); }
no() { echo "FAILED: $1"; fail=$((fail + 1)); }
finish() { echo "$pass passed, $fail failed"; [ "$fail" -eq 0 ]; exit $?; }

if [ "$(id -u)" -ne 0 ]; then no "installing the package needs root"; finish; fi
if dpkg-query -W -f='${Status}' tolvex-pdf-tools 2>/dev/null | grep -q 'install ok installed'; then
  no "tolvex-pdf-tools is already installed; remove it first (apt-get remove tolvex-pdf-tools)"; finish
fi

work=$(mktemp -d)
installed=0
# A stand-in PDF viewer, installed before the package (its name ranks after
# the package's entry), and the system's default list as it was.
viewer=/usr/share/applications/zz-tolvex-test-viewer.desktop
xdg_list=/etc/xdg/mimeapps.list
had_list=0; [ -f "$xdg_list" ] && had_list=1 && cp -p "$xdg_list" "$work/mimeapps.list.before"
cleanup() {
  [ "$installed" -eq 1 ] && apt-get remove -y -qq tolvex-pdf-tools >/dev/null 2>&1
  rm -f "$viewer"
  if [ "$had_list" -eq 1 ]; then cp -p "$work/mimeapps.list.before" "$xdg_list"; else rm -f "$xdg_list"; fi
  update-desktop-database /usr/share/applications >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

# The package.
rm -f "$BUILD"/tolvex-pdf-tools_*.deb
if cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVEX_TESTS=OFF -DTOLVEX_WERROR=ON \
     >"$work/build.log" 2>&1 && cmake --build "$BUILD" -j "$JOBS" >>"$work/build.log" 2>&1 &&
   (cd "$BUILD" && cpack -G DEB >>"$work/build.log" 2>&1); then
  ok "cpack made a package"
else
  no "build or cpack failed"; tail -20 "$work/build.log"; finish
fi
deb=$(ls "$BUILD"/tolvex-pdf-tools_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || { no "no .deb in $BUILD"; finish; }

contents=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for f in ./usr/bin/tolvex-pdf ./usr/bin/tolvex-pdf-tools ./usr/libexec/tolvex-pdf-tools/office_bridge.py \
         ./usr/lib/tolvex-pdf-tools/libtolvex_imaging_qt.so \
         ./usr/share/applications/tolvex-pdf-tools.desktop \
         ./usr/share/icons/hicolor/scalable/apps/tolvex-pdf-tools.svg \
         ./usr/share/icons/hicolor/48x48/apps/tolvex-pdf-tools.png \
         ./usr/share/icons/hicolor/256x256/apps/tolvex-pdf-tools.png; do
  if echo "$contents" | grep -qxF "$f"; then ok "package holds $f"; else no "package lacks $f"; fi
done
depends=$(dpkg-deb -f "$deb" Depends); recommends=$(dpkg-deb -f "$deb" Recommends)
for d in libqt6widgets6 libqt6gui6 libqt6core6 libexif12 qt6-translations-l10n; do
  if echo "$depends" | grep -q "\b$d\b"; then ok "depends on $d"; else no "no dependency on $d: $depends"; fi
done
for r in libreoffice-writer libreoffice-impress; do
  if echo "$recommends" | grep -q "\b$r\b"; then ok "recommends $r"; else no "does not recommend $r: $recommends"; fi
done

# The desktop entry as installed.
dpkg-deb -x "$deb" "$work/root"
entry="$work/root/usr/share/applications/tolvex-pdf-tools.desktop"
if out=$(desktop-file-validate "$entry" 2>&1) && [ -z "$out" ]; then ok "desktop entry validates"
else no "desktop-file-validate: $out"; fi
for line in "Name=Tolvex PDF Tools" "Name[zh_CN]=Tolvex PDF工具" "Exec=tolvex-pdf-tools %F" \
            "Icon=tolvex-pdf-tools"; do
  if grep -qxF "$line" "$entry"; then ok "entry has $line"; else no "entry lacks $line"; fi
done
mime=$(sed -n 's/^MimeType=//p' "$entry")
for m in image/jpeg image/png image/tiff application/pdf application/msword \
         application/vnd.openxmlformats-officedocument.wordprocessingml.document \
         application/vnd.openxmlformats-officedocument.presentationml.presentation; do
  if echo ";$mime" | grep -qF ";$m;"; then ok "entry opens $m"; else no "entry lacks MIME type $m"; fi
done
# Converting plain text is no reason to be offered for every text file.
for m in text/plain; do
  if echo ";$mime" | grep -qF ";$m;"; then no "entry offers itself for $m"; else ok "entry leaves out $m"; fi
done
comment="Comment[zh_CN]=把图片、Word 文档和 PPT 一键转换为 PDF，可合并为一个文件"
if grep -qxF "$comment" "$entry"; then ok "Chinese comment under zh_CN"; else no "entry lacks $comment"; fi
if grep -q '^Comment=[ -~]*$' "$entry"; then ok "comment in English"; else no "no English Comment= line"; fi
if echo "$recommends" | grep -q "\bfonts-noto-cjk\b" || echo "$depends" | grep -q "\bfonts-noto-cjk\b"; then
  ok "asks for a CJK font"
else
  no "neither depends on nor recommends fonts-noto-cjk"
fi

# The icons are the program's one drawing, the one the Windows .ico is made of.
icons="$work/root/usr/share/icons/hicolor"
if cmp -s "$ROOT/packaging/icon.svg" "$icons/scalable/apps/tolvex-pdf-tools.svg"; then
  ok "scalable icon is packaging/icon.svg"
else
  no "scalable icon differs from packaging/icon.svg"
fi
"$ROOT/packaging/render_icon.sh" png "$work/icons" >/dev/null 2>&1
for size in 16 48 256; do
  png="$icons/${size}x${size}/apps/tolvex-pdf-tools.png"
  if [ "$(identify -format '%wx%h' "$png" 2>/dev/null)" = "${size}x${size}" ] &&
     [ "$(compare -metric AE "$png" "$work/icons/tolvex-pdf-tools-$size.png" null: 2>&1)" = "0" ]; then
    ok "${size} px icon is a rendering of packaging/icon.svg"
  else
    no "${size} px icon is not a ${size}x${size} rendering of packaging/icon.svg"
  fi
done

# Installed, on a system where another program opens PDFs and no default is
# named: that program stays the default.
printf '[Desktop Entry]\nType=Application\nName=Stand-in viewer\nExec=cat %%f\nMimeType=application/pdf;\n' >"$viewer"
[ "$had_list" -eq 1 ] && sed -i '/^application\/pdf=/d' "$xdg_list"
update-desktop-database /usr/share/applications >/dev/null 2>&1
if DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1; then
  installed=1; ok "apt-get install"
else
  no "apt-get install failed"; tail -20 "$work/apt.log"; finish
fi

as_new_user() {  # a user without settings of their own, on no particular desktop
  env -u XDG_CURRENT_DESKTOP XDG_CONFIG_HOME="$work/nohome" XDG_DATA_HOME="$work/nohome" \
    XDG_CONFIG_DIRS=/etc/xdg XDG_DATA_DIRS=/usr/share "$@" 2>/dev/null
}
pdf_default() { as_new_user xdg-mime query default application/pdf; }
if [ "$(pdf_default)" = "$(basename "$viewer")" ]; then ok "the stand-in viewer stays the default for PDFs"
else no "default PDF program after installing: $(pdf_default)"; fi
if as_new_user gio mime application/pdf | grep -q 'tolvex-pdf-tools.desktop'; then ok "entry is offered for PDFs"
else no "gio does not list the entry for PDFs"; fi

# The installed command line links no Qt: it loads the imaging module from
# /usr/lib/tolvex-pdf-tools when it meets an image (the merge below has some).
if qt=$(ldd /usr/bin/tolvex-pdf 2>&1) && ! echo "$qt" | grep -qi 'qt6\|libexif'; then
  ok "installed tolvex-pdf links neither Qt nor libexif"
else
  no "installed tolvex-pdf: $(echo "$qt" | grep -i 'qt6\|libexif\|not found' | tr '\n' ' ')"
fi

# The installed command line on a copy of the samples: everything merged.
cp -r "$ROOT/samples" "$work/samples"
before=$(cd "$work/samples" && sha256sum -- * | sort)
/usr/bin/tolvex-pdf -o "$work/all.pdf" "$work/samples" >"$work/cli.out" 2>"$work/cli.err"; rc=$?
if [ "$rc" -le 1 ] && qpdf --check "$work/all.pdf" >/dev/null 2>&1; then
  ok "installed tolvex-pdf merged the samples (exit $rc, $(qpdf --show-npages "$work/all.pdf") pages)"
else
  no "installed tolvex-pdf: exit $rc"; cat "$work/cli.err"
fi
after=$(cd "$work/samples" && sha256sum -- * | sort)
if [ "$before" = "$after" ]; then ok "samples untouched"; else no "the samples changed"; fi

# Every image sample converted by the installed command line: each goes
# through the installed imaging module.
mkdir -p "$work/images"
cp "$ROOT"/samples/0[1-5]-* "$work/images/"
/usr/bin/tolvex-pdf "$work/images" >"$work/img.out" 2>"$work/img.err"; rc=$?
pdfs=$(ls "$work/images"/*.pdf 2>/dev/null | wc -l)
if [ "$rc" -eq 0 ] && [ "$pdfs" -eq 5 ]; then ok "installed tolvex-pdf converted the 5 image samples"
else no "installed tolvex-pdf on the image samples: exit $rc, $pdfs PDFs: $(cat "$work/img.out")"; fi
# The same under valgrind: the release build's Qt image code, run on several
# workers, reads and writes no freed memory, to the process's very end (the
# image plugins are torn down at exit).
rm -f "$work/images"/*.pdf
valgrind -q --error-exitcode=99 /usr/bin/tolvex-pdf "$work/images" >"$work/vg.out" 2>"$work/vg.err"; rc=$?
if [ "$rc" -eq 0 ]; then ok "installed tolvex-pdf on the image samples is clean under valgrind"
else no "installed tolvex-pdf under valgrind: exit $rc"; grep -m 12 -E 'Invalid|at 0x|by 0x' "$work/vg.err"; fi

# The installed window, offscreen with a file argument: it starts, stays up
# until it is told to go, and goes on SIGTERM.
sample="$work/samples/01-照片.jpg"
QT_QPA_PLATFORM=offscreen timeout -s TERM 4 /usr/bin/tolvex-pdf-tools "$sample" >"$work/win.log" 2>&1; rc=$?
if [ "$rc" -eq 124 ]; then ok "installed window ran offscreen with a file argument until stopped"
else no "installed window ended by itself (exit $rc): $(cat "$work/win.log")"; fi

# On an X server, the argument shows in the list: the list is white without
# arguments and carries text with one (a screenshot of the window's list area).
list_ink() {  # list_ink ARG...: prints the number of non-white pixels of the list
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    QT_QPA_PLATFORM=xcb /usr/bin/tolvex-pdf-tools "$@" >/dev/null 2>&1 & pid=$!
    for i in $(seq 1 50); do
      id=$(xwininfo -root -tree 2>/dev/null | grep "Tolvex" | grep -Eo "0x[0-9a-f]+" | head -1)
      [ -n "$id" ] && break; sleep 0.2
    done
    sleep 1
    shot=$(mktemp --suffix=.png)
    [ -n "$id" ] && import -window "$id" "$shot" 2>/dev/null &&
      convert "$shot" -crop 700x300+20+60 +repage -threshold 90% -negate \
        -format "%[fx:round(mean*w*h)]" info: 2>/dev/null
    rm -f "$shot"
    kill "$pid"; wait "$pid" 2>/dev/null' _ "$@"
}
empty=$(list_ink); listed=$(list_ink "$sample")
if [ "${empty:-x}" = 0 ] && [ "${listed:-0}" -gt 0 ] 2>/dev/null; then
  ok "installed window lists its argument ($listed dark pixels in the list, none without)"
else
  no "installed window's list: ${empty:-no screenshot} dark pixels without argument, ${listed:-no screenshot} with"
fi

# Removed again.
if apt-get remove -y -qq tolvex-pdf-tools >"$work/apt.log" 2>&1; then
  installed=0; ok "apt-get remove"
else
  no "apt-get remove failed"; tail -5 "$work/apt.log"
fi
if [ ! -e /usr/bin/tolvex-pdf ] && [ ! -e /usr/share/applications/tolvex-pdf-tools.desktop ]; then
  ok "nothing of the package left"
else no "files left after removal"; fi
finish
