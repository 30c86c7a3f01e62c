#!/usr/bin/env bash
# Writes seed inputs for the two fuzz targets into DIR/tag_file and DIR/id3v2_body: a
# short tagged file of every format the own parser reads, made by ffmpeg, and the
# bodies of their ID3v2 tags. Without seeds the fuzzer rarely gets past the magic
# bytes, since the format checks compare through Qt, which is not instrumented.
set -euo pipefail
out=${1:?usage: make-seeds.sh DIR}
mkdir -p "$out/tag_file" "$out/id3v2_body"

tags=(-metadata "title=Titel" -metadata "artist=Artiest" -metadata "album=Album"
      -metadata "genre=(17)Rock" -metadata "date=2003-05-01")
make() {
    local name=$1
    shift
    ffmpeg -nostdin -loglevel error -y -f lavfi -i "sine=frequency=440:duration=0.02" \
        "$@" "${tags[@]}" "$out/tag_file/$name"
}
make id3v24.mp3 -metadata TBPM=120
make id3v23.mp3 -id3v2_version 3 -metadata TBPM=120.5
make info.wav
make rf64.wav -rf64 always
make id3.aiff -write_id3v2 1 -metadata TBPM=120
make plain.aiff
make comments.flac -metadata BPM=128

# ffmpeg writes no "id3 " chunk into WAV files: add one holding the MP3's tag.
python3 - "$out/tag_file" <<'EOF'
import struct, sys
folder = sys.argv[1]
wav = open(folder + '/info.wav', 'rb').read()
tag = open(folder + '/id3v24.mp3', 'rb').read()
tag = tag[:10 + ((tag[6] << 21) | (tag[7] << 14) | (tag[8] << 7) | tag[9])]
chunk = b'id3 ' + struct.pack('<I', len(tag)) + tag + (b'\0' if len(tag) % 2 else b'')
body = wav[8:] + chunk
open(folder + '/id3.wav', 'wb').write(b'RIFF' + struct.pack('<I', len(body)) + body)
EOF

# An ID3v2 body seed is the major version, the header flags and the tag after its header.
for file in "$out"/tag_file/*; do
    python3 - "$file" "$out/id3v2_body/$(basename "$file").id3" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
at = data.find(b'ID3')
if at < 0 or len(data) < at + 10:
    sys.exit(0)
header = data[at:at + 10]
size = (header[6] << 21) | (header[7] << 14) | (header[8] << 7) | header[9]
open(sys.argv[2], 'wb').write(bytes([header[3], header[5]]) + data[at + 10:at + 10 + size])
EOF
done
