# Shared by the packaging checks: a work folder removed at exit, and a
# failure that names what is wrong.
set -euo pipefail
build="$1"
source_dir="$2"
work="$(mktemp -d "${TMPDIR:-/tmp}/moonwake-package.XXXXXX")"
trap 'rm -rf "$work"' EXIT
problems=0
fail() {
  echo "FAIL: $*" >&2
  problems=$((problems + 1))
}
finish() {
  if ((problems)); then
    echo "$problems problem(s)" >&2
    exit 1
  fi
  echo "all packaging checks passed"
}

# Starts an installed game headless on level 1 with its own data folder and
# checks that it read the content from `root` (not from the build).
starts_headless() {
  local exe="$1" share="$2" data="$work/data-$RANDOM"
  if ! out="$("$exe" --headless --scene 2 --frames 30 --data-dir "$data" 2>&1)"; then
    fail "$exe --headless did not start: $out"
    return
  fi
  [ -z "$out" ] || fail "$exe --headless printed: $out"
  grep -q "; content $share/content\$" "$data/moonwake.log" ||
    fail "$exe read its content elsewhere than $share/content: $(head -1 "$data/moonwake.log")"
}

# No path of the build machine in the binary: neither the source nor the
# build folder (the game finds its files from where it is installed).
no_build_paths() {
  local exe="$1" found
  for p in "$(realpath "$source_dir")" "$(realpath "$build")"; do
    found="$(strings "$exe" | grep -F "$p" || true)"
    [ -z "$found" ] || fail "$exe holds the build machine's path $p: $found"
  done
}
