#!/usr/bin/env bash
# Installs the game from a build folder into a temporary prefix with `cmake --install`, checks what
# a desktop expects is there (executable, content, desktop entry, AppStream metainfo, icons from 16 to
# 512 px and the SVG, the man page), validates the entry and the metainfo, and runs the installed
# game on a headless script from outside the source and build folders: it must find its content in
# ../share/stuntdrive beside itself.
# Usage: installed-game.sh BUILD_DIR SCRIPT
set -euo pipefail
build=$1; script=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" > "$work/install.log"

missing=0
for f in bin/stuntdrive share/stuntdrive/scenes/Splash.json "share/stuntdrive/scenes/Main Menu.json" \
         share/stuntdrive/scenes/prefabs/settings_screen.json share/stuntdrive/fonts share/stuntdrive/sounds/click.wav \
         share/applications/stuntdrive.desktop share/metainfo/org.stuntdrive.StuntDrive.metainfo.xml \
         share/icons/hicolor/scalable/apps/stuntdrive.svg share/man/man6/stuntdrive.6; do
  if [ ! -e "$prefix/$f" ]; then echo "not installed: $f"; missing=1; fi
done
for size in 16 24 32 48 64 128 256 512; do
  f="share/icons/hicolor/${size}x${size}/apps/stuntdrive.png"
  if [ ! -e "$prefix/$f" ]; then echo "not installed: $f"; missing=1; fi
done
[ "$missing" = 0 ] || exit 1

desktop-file-validate "$prefix/share/applications/stuntdrive.desktop"
appstreamcli validate --no-net "$prefix/share/metainfo/org.stuntdrive.StuntDrive.metainfo.xml"
grep -qF 'content\-dir' "$prefix/share/man/man6/stuntdrive.6" || { echo "the man page lacks the options"; exit 1; }

# From elsewhere, with no hint of where the content is.
cp "$script" "$work/run.sd"
cd "$work"
unset STUNTDRIVE_CONTENT_DIR STUNTDRIVE_DATA_DIR STUNTDRIVE_CONFIG_DIR
"$prefix/bin/stuntdrive" --version
"$prefix/bin/stuntdrive" --headless --verbose --data-dir "$work/data" --script run.sd 2> "$work/run.log" || {
  cat "$work/run.log"; exit 1; }
grep -q "content: $prefix/share/stuntdrive" "$work/run.log" || {
  echo "the installed game did not use its installed content:"; grep "content:" "$work/run.log" || true; exit 1; }
[ -f "$work/data/settings.json" ] || { echo "no settings beside the data folder"; exit 1; }
echo "installed game ran from $prefix"
