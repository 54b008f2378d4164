#!/usr/bin/env bash
# The display cases of the real window, on an Xorg server with the dummy driver, without and
# with a window manager (openbox): another program changes the desktop's resolution (the window
# re-centres), and the game's own switch to 640x480 (Alt+Enter; the window lies at (0,0) while
# switched and goes back to its place after). Prints one line per check and fails on any.
#
# usage: scripts/check_display_cases.sh BUILD_DIR   (as root or with a server that may start)
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d /tmp/kibbo-display-XXXXXX)
display=":$((100 + $$ % 50))"
server=""
wm=""
game=""
cleanup() {
  [ -n "$game" ] && kill "$game" 2>/dev/null || true
  [ -n "$wm" ] && kill "$wm" 2>/dev/null || true
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/dummy.conf" <<'CONF'
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0 - 1000.0
    VertRefresh 5.0 - 200.0
    Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125
    Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066
    Modeline "640x480" 25.18 640 656 752 800 480 490 492 525
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1920x1080" "1280x1024" "640x480"
        Virtual 1920 1080
    EndSubSection
EndSection
CONF
cp "$build/KIBBO.QAF" "$build/MDAT.DLL" "$build/kibbo" "$work/"
Xorg "$display" -config "$work/dummy.conf" -noreset -nolisten tcp -logfile "$work/xorg.log" >/dev/null 2>&1 &
server=$!
sleep 2
export DISPLAY="$display" SDL_AUDIODRIVER=dummy
failed=0

position() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}
check() {  # name, got, wanted
  if [ "$2" = "$3" ]; then echo "ok   $1: $2"; else echo "FAIL $1: $2 (wanted $3)"; failed=1; fi
}
# The centre of a window of w x h on a screen of sw x sh, as the window manager may offset it by
# its decorations (the game's window has none), so only the numbers are compared.
centred() { echo "$(( ($3 - $1) / 2 )) $(( ($4 - $2) / 2 ))"; }

for with_wm in no yes; do
  if [ "$with_wm" = yes ]; then
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
  fi
  xrandr -s 1920x1080
  (cd "$work" && exec ./kibbo) >/dev/null 2>&1 &
  game=$!
  window=""
  for _ in $(seq 50); do
    window=$(xdotool search --name "Kibbo" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  sleep 4
  read -r x y w h < <(position "$window")
  check "wm=$with_wm start centred" "$x $y" "$(centred "$w" "$h" 1920 1080)"
  # Another program changes the resolution.
  xrandr -s 1280x1024
  sleep 2.5
  read -r x y w h < <(position "$window")
  check "wm=$with_wm re-centred on 1280x1024" "$x $y" "$(centred "$w" "$h" 1280 1024)"
  xrandr -s 1920x1080
  sleep 2.5
  read -r x0 y0 w h < <(position "$window")
  check "wm=$with_wm re-centred on 1920x1080" "$x0 $y0" "$(centred "$w" "$h" 1920 1080)"
  # The game's own switch and back.
  xdotool key --window "$window" alt+Return
  sleep 2
  read -r x y w h < <(position "$window")
  check "wm=$with_wm switched screen" "$(xrandr | awk '/current/{print $8 $9 $10}' | tr -d ,)" "640x480"
  check "wm=$with_wm window at (0,0) while switched" "$x $y" "0 0"
  xdotool key --window "$window" alt+Return
  sleep 2
  read -r x y w h < <(position "$window")
  check "wm=$with_wm back in its place" "$x $y" "$x0 $y0"
  kill "$game" 2>/dev/null || true
  wait "$game" 2>/dev/null || true
  game=""
done
exit $failed
