#!/bin/sh
# The installed tree and the Debian package: every file in its place, the desktop entry and the
# metainfo valid, and the installed headless program running the game on its installed archive.
# usage: install_test.sh BUILD_DIR install|deb
set -eu
build=$1
what=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if [ "$what" = install ]; then
  cmake --install "$build" --prefix "$tmp/usr" >/dev/null
  root=$tmp
else
  # The package from the build as it is, unpacked into a root of its own.
  (cd "$tmp" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/package" >/dev/null)
  deb=$(ls "$tmp"/package/*.deb)
  depends=$(dpkg-deb -f "$deb" Depends)
  for library in libsdl2 libfluidsynth libfreetype libpng; do
    case "$depends" in
      *"$library"*) ;;
      *) echo "the package does not depend on $library: $depends" >&2; exit 1 ;;
    esac
  done
  dpkg-deb -x "$deb" "$tmp/root"
  root=$tmp/root
fi

for file in games/kibbo games/kibbo-headless share/games/kibbo/KIBBO.QAF share/games/kibbo/MDAT.DLL \
            share/man/man6/kibbo.6; do
  [ -s "$root/usr/$file" ] || { echo "missing: $file" >&2; exit 1; }
done
for side in 16 24 32 48 64 128 256; do
  info=$("$build/kibbo-vx" info "$root/usr/share/icons/hicolor/${side}x$side/apps/kibbo.png")
  case "$info" in
    *"${side}x$side"*) ;;
    *) echo "icon ${side}x$side: $info" >&2; exit 1 ;;
  esac
done
desktop-file-validate "$root/usr/share/applications/org.kibboengine.Kibbo.desktop"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/org.kibboengine.Kibbo.metainfo.xml" >/dev/null

# The program finds its archive in the data folder: the title menu comes up.
"$root/usr/games/kibbo-headless" --until 6000 --trace "$tmp/trace" >/dev/null
grep -q '^[0-9]* mode 1$' "$tmp/trace" || { echo "no title menu:" >&2; cat "$tmp/trace" >&2; exit 1; }
