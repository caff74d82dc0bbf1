#!/usr/bin/env bash
# Photographs the note view's demo harness on the private display of scripts/with-display, with
# xcompmgr compositing: yellow, white and black notes in the light and the dark appearance; one
# hovered (the pointer moved over it with xdotool), one pinned with a reminder and the
# all-Spaces badge, one collapsed, one ringing. Then the alarm halos: a yellow and a white note
# ringing in each of the four looks, a focus flash (the one-shot aura) with the reminder
# countdown open on another note, and the reminder picker. Last the title bar's popovers (colour,
# delete, rename, Spaces) on a yellow and a black note, one flipped above a note at the bottom of
# the screen, and the share menu.
#   scripts/with-display tests/noteview/demo/screenshots.sh BUILD_DIR OUT_DIR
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

# note FILE TITLE COLOR X Y EXTRA BODY: a note file in $vault with its frame (origin bottom-left,
# y up).
note() {
  printf -- '---\ntitle: "%s"\ncreated: 2026-03-01T09:00:00Z\nposition_x: %s\nposition_y: %s\nsize_width: 280.0\nsize_height: 200.0\n%sopen: true\ncolor: %s\nopacity: 0.85\n---\n\n%s' \
    "$2" "$4" "$5" "$6" "$3" "$7" >"$vault/$1"
}

vault=$work/vault
mkdir -p "$vault"
note "Groceries.md" "Groceries" yellow 40 640 "" \
  $'# Groceries\n- [ ] oat milk\n- [x] lemons\n- bread, **sourdough**\n\nSee [the list](https://example.org) #errand\n'
note "Reading list.md" "Reading list" white 360 640 $'pinned: true\nreminder: 2026-12-01T08:30:00Z\n' \
  $'# Reading list\n1. *The Dispossessed*\n2. `man 7 signal`\n> finish chapter 3\n'
note "Night shift.md" "Night shift" black 680 640 $'allSpaces: false\n' \
  $'# Night shift\nCheck the backups at 02:00.\n\n```sh\nrsync -a ~/notes /mnt/backup\n```\n'
note "Stand-up.md" "Stand-up" yellow 1000 640 "" $'# Stand-up\nDemo the note view at 10:00.\n'
note "Collapsed.md" "Collapsed note" yellow 40 380 $'collapsed: true\n' $'# Collapsed note\nHidden body.\n'

xcompmgr >"$work/xcompmgr.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK >/dev/null 2>&1 && break
  sleep 0.05
done
sleep 0.3

for appearance in light dark; do
  rm -f "$work/ready"
  PINWHISTLE_APPEARANCE=$appearance "$build/noteview-demo" --vault "$work/vault" \
    --default-all-spaces false --ring "Stand-up.md" --pulse-every 0 --ready "$work/ready" --backdrop \
    >"$work/demo-$appearance.log" 2>&1 &
  demo=$!
  pids+=($demo)
  for _ in $(seq 1 200); do [ -e "$work/ready" ] && break; sleep 0.05; done
  [ -e "$work/ready" ] || { echo "screenshots: the demo did not start" >&2; cat "$work/demo-$appearance.log" >&2; exit 1; }
  # The pointer over the groceries note (x 40..320, top 60..260 on a 900-high screen).
  xdotool mousemove 180 160
  sleep 0.6
  import -window root "$out/noteview-$appearance.png"
  xdotool mousemove 1430 890
  kill "$demo"
  wait "$demo" 2>/dev/null || true
done

# shoot NAME WAIT ARGS...: runs the harness until it is ready, waits, photographs the screen.
shoot() {
  local name=$1 wait=$2
  shift 2
  rm -f "$work/ready"
  "$build/noteview-demo" --ready "$work/ready" --backdrop "$@" >"$work/demo-$name.log" 2>&1 &
  local demo=$!
  pids+=($demo)
  for _ in $(seq 1 200); do [ -e "$work/ready" ] && break; sleep 0.05; done
  [ -e "$work/ready" ] || { echo "screenshots: the demo did not start" >&2; cat "$work/demo-$name.log" >&2; exit 1; }
  sleep "$wait"
  import -window root "$out/$name.png"
  kill "$demo"
  wait "$demo" 2>/dev/null || true
}

vault=$work/rings
mkdir -p "$vault"
note "Stand-up.md" "Stand-up" yellow 140 480 "" $'# Stand-up\nDemo the halo at 10:00.\n'
note "Backup.md" "Backup" white 620 480 "" $'# Backup\nCheck the nightly backup.\n'
for style in bloom rings both aura; do
  shoot "halo-$style" 0.7 --vault "$vault" --halo-style "$style" --ring Stand-up.md --ring Backup.md
done

vault=$work/flash
mkdir -p "$vault"
later=$(date -u -d '+2 hours 5 minutes' +%Y-%m-%dT%H:%M:%SZ)
note "Found.md" "Found it" blue 140 480 "" $'# Found it\nThe note the palette picked.\n'
note "Later.md" "Later" green 620 520 "reminder: $later"$'\n' $'# Later\nA reminder to come.\n'
note "Plan.md" "Plan" pink 1040 520 "" $'# Plan\nNo reminder yet.\n'
shoot halo-flash-and-countdown 0.0 --vault "$vault" --flash Found.md --popover Later.md=countdown
shoot halo-picker 0.2 --vault "$vault" --popover Plan.md=picker

vault=$work/popovers
mkdir -p "$vault"
note "Groceries.md" "Groceries" yellow 120 600 $'allSpaces: true\n' \
  $'# Groceries\n- [ ] oat milk\n- [x] lemons\n- bread, **sourdough**\n'
note "Night shift.md" "Night shift" black 760 600 $'allSpaces: true\n' \
  $'# Night shift\nCheck the backups at 02:00.\n'
# A collapsed note whose strip is the screen's last 22 points (its file keeps the strip's size).
note "Low.md" "Low on the screen" blue 440 4 $'collapsed: true\n' $'# Low on the screen\n'
sed -i 's/^size_height: 200.0$/size_height: 22.0/' "$vault/Low.md"
for kind in color delete rename spaces; do
  for which in Groceries "Night shift"; do
    shoot "popover-$kind-${which%% *}" 0.3 --vault "$vault" --default-all-spaces false \
      --popover "$which.md=$kind"
  done
done
shoot popover-flipped 0.3 --vault "$vault" --default-all-spaces false --popover "Low.md=delete"
shoot share-menu 0.3 --vault "$vault" --default-all-spaces false --share Groceries.md

echo "screenshots: $out/noteview-{light,dark}.png" \
  "$out/halo-{bloom,rings,both,aura,flash-and-countdown,picker}.png" \
  "$out/popover-{color,delete,rename,spaces}-{Groceries,Night}.png $out/popover-flipped.png" \
  "$out/share-menu.png"
