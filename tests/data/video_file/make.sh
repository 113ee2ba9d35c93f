#!/usr/bin/env bash
# Writes again the files of this folder that Debian's ffmpeg (with libtheora) makes; the others come
# from the tests' own encoder.
set -euo pipefail
cd "$(dirname "$0")"
# Two frames of one colour at the largest picture the engine plays: little data, 64 MiB a frame.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=blue:s=4096x4096:r=10 -frames:v 2 \
  -c:v libtheora -q:v 1 valid-4096-solid.ogv
# A fifth of a second of a tone in 32 and in 33 channels at 8 kHz (sox, oggenc) beside the pictures
# of valid-solid.ogv: the most channels the audio library plays, and one more.
for channels in 32 33; do
  sox -D -r 8000 -c "$channels" -n -b 16 -t raw - synth 0.2 sine 440 |
    oggenc -Q -r -B 16 -C "$channels" -R 8000 -q 0 -o "/tmp/sound-$channels.ogg" -
  ffmpeg -hide_banner -loglevel error -y -i valid-solid.ogv -i "/tmp/sound-$channels.ogg" -map 0:v -map 1:a \
    -c copy "valid-sound-$channels.ogv"
  rm "/tmp/sound-$channels.ogg"
done
