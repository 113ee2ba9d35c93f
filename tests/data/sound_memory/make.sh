#!/usr/bin/env bash
# Writes the sound files of this folder again (Debian's sox and flac): silence, which FLAC packs into
# a few bytes a block, so that small files decode to many samples. The limit they stand at is three
# minutes of stereo at 48 kHz: 17,280,000 samples, 8,640,000 stereo frames.
set -euo pipefail
cd "$(dirname "$0")"
# Silence as raw 16-bit samples: rate, channels, frames.
silence() { sox -D -r "$1" -c "$2" -n -b 16 -t raw - trim 0 "$3s"; }
# Blocks of 65535 frames, no padding block or seek table: the file holds little beyond the audio.
encode() {
  flac --force-raw-format --endian=little --sign=signed --bps=16 --sample-rate="$1" --channels="$2" \
    --lax -b 65535 -8 -s --no-padding --no-seektable "${@:3}" -
}
# A whole sound to show what the decode of one takes: a minute of stereo at 44.1 kHz.
silence 44100 2 2646000 | encode 44100 2 -f -o silence-60s-stereo.flac
# A frame over the limit (by the count its header gives).
silence 48000 2 8640001 | encode 48000 2 -f -o silence-a-frame-over-the-sample-limit.flac
# Eight minutes of mono written to a pipe: no count in the header, so reading finds the length.
silence 48000 1 23040000 | encode 48000 1 -c 2>/dev/null > silence-8min-mono-unknown-length.flac
