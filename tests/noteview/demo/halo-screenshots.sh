#!/usr/bin/env bash
# Photographs the alarm halos of the note view's demo harness on the private display of
# scripts/with-display, with xcompmgr compositing: a yellow and a white note ringing in each of
# the four looks, then a focus flash (the one-shot aura) with the reminder countdown open on
# another note, and the reminder picker.
#   scripts/with-display tests/noteview/demo/halo-screenshots.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
out=$(mkdir -p "$2" && cd "$2" && pwd)
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# note FILE TITLE COLOR X Y EXTRA BODY: a note file with its frame (origin bottom-left, y up).
note() {
  printf -- '---\ntitle: "%s"\ncreated: 2026-03-01T09:00:00Z\nposition_x: %s\nposition_y: %s\nsize_width: 280.0\nsize_height: 200.0\n%sopen: true\ncolor: %s\nopacity: 0.85\n---\n\n%s' \
    "$2" "$4" "$5" "$6" "$3" "$7" >"$1"
}

mkdir -p "$work/rings" "$work/flash"
note "$work/rings/Stand-up.md" "Stand-up" yellow 140 480 "" $'# Stand-up\nDemo the halo at 10:00.\n'
note "$work/rings/Backup.md" "Backup" white 620 480 "" $'# Backup\nCheck the nightly backup.\n'
later=$(date -u -d '+2 hours 5 minutes' +%Y-%m-%dT%H:%M:%SZ)
note "$work/flash/Found.md" "Found it" blue 140 480 "" $'# Found it\nThe note the palette picked.\n'
note "$work/flash/Later.md" "Later" green 620 520 "reminder: $later"$'\n' $'# Later\nA reminder to come.\n'
note "$work/flash/Plan.md" "Plan" pink 1040 520 "" $'# Plan\nNo reminder yet.\n'

xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)
sleep 0.5

# shoot NAME ARGS...: runs the harness until it is ready, waits, photographs the screen.
shoot() {
  local name=$1 wait=$2
  shift 2
  rm -f "$work/ready"
  "$build/noteview-demo" --ready "$work/ready" --backdrop "$@" >"$work/demo-$name.log" 2>&1 &
  local demo=$!
  pids+=($demo)
  for _ in $(seq 1 200); do [ -e "$work/ready" ] && break; sleep 0.05; done
  [ -e "$work/ready" ] || { echo "halo-screenshots: the demo did not start" >&2; cat "$work/demo-$name.log" >&2; exit 1; }
  sleep "$wait"
  import -window root "$out/halo-$name.png"
  kill "$demo"
  wait "$demo" 2>/dev/null || true
}

for style in bloom rings both aura; do
  shoot "$style" 0.7 --vault "$work/rings" --halo-style "$style" --ring Stand-up.md --ring Backup.md
done
shoot flash-and-countdown 0.0 --vault "$work/flash" --flash Found.md --popover Later.md=countdown
shoot picker 0.2 --vault "$work/flash" --popover Plan.md=picker
echo "halo-screenshots: $out/halo-{bloom,rings,both,aura,flash-and-countdown,picker}.png"
