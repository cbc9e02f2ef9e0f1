#!/usr/bin/env bash
# The Flatpak manifest as flatpak-builder reads it: its app id and command
# are the game's, each CMake option it gives the game is one the build has,
# and the files it takes from the building machine are there.
# scripts/check-flatpak builds it (or, without the runtime, rehearses it).
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
manifest="$source_dir/packaging/flatpak/com.moonwake.game.yml"
json="$(cd "$work" && flatpak-builder --show-manifest "$manifest" 2>"$work/show.txt")" ||
  { fail "flatpak-builder cannot read the manifest: $(cat "$work/show.txt")"; finish; }
id="$(jq -r .id <<<"$json")"
[ -f "$source_dir/packaging/$id.desktop" ] || fail "the app id $id has no packaging/$id.desktop"
[ -f "$source_dir/packaging/$id.metainfo.xml" ] || fail "the app id $id has no packaging/$id.metainfo.xml"
grep -q "\"packageId\": \"$id\"" "$source_dir/content/settings.json" || fail "the app id $id is not the store's package id"
[ "$(jq -r .command <<<"$json")" = moonwake ] || fail "the manifest's command is not moonwake"
[ "$(jq -r '.modules[-1].name' <<<"$json")" = moonwake ] || fail "the game is not the manifest's last module"
while read -r name; do
  grep -q "^$name:" "$build/CMakeCache.txt" || fail "the manifest sets $name, which the build does not have"
done < <(jq -r '.modules[-1]."config-opts"[] | capture("^-D(?<n>[A-Za-z0-9_]+)=").n' <<<"$json")
while read -r path; do
  [ -e "$path" ] || fail "the manifest takes $path from this machine, and it is not there"
done < <(jq -r '.modules[].sources[]? | select(.path != null and (.path | startswith("/"))) | .path' <<<"$json")
finish
