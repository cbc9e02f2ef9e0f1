#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the layout, the desktop entry,
# the AppStream metainfo and the icons validate; the game starts headless
# from the prefix, and again after the whole prefix is moved elsewhere.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
id=com.moonwake.game
prefix="$work/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null

for f in bin/moonwake share/moonwake/content/scenes/manifest.json \
  share/moonwake/content/settings.json share/moonwake/generated/art/manifest.json \
  share/moonwake/generated/audio/Main.mixer share/moonwake/generated/video/intro.mp4 \
  share/moonwake/generated/fonts/body.json \
  share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
  share/man/man6/moonwake.6.gz share/doc/moonwake/copyright share/doc/moonwake/changelog.gz; do
  [ -f "$prefix/$f" ] || fail "the install has no $f"
done
for f in contact_sheet.png preview_level.png test_clip.mp4; do
  [ -z "$(find "$prefix" -name "$f")" ] || fail "a developer's file is installed: $f"
done

# Each icon is a PNG of the size its folder names.
for size in 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  if [ ! -f "$icon" ]; then
    fail "no ${size} px icon"
    continue
  fi
  # The IHDR chunk: width and height as 32-bit big-endian numbers at 16 and 20.
  read -r w h < <(od -An -tu1 -j16 -N8 "$icon" |
    awk '{ print $1*16777216+$2*65536+$3*256+$4, $5*16777216+$6*65536+$7*256+$8 }')
  [ "$w x $h" = "$size x $size" ] || fail "$icon is $w x $h, not $size x $size"
done

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not validate"
grep -q "^Icon=$id\$" "$prefix/share/applications/$id.desktop" || fail "the desktop entry names another icon"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" >"$work/appstream.txt" 2>&1 ||
  fail "the metainfo does not validate: $(cat "$work/appstream.txt")"
grep -q "<release version=\"$("$prefix/bin/moonwake" --version | cut -d' ' -f2)\"" \
  "$prefix/share/metainfo/$id.metainfo.xml" || fail "the metainfo's release is not the game's version"

# The picture sidecars are read only while they are not older than their
# PNG: the install must keep that.
while IFS= read -r z; do
  [ "$z" -ot "${z%.rgba.zst}.png" ] && fail "$z is older than its PNG in the install"
done < <(find "$prefix/share/moonwake/generated" -name '*.rgba.zst')

# The manual page has every option --help lists, and renders without a
# complaint from man.
page="$prefix/share/man/man6/moonwake.6.gz"
man_text="$(MANWIDTH=100 man --warnings -l "$page" 2>"$work/man.txt")"
[ -s "$work/man.txt" ] && fail "man warns about $page: $(cat "$work/man.txt")"
while read -r option; do
  grep -q -- "^ *$option\b" <<<"$man_text" || fail "the manual page lacks $option, which --help lists"
done < <("$prefix/bin/moonwake" --help | sed -n 's/^  \(--[a-z-]*\).*/\1/p')

no_build_paths "$prefix/bin/moonwake"
starts_headless "$prefix/bin/moonwake" "$prefix/share/moonwake"
mv "$prefix" "$work/moved"
starts_headless "$work/moved/bin/moonwake" "$work/moved/share/moonwake"
# Alone, away from its files, the game says what it looked for.
mkdir "$work/lonely"
cp "$work/moved/bin/moonwake" "$work/lonely/"
if out="$("$work/lonely/moonwake" --headless --frames 1 --data-dir "$work/data-lonely" 2>&1)"; then
  fail "the game started without its files"
fi
grep -q "^moonwake: cannot find the game's files: .* is in $work/lonely or the folders above it\$" <<<"$out" ||
  fail "the game without its files said: $out"
# The build's own binary finds the build folder's content/ and generated/.
no_build_paths "$build/moonwake"
finish
