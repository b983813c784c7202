#!/usr/bin/env bash
# The real program in a real (virtual) X display:
# - a data file replaced by another program while Quillbox runs is taken in with the change made
#   then, and nothing is kept aside;
# - a data file Quillbox could not read is never replaced, even once it is readable and its folder
#   renamed: the save is refused with a message.
# Usage (inside an X display, e.g. under xvfb-run): check_program_saves.sh QUILLBOX WORK_FOLDER
set -euo pipefail
quillbox=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
# The program's lock and settings stay in the work folder.
mkdir -m 700 "$work/home" "$work/runtime"
export HOME=$work/home XDG_RUNTIME_DIR=$work/runtime
program=
trap '[ -z "$program" ] || kill $program 2>/dev/null || true' EXIT

# A data file of the category Work and one note titled $1.
note_file() {
  printf '\x0d\x00\x00\x00\x01\x00\x00\x00\x01\x00\x00\x00\x05\x00Work\x00\x01\x00\x00\x00'
  printf "\\x$(printf %02x $((${#1} + 1)))\\x00%s\\x00" "$1"
  printf '\x05\x00Work\x00\x09\x001/2/2000\x00\x00\x01\x00\x00'
}

windows() { # NAME: the visible windows of exactly that name
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true
}

wait_for_windows() { # NAME COUNT: prints the last window id once COUNT windows of that name show
  for _ in $(seq 100); do
    local ids
    ids=$(windows "$1")
    if [ -n "$ids" ] && [ "$(wc -l <<<"$ids")" -ge "$2" ]; then
      tail -n 1 <<<"$ids"
      return 0
    fi
    kill -0 $program 2>/dev/null || { echo "the program ended early:" >&2; cat log >&2; return 1; }
    sleep 0.1
  done
  echo "no window named '$1' showed" >&2
  return 1
}

start() {
  QT_QPA_PLATFORM=xcb "$quillbox" >log 2>&1 &
  program=$!
}

stop() {
  kill $program
  wait $program 2>/dev/null || true
  program=
}

# Note > Categories..., then the name typed and Enter: the category is added and saved.
add_category() { # MAIN NAME
  xdotool windowfocus --sync "$1"
  xdotool key --window "$1" alt+n
  sleep 0.3
  xdotool key c
  wait_for_windows Categories 1 >/dev/null
  sleep 0.3
  xdotool type "$2"
  xdotool key Return
}

answer() { # NAME: presses Enter in the message box of that name
  local box
  box=$(wait_for_windows "$1" 1)
  xdotool windowfocus --sync "$box"
  xdotool key Return # not sent to the box itself: it is gone before the key is released
}

mkdir "$work/changed"
cd "$work/changed"
note_file Ours >Quillbox.dat
start
main=$(wait_for_windows "Quillbox 1.3" 1)
note_file Theirs >sync.tmp
mv sync.tmp Quillbox.dat
add_category "$main" Home
# Another program's whole version is taken in (shown at once, or merged at the save), not kept
# aside: its note, which took the place of Quillbox's, and the new category are saved.
for _ in $(seq 50); do grep -aq Home Quillbox.dat && break; sleep 0.1; done
grep -aq Home Quillbox.dat || { echo "the new category was not saved" >&2; exit 1; }
grep -aq Theirs Quillbox.dat || { echo "the other version's note was not saved" >&2; exit 1; }
[ ! -e Quillbox.dat.changed ] || { echo "a version that merges was kept aside" >&2; exit 1; }
stop

# A file without read permission, made readable while Quillbox runs: still never replaced. File
# permissions do not hold for root, so as root the program runs as the user "nobody", in a folder
# of its own and with a copy of the display's key.
unread=$(mktemp -d)
trap '[ -z "$program" ] || kill $program 2>/dev/null || true; rm -rf "$unread"' EXIT
as_user=()
if [ "$(id -u)" = 0 ]; then
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)
  cp "${XAUTHORITY:?no display key}" "$unread/xauth"
  export XAUTHORITY=$unread/xauth
fi
cd "$unread"
note_file Five >Quillbox.dat
cp Quillbox.dat five.expected
chmod 0200 Quillbox.dat
[ "$(id -u)" != 0 ] || chown -R 65534:65534 "$unread"
HOME=$unread QT_QPA_PLATFORM=xcb "${as_user[@]}" "$quillbox" >log 2>&1 &
program=$!
box=$(wait_for_windows "Quillbox 1.3" 1) # the start-up message, shown before the main window
xdotool windowfocus --sync "$box"
xdotool key Return
sleep 0.5
main=$(wait_for_windows "Quillbox 1.3" 1)
[ "$main" != "$box" ] || { echo "the start-up message did not close" >&2; exit 1; }
chmod 0600 Quillbox.dat
# Its folder renamed meanwhile: still the file Quillbox could not read.
mv "$unread" "$unread-renamed"
XAUTHORITY=${XAUTHORITY/#$unread/$unread-renamed}
unread=$unread-renamed
cd "$unread"
add_category "$main" Home
answer "Save Failed"
cmp Quillbox.dat five.expected || { echo "the file Quillbox could not read was replaced" >&2; exit 1; }
[ -z "$(ls -A | grep -v -e '^Quillbox.dat$' -e '^Quillbox unsaved notes.dat$' -e '^five.expected$' -e '^Quillbox.dat.lock$' -e '^log$' -e '^xauth$' -e '^\.')" ] ||
  { echo "files appeared: $(ls -A)" >&2; exit 1; }
stop
echo "a changed data file was taken in and an unreadable one left alone"
