#!/usr/bin/env python3
"""Writes the small valid WAV files that seed wav_decode_fuzz (fuzz/seeds/wav_decode_fuzz)."""
import math
import os
import struct
import sys

KS_GUID_TAIL = bytes([0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71])


def chunk(cid, body, size=None, pad=True):
    out = cid + struct.pack("<I", len(body) if size is None else size) + body
    return out + (b"\0" if pad and len(body) % 2 else b"")


def fmt(tag, channels, rate, bits, extensible=False):
    align = channels * bits // 8
    body = struct.pack("<HHIIHH", 0xFFFE if extensible else tag, channels, rate, rate * align, align, bits)
    if extensible:
        body += struct.pack("<HHI", 22, bits, 3 if channels == 2 else 4)
        body += struct.pack("<H", tag) + KS_GUID_TAIL
    return chunk(b"fmt ", body)


def samples(tag, channels, bits, frames):
    values = [0.7 * math.exp(-i / 6.0) * (-1) ** i for i in range(frames) for _ in range(channels)]
    if tag == 3:
        return struct.pack("<%df" % len(values), *values)
    if bits == 8:
        return bytes(int(round(v * 127)) + 128 for v in values)
    full = 2 ** (bits - 1) - 1
    return b"".join(int(round(v * full)).to_bytes(4, "little", signed=True)[: bits // 8] for v in values)


def riff(chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def rf64(chunks, data_size):
    rest = b"".join(chunks)
    ds64 = struct.pack("<QQQI", 4 + 36 + len(rest), data_size, 0, 0)
    return b"RF64" + struct.pack("<I", 0xFFFFFFFF) + b"WAVE" + chunk(b"ds64", ds64) + rest


def seeds():
    frames = 24
    out = {}
    for tag, bits in ((1, 8), (1, 16), (1, 24), (1, 32), (3, 32)):
        for channels in (1, 2):
            name = "%s%d_%s.wav" % ("pcm" if tag == 1 else "float", bits, "mono" if channels == 1 else "stereo")
            out[name] = riff([fmt(tag, channels, 44100, bits), chunk(b"data", samples(tag, channels, bits, frames))])
    out["extensible_pcm24.wav"] = riff([fmt(1, 2, 48000, 24, True), chunk(b"data", samples(1, 2, 24, frames))])
    out["extensible_float.wav"] = riff([fmt(3, 1, 96000, 32, True), chunk(b"data", samples(3, 1, 32, frames))])
    data = samples(1, 1, 16, frames)
    out["rf64_marker.wav"] = rf64([fmt(1, 1, 48000, 16), chunk(b"data", data, 0xFFFFFFFF)], len(data))
    out["rf64_chunk_size.wav"] = rf64([fmt(1, 1, 48000, 16), chunk(b"data", data)], 0)
    odd = samples(1, 1, 8, 25)
    out["odd_chunks.wav"] = riff([chunk(b"JUNK", b"abc"), fmt(1, 1, 8000, 8), chunk(b"LIST", b"INFOx"),
                                  chunk(b"data", odd, pad=False)])
    # Longer than the head convolver, so the tail is built too.
    out["tail_pcm8.wav"] = riff([fmt(1, 1, 48000, 8), chunk(b"data", samples(1, 1, 8, 4000))])
    out["rate_192k.wav"] = riff([fmt(1, 1, 192000, 16), chunk(b"data", samples(1, 1, 16, 64))])
    return out


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "seeds", "wav_decode_fuzz")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
