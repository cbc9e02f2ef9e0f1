#!/usr/bin/env bash
# The Debian package CPack makes: lintian finds no error or warning in it;
# its Depends name packages of this Debian release and cover every library
# the game loads itself; unpacked into a temporary root (as dpkg would lay it
# out), it starts headless from /usr's layout there. scripts/check-deb-clean
# installs it with apt on a clean Debian 12 (a release check: it downloads).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.txt" 2>&1 ||
  { cat "$work/cpack.txt"; fail "cpack did not make a package"; finish; }
deb="$(find "$work/out" -maxdepth 1 -name 'moonwake_*.deb' | head -1)"
[ -n "$deb" ] || { fail "no moonwake_*.deb in $work/out"; finish; }

depends="$(dpkg-deb -f "$deb" Depends)"
[ "$(dpkg-deb -f "$deb" Package)" = moonwake ] || fail "the package is not named moonwake"
# Each dependency by name ("libc6 (>= 2.34)" -> libc6) must be a package
# this Debian knows.
mapfile -t names < <(tr ',' '\n' <<<"$depends" | sed -e 's/^ *//' -e 's/[ (].*//' | sed '/^$/d')
((${#names[@]} > 5)) || fail "suspiciously few dependencies: $depends"
for n in "${names[@]}"; do
  apt-cache show "$n" >/dev/null 2>&1 || dpkg-query -W "$n" >/dev/null 2>&1 ||
    fail "Depends names $n, which is no package of this Debian"
done

root="$work/root"
dpkg -x "$deb" "$root"
exe="$root/usr/games/moonwake"
[ -x "$exe" ] || fail "the package has no /usr/games/moonwake"
for f in usr/share/applications/com.moonwake.game.desktop usr/share/metainfo/com.moonwake.game.metainfo.xml \
  usr/share/icons/hicolor/256x256/apps/com.moonwake.game.png usr/share/moonwake/content/scenes/manifest.json \
  usr/share/man/man6/moonwake.6.gz usr/share/doc/moonwake/copyright usr/share/doc/moonwake/changelog.gz; do
  [ -f "$root/$f" ] || fail "the package has no /$f"
done
[ -z "$(find "$root" -path "$root/usr/bin*")" ] || fail "the package has a /usr/bin besides /usr/games"
[ "$(zcat "$root/usr/share/doc/moonwake/changelog.gz" | dpkg-parsechangelog -l - -S Version)" = "$(dpkg-deb -f "$deb" Version)" ] ||
  fail "the changelog's last entry is not the package's version"

# Errors and warnings only: the notes left are that the data is not split
# into an architecture-independent package, the hardening flags of Debian's
# own builds, and two words the compiler glued from other strings.
if command -v lintian >/dev/null; then
  lintian --fail-on error,warning "$deb" >"$work/lintian.txt" 2>&1 ||
    fail "lintian: $(grep -E '^[EW]:' "$work/lintian.txt" || cat "$work/lintian.txt")"
else
  fail "lintian is missing (scripts/setup installs it)"
fi
no_build_paths "$exe"
starts_headless "$exe" "$root/usr/share/moonwake"

# Every library the game links, and each it opens while it runs (SDL and
# SDL_ttf for drawing and text, FFmpeg for videos and other sounds,
# SDL_mixer for the sound device), belongs to a package the Depends name.
owner_of() {
  local path="$1" o
  # Debian 12 merges /lib into /usr/lib; dpkg knows each file by one name.
  for p in "$path" "${path#/usr}" "/usr$path"; do
    o="$(dpkg -S "$p" 2>/dev/null | grep -v '^diversion' | head -1 | cut -d: -f1)"
    if [ -n "$o" ]; then
      echo "$o"
      return
    fi
  done
}
declare -A paths=()
while read -r name _ path _; do
  [ -n "$path" ] && paths[$name]="$path"
done < <(ldd "$exe" | grep '=>')
libdir="$(dirname "${paths[libstdc++.so.6]:-/usr/lib/x}")"
for base in libSDL2-2.0 libSDL2_ttf-2.0 libavformat libavcodec libavutil libswscale libswresample libSDL2_mixer-2.0; do
  found="$(ls "$libdir/$base".so.[0-9]* 2>/dev/null | grep -E "/$base\.so\.[0-9]+\$" | head -1)"
  if [ -z "$found" ]; then
    fail "no $base in $libdir"
  else
    paths[$(basename "$found")]="$found"
  fi
done
needed="$(readelf -d "$exe" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
for lib in "${!paths[@]}"; do
  # ldd lists what the libraries need too; only the game's own are its Depends.
  case "$lib" in libav* | libsw* | libSDL2*) ;; *) grep -qx "$lib" <<<"$needed" || continue ;; esac
  owner="$(owner_of "${paths[$lib]}")"
  if [ -z "$owner" ]; then
    fail "no package of this system holds ${paths[$lib]}"
  elif ! grep -qx "${owner%%:*}" < <(printf '%s\n' "${names[@]}"); then
    fail "the game loads $lib from $owner, which the Depends do not name ($depends)"
  fi
done
finish
