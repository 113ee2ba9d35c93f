#!/usr/bin/env bash
# Writes again the files of this folder that Debian's ffmpeg (with libtheora) makes; the others come
# from the tests' own encoder.
set -euo pipefail
cd "$(dirname "$0")"
# Two frames of one colour at the largest picture the engine plays: little data, 64 MiB a frame.
ffmpeg -hide_banner -loglevel error -y -f lavfi -i color=c=blue:s=4096x4096:r=10 -frames:v 2 \
  -c:v libtheora -q:v 1 valid-4096-solid.ogv
