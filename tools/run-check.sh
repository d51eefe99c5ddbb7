#!/usr/bin/env bash
# Tries the README's first command as a new user would: a fresh clone of this checkout, a
# fresh home, ./run.sh. The program starts offscreen, told by QUILLCASE_QUIT_AFTER_START to end
# once its window is up. Fails when ./run.sh fails, the data folder is not prepared, the menu
# entry does not name the installed program, or the program does not come up.
set -euo pipefail
source_tree="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

git clone -q "$source_tree" "$work/clone"
mkdir -m 700 "$work/home" "$work/xdg"
log="$work/run.log"
status=0
env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    HOME="$work/home" XDG_DATA_HOME="$work/xdg" XDG_RUNTIME_DIR="$work/home" \
    QT_QPA_PLATFORM=offscreen QUILLCASE_QUIT_AFTER_START=1 \
    timeout 2700 "$work/clone/run.sh" >"$log" 2>&1 || status=$?

failures=0
bad() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
[ "$status" -eq 0 ] || bad "./run.sh exited with $status"
grep -q "^Quillcase started: $work/xdg/Quillcase/data/" "$log" || bad "the program did not come up"
[ -f "$work/xdg/Quillcase/data/Quillcase.dat" ] || bad "no database in the new data folder"
desktop="$work/home/.local/share/applications/org.quillcase.Quillcase.desktop"
grep -qx "Exec=$work/home/.local/bin/quillcase" "$desktop" 2>/dev/null || bad "the menu entry does not name the installed program"
grep -q '^\[ *[0-9]*%\] Building' "$log" || bad "the build showed no progress"
if [ "$failures" -ne 0 ]; then
    echo "--- what ./run.sh printed:" >&2
    tail -n 40 "$log" >&2
    exit 1
fi
echo "run.sh on a fresh clone and a fresh home: the program came up"
