#!/usr/bin/env bash
# Writes seed inputs for the fuzz targets: into DIR/tag_file and DIR/id3v2_body a
# short tagged file of every format the own parser reads, made by ffmpeg, and the
# bodies of their ID3v2 tags; into DIR/remote_request, DIR/stream_head, DIR/playlist
# and DIR/icy_metadata the request heads, response heads, play lists and metadata
# blocks network peers send. Without seeds the fuzzer rarely gets past the magic
# bytes, since the format checks compare through Qt, which is not instrumented.
set -euo pipefail
out=${1:?usage: make-seeds.sh DIR}
mkdir -p "$out/tag_file" "$out/id3v2_body" "$out/remote_request" "$out/stream_head" "$out/playlist" \
    "$out/icy_metadata"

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

# What network peers send, written byte for byte.
python3 - "$out" <<'EOF'
import os, sys
out = sys.argv[1]
def write(folder, name, data):
    open(os.path.join(out, folder, name), 'wb').write(data)

# Request heads as the server hands them over: without the closing blank line.
write('remote_request', 'get', b'GET /api/status HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nUser-Agent: curl/8.5\r\nAccept: */*')
write('remote_request', 'post-origin', b'POST /api/press?knop=start&deck=1&pin=1234 HTTP/1.1\r\n'
      b'Host: studio.local:8080\r\nOrigin: http://studio.local:8080\r\nContent-Length: 0')
write('remote_request', 'cross-site', b'POST /api/press?knop=stop HTTP/1.1\r\nHost: [::1]:8080\r\n'
      b'Origin: https://elders.example:8443\r\nCookie: a=b')
write('remote_request', 'encoded', b'GET /pad%20met%2Fslash?a=%C3%A9&a=2&b=+x+&%ZZ=1&leeg= HTTP/1.0\r\n'
      b'HOST:\t[fe80::1%25eth0]:80 \t\r\nORIGIN: null')
write('remote_request', 'odd', b'get  http://andere/pad?x=1#frag  HTTP/1.1  extra\r\n:leeg\r\nGeenDubbelepunt\r\n'
      b'Host: user@host:99999\r\nOrigin: ws://host\xff\xfe')

# Response heads (with their blank line) and chunked bodies after them.
icecast = (b'HTTP/1.0 200 OK\r\nServer: Icecast 2.4.4\r\nDate: Thu, 31 Dec 2026 12:00:00 GMT\r\n'
           b'Content-Type: audio/mpeg\r\nCache-Control: no-cache, no-store\r\nExpires: Mon, 26 Jul 1997 05:00:00 GMT\r\n'
           b'Pragma: no-cache\r\nicy-br:128\r\nice-audio-info: ice-samplerate=44100;ice-bitrate=128;ice-channels=2\r\n'
           b'icy-description:Vorn test\r\nicy-genre:Pop\r\nicy-name:Radio Vorn\r\nicy-pub:0\r\nicy-metaint:16000\r\n\r\n')
write('stream_head', 'icecast', icecast)
write('stream_head', 'icy', b'ICY 200 OK\r\nicy-notice1:<BR>This stream requires Winamp<BR>\r\n'
      b'icy-name:Radio Vorn\r\nicy-genre:Jazz\r\nicy-url:http://radio.example\r\ncontent-type:audio/aacp\r\n'
      b'icy-pub:1\r\nicy-metaint:8192\r\nicy-br:64\r\n\r\n')
write('stream_head', 'redirect', b'HTTP/1.1 302 Found\r\nLocation: https://andere.example/stream.mp3?x=1\r\n'
      b'Content-Length: 0\r\n\r\n')
write('stream_head', 'chunked', b'HTTP/1.1 200 OK\r\nContent-Type: audio/x-scpls; charset=utf-8\r\n'
      b'Transfer-Encoding: chunked\r\nX-Folded: a\r\n\t b\r\n\r\n'
      b'1a\r\nabcdefghijklmnopqrstuvwxyz\r\n10;naam=waarde\r\n0123456789abcdef\r\n0\r\nTrailer: x\r\n\r\n')
write('stream_head', 'chunk-lines', b'HTTP/1.1 404 Not Found\r\n\r\nFFFFFFFFFFFFFFF\r\n0x10\r\n-1\r\n 7 ; ext\r\n'
      b'10000000000000000\r\n\r\n')
write('stream_head', 'bare-lf', b'HTTP/1.1 200 OK\nContent-Type: audio/mpeg\nContent-Length: 123456\n\n')

# Play lists as .pls, .m3u and an extended .m3u8, some with odd bytes.
write('playlist', 'radio.pls', b'[playlist]\r\nNumberOfEntries=2\r\nFile1=http://stream.example:8000/live.mp3\r\n'
      b'Title1=Radio Vorn\r\nLength1=-1\r\nFile2=https://backup.example/live.aac\r\nVersion=2\r\n')
write('playlist', 'radio.m3u', b'#EXTM3U\n#EXTINF:-1,Radio Vorn\nhttp://user:geheim@stream.example/live\n')
write('playlist', 'utf8.m3u8', '\ufeff#EXTM3U\r\n#EXTINF:-1,Zender é\r\n\r\nhttps://[::1]:8443/pad%20x?q=1\r\n'.encode('utf-8'))
write('playlist', 'latin1.pls', b'[playlist]\nfile1 = ftp://niet\nFILE2=http://\xe9t\xe9.example/\xff\nfile3=http:/kapot\n'
      b'\x0bhttp://na.verticale.tab/\x85')

# ICY metadata: two bytes of interval and piece size, then audio and metadata blocks.
def block(text):
    units = (len(text) + 15) // 16
    return bytes([units]) + text.ljust(units * 16, b'\0')
def stream(interval, blocks):
    data = bytes([(interval - 1) >> 8, (interval - 1) & 0xff])
    for b in blocks:
        data += b'\x55' * interval + b
    return data
write('icy_metadata', 'titles', stream(16, [block(b"StreamTitle='Artiest - Titel';StreamUrl='http://x';"),
                                           b'\0', block(b"StreamTitle='';")]))
write('icy_metadata', 'quotes', stream(32, [block(b"StreamTitle='Guns N' Roses - Don't Cry';"),
                                           block("StreamTitle='Café – Ça va';".encode('utf-8')),
                                           block(b"StreamTitle='\xe9t\xe9 \xff\x00x';")]))
write('icy_metadata', 'largest', stream(1, [bytes([255]) + (b"StreamTitle='" + b'a' * 4064 + b"';")[:4080]]))
write('icy_metadata', 'unterminated', stream(64, [block(b"StreamTitle='geen einde"), bytes([9]) + b'kort']))
EOF
