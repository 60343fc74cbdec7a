#!/usr/bin/env python3
"""Writes the speech tests' sample sets with the wave module: OUT/8/votrax and OUT/16/votrax hold
A1 and STOP as 8-bit and as 16-bit mono WAVs of the same waveforms."""
import os
import sys
import wave

# Signed 8-bit waveforms; the 16-bit files hold the same values times 256.
WAVES = {
    "A1": [(i * 37) % 200 - 100 for i in range(400)],
    "STOP": [60 if (i // 10) % 2 else -60 for i in range(200)],
}


def write(path, bits, values):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(bits // 8)
        w.setframerate(10000)
        if bits == 8:
            w.writeframes(bytes((v + 128) & 0xFF for v in values))
        else:
            w.writeframes(b"".join((v * 256).to_bytes(2, "little", signed=True) for v in values))


def main():
    out = sys.argv[1]
    for bits in (8, 16):
        folder = os.path.join(out, str(bits), "votrax")
        os.makedirs(folder, exist_ok=True)
        for name, values in WAVES.items():
            write(os.path.join(folder, name + ".wav"), bits, values)


if __name__ == "__main__":
    main()
