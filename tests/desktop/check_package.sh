#!/bin/sh
# The installed game runs from where it was installed, with its own assets:
#   check_package.sh install BUILD_DIR SCRIPT   cmake --install into a fresh prefix
#   check_package.sh deb BUILD_DIR SCRIPT       the .deb from CPack, unpacked into a fresh root
# Either way: the desktop entry, icon and AppStream metadata are in their places, and the
# copy prints its version and plays SCRIPT headless from outside the source tree.
set -eu
kind=$1 build=$2 script=$3
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

case "$kind" in
  install)
    cmake --install "$build" --prefix "$root/usr" >/dev/null ;;
  deb)
    (cd "$root" && cpack --config "$build/CPackConfig.cmake" -B "$root/out" >/dev/null)
    deb=$(ls "$root"/out/*.deb)
    dpkg-deb -x "$deb" "$root"
    dpkg-deb -f "$deb" Depends | grep -q libsdl2 || { echo "the package names no SDL dependency"; exit 1; } ;;
  *) echo "usage: check_package.sh install|deb BUILD_DIR SCRIPT" >&2; exit 2 ;;
esac

for file in usr/bin/citydrive usr/share/citydrive/scenes/Splash.json \
    usr/share/applications/com.citydrive.game.desktop \
    usr/share/icons/hicolor/256x256/apps/com.citydrive.game.png \
    usr/share/metainfo/com.citydrive.game.metainfo.xml; do
  [ -e "$root/$file" ] || { echo "missing from the installed copy: $file"; exit 1; }
done
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$root/usr/share/metainfo/com.citydrive.game.metainfo.xml" >/dev/null
fi
"$root/usr/bin/citydrive" --version
cd "$root"
"$root/usr/bin/citydrive" --headless --script "$script"
