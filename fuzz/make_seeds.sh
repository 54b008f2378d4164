#!/usr/bin/env bash
# Makes the seed corpora in fuzz/corpus/ from a build's default content and small files made by
# the tools here (ImageMagick, sox). Run it again after a format change; minimised findings
# (finding-*) are kept. Usage: fuzz/make_seeds.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
cd "$(dirname "$0")"
out=$PWD/corpus
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
qaf=$build/KIBBO.QAF
for t in archive vx bmp wave midi pe_module stage_map stage_text recording history staff_text headless_script; do
  mkdir -p "$out/$t"
  find "$out/$t" -type f ! -name 'finding-*' -delete
done
entry() { "$build/kibbo-qaf" extract "$qaf" "$1" "$2" >/dev/null; }

# Archive: a few small entries of the default content in one archive, and an empty one.
mkdir -p "$work/qaf"
for e in A_VERSION STAGENUM MAP000 STAFFTXT KEY MOVE; do entry "$e" "$work/qaf/$e"; done
{
  echo "A_VERSION - A_VERSION"; echo "STAGENUM - STAGENUM"; echo "MAP000 - MAP000"
  echo "STAFFTXT - STAFFTXT"; echo "KEY VXC KEY"; echo "MOVE WAV MOVE"
} > "$work/qaf/small.manifest"
"$build/kibbo-qaf" pack "$work/qaf/small.manifest" "$out/archive/small.qaf" >/dev/null
head -c 64 /dev/zero > "$out/archive/empty.qaf"

# Packed pictures: small ones of the content, and one with opacity.
entry KEY "$out/vx/key.vxc"
entry FLAG "$out/vx/flag.vxc"
entry NUMERIC4 "$out/vx/numeric4.vxc"
convert -size 12x7 xc:none -fill '#c04080' -draw 'rectangle 2,1 9,5' -fill '#20a0e080' -draw 'point 0,0' "$work/alpha.png"
"$build/kibbo-vx" encode "$work/alpha.png" "$out/vx/alpha.vxa" >/dev/null

# Bitmaps: every depth and both run-length forms, 7x5 so that rows need padding.
convert -size 7x5 gradient:red-blue "$work/pic.png"
convert "$work/pic.png" -type bilevel BMP3:"$out/bmp/bits1.bmp"
convert "$work/pic.png" -colors 16 -type palette BMP3:"$out/bmp/bits4.bmp"
convert "$work/pic.png" -type palette -compress RLE BMP3:"$out/bmp/rle8.bmp"
convert "$work/pic.png" -type palette BMP3:"$out/bmp/bits8.bmp"
convert "$work/pic.png" -type truecolor BMP3:"$out/bmp/bits24.bmp"
convert "$work/pic.png" -define bmp:format=bmp4 -type truecolormatte BMP:"$out/bmp/bits32.bmp"
convert "$work/pic.png" -define bmp:subtype=RGB565 BMP:"$out/bmp/bits16.bmp"
convert "$work/pic.png" -type truecolor BMP2:"$out/bmp/core.bmp"

# Waves: the content's step sound, and a few milliseconds in every encoding the reader takes.
entry MOVE "$out/wave/move.wav"
sox -n -r 8000 -c 1 -b 8 "$out/wave/pcm8.wav" synth 0.01 sine 440
sox -n -r 11025 -c 2 -b 16 "$out/wave/pcm16.wav" synth 0.01 sine 440
sox -n -r 11025 -c 1 -e ima-adpcm "$out/wave/ima.wav" synth 0.02 sine 440
sox -n -r 11025 -c 2 -e ms-adpcm "$out/wave/msadpcm.wav" synth 0.02 sine 440

# Songs: the shortest of the content, and the same in a RIFF wrapper.
song=../content/songs/Visual.mid
if [ -n "$song" ]; then
  cp "$song" "$out/midi/song.mid"
  python3 - "$song" "$out/midi/song.rmi" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
chunk = b"data" + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")
open(sys.argv[2], "wb").write(b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"RMID" + chunk)
PY
fi

# Resource modules: the content's MDAT.DLL.
cp "$build/MDAT.DLL" "$out/pe_module/mdat.dll"

# Stage maps, binary and text.
entry MAP000 "$out/stage_map/map000"
entry MAP015 "$out/stage_map/map015"
entry DEMOMAP "$out/stage_map/demomap"
cp ../content/stages/stage000.txt ../content/stages/stage003.txt "$out/stage_text/"

# Recordings: a short one with its trailer, one with a pause, and the demonstration's steps.
printf '\0\0\3\1\377\377\377\377\4\0\0\0\350\3\0\0' > "$out/recording/short.did"
printf '\0\4\0\2\377\377\377\377\3\0\0\0\0\0\0\0' > "$out/recording/pause.did"
entry DEMOSTEP "$out/recording/demostep"

# Save data: what the game writes for its default content after a short run.
mkdir -p "$work/game"
cp "$qaf" "$build/MDAT.DLL" "$work/game/"
"$build/kibbo-headless" --dir "$work/game/" --until 3000 >/dev/null 2>&1 || true
[ -f "$work/game/HIST.DAT" ] && cp "$work/game/HIST.DAT" "$out/history/default.dat"

# The staff text.
entry STAFFTXT "$out/staff_text/stafftxt"
printf 'one\r\n\r\n:END\r\nafter' > "$out/staff_text/end"

# Headless scripts.
cat > "$out/headless_script/walk" <<'TXT'
# walk right twice, then look
1500 tap Right
+400 tap Right
+600 shot /tmp/after.png
TXT
cat > "$out/headless_script/menu" <<'TXT'
1000 press right 600 420
+50 release right 600 420
+100 menu ReTry
2000 key Shift down
+10 click 320 240
+10 key Shift up
+1 move 10 20
5000 quit
TXT
echo "seeds written to $out"
