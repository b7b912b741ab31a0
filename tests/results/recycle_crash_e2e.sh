#!/usr/bin/env bash
# End-to-end test of a recycle cut short, under Wine and Xvfb: Delete on a folder of 1,500 files in
# the search view makes a hidden mirror of second names beside it before the shell recycles it,
# and the program is killed (1) while it makes the mirror and (2) once the folder is in the trash
# but the mirror still holds a second name of every file. Each time the next start leaves no
# ".~tw-" name behind, every file of the folder exists exactly once (in place or in the trash, with
# no other name), no record of the guard is left, and a search finds no guard name.
# Usage: recycle_crash_e2e.sh PATH/TO/Tarnwick.exe   (environment of scripts/test plus TARNWICK_PROBE)
set -uo pipefail
EXE="$1"
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/program.sh"

tw_e2e_begin recycle-crash-e2e

# The centre of the first row's Size column at 96 DPI in the top-bar layout (client coordinates):
# a click there selects the row without opening the rename box.
ROW1_Y=192
SIZE_X=390
FILES=1500

T="$TARNWICK_TEST_DRIVES/t"
F="$T/gc"
rm -rf "$F"
mkdir -p "$F"
make_folder() {  # make_folder NAME: FILES small files, some in a subfolder
  python3 - "$F/$1" "$FILES" <<'PY'
import os, sys
root, count = sys.argv[1], int(sys.argv[2])
os.makedirs(os.path.join(root, "sub"))
for i in range(count):
    folder = root if i % 10 else os.path.join(root, "sub")
    with open(os.path.join(folder, "f%04d.txt" % i), "w") as f:
        f.write("file %d\n" % i)
PY
}
make_folder qzxcrashguarding
make_folder qzxcrashrecycled

TRASH="$HOME/.local/share/Trash"
rm -rf "$TRASH"
mkdir -p "$TRASH/files" "$TRASH/info"
CONFIG="$(tw_config_dir)"
rm -rf "$CONFIG/recycle-guards"

mirror() { find "$F" -maxdepth 1 -name '.~tw-recycle-dir-*' 2>/dev/null | head -n 1; }
guard_names() { find "$T" -name '.~tw-*' 2>/dev/null; }
search() { tw_search_count "$W" "$1" "$2" 30 || fail "title '$(tw_title "$W")' for $1 (want $2)"; }

# Selects the first row and presses Delete until the folder's mirror appears.
delete_first_row() {
  local attempt _
  for attempt in 1 2 3; do
    xdotool mousemove --window "$W" "$SIZE_X" "$ROW1_Y" click 1
    xdotool key --clearmodifiers Delete
    for _ in $(seq 1 500); do [ -n "$(mirror)" ] && return 0; sleep 0.02; done
  done
  return 1
}

# Kills the program at once (no clean-up of its own runs), as a crash or the task manager does.
kill_program() {
  kill -9 "$PID" 2>/dev/null
  tw_wait_exit "$PID" 30 || fail "the killed program still runs"
}

# After the next start: no guard name, every file once, no record, and the search finds no guard.
check_finished() {  # check_finished NAME WHERE(in place|in the trash)
  local name="$1" where="$2" left names total distinct linked
  local end=$(( $(date +%s) + 60 ))
  while [ -n "$(guard_names)" ] && [ "$(date +%s)" -lt "$end" ]; do sleep 0.2; done
  left="$(guard_names)"
  if [ -z "$left" ]; then pass "$name: no .~tw- name is left"; else fail "$name: left behind: $(wc -l <<<"$left") names, $(head -n 3 <<<"$left" | tr '\n' ' ')"; fi
  names="$( { [ -d "$F/$name" ] && (cd "$F/$name" && find . -type f); for d in "$TRASH/files/$name"*; do [ -d "$d" ] && (cd "$d" && find . -type f); done; } 2>/dev/null)"
  total=$(grep -c . <<<"$names")
  distinct=$(sort -u <<<"$names" | grep -c .)
  linked=$(find "$F" "$TRASH/files" -type f -links +1 2>/dev/null | wc -l)
  if [ "$total" = "$FILES" ] && [ "$distinct" = "$FILES" ] && [ "$linked" = 0 ]; then
    pass "$name: each of the $FILES files exists once, with no second name"
  else
    fail "$name: $total names ($distinct distinct) in place and in the trash, $linked with a second name"
  fi
  case "$where" in
    "in place") [ -d "$F/$name" ] && [ -z "$(ls -A "$TRASH/files")" ] || fail "$name: not back in place: $(ls -A "$F") trash: $(ls -A "$TRASH/files")" ;;
    "in the trash") [ ! -e "$F/$name" ] && [ -d "$TRASH/files/$name" ] || fail "$name: not in the trash: $(ls -A "$F") trash: $(ls -A "$TRASH/files")" ;;
  esac
  if [ -z "$(ls -A "$CONFIG/recycle-guards" 2>/dev/null)" ]; then pass "$name: no record is left"; else fail "$name: records left: $(ls "$CONFIG/recycle-guards")"; fi
  search "~tw" 0
  [ "$(tw_count "$W")" = 0 ] && pass "$name: a search for ~tw finds no guard name"
}

tw_start_ready "$EXE"

# 1. Killed while the mirror is made: the folder was never handed to the shell.
search qzxcrashguarding 1
if delete_first_row; then
  kill_program
  if [ -n "$(mirror)" ]; then pass "killed while guarding: $(find "$(mirror)" -type f | wc -l) second names left"; else fail "the mirror went before the kill"; fi
else
  fail "Delete made no mirror beside the folder"
  kill_program
fi
tw_start_ready "$EXE"
check_finished qzxcrashguarding "in place"

# 2. Killed once the folder is in the trash, while the mirror still holds its second names.
search qzxcrashrecycled 1
if delete_first_row; then
  for _ in $(seq 1 3000); do [ -d "$TRASH/files/qzxcrashrecycled" ] && break; sleep 0.005; done
  kill_program
  held="$( [ -n "$(mirror)" ] && find "$(mirror)" -type f | wc -l)"
  if [ -d "$TRASH/files/qzxcrashrecycled" ] && [ "${held:-0}" -gt 0 ]; then
    pass "killed after the recycle: the mirror holds $held second names of what is in the trash"
  else
    fail "the moment was missed: trash '$(ls "$TRASH/files")', mirror '$(mirror)' with ${held:-0} names"
  fi
else
  fail "Delete made no mirror beside the folder"
  kill_program
fi
tw_start_ready "$EXE"
check_finished qzxcrashrecycled "in the trash"

tw_command 20002  # the tray menu's Exit
tw_wait_exit "$PID" 30 || { fail "program still runs after Exit"; kill "$PID" 2>/dev/null; }
rm -rf "$F"
tw_e2e_end
