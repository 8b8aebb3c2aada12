#!/usr/bin/env python3
"""Writes a sine-tone WAV file with the standard wave module: make_wav.py PATH RATE CHANNELS WIDTH SECONDS HZ"""
import array
import math
import sys
import wave

path, rate, channels, width, seconds, hz = sys.argv[1], *map(int, sys.argv[2:6]), float(sys.argv[6])
step = 2 * math.pi * hz / rate
if width == 1:
    tone = array.array('B', (128 + int(100 * math.sin(step * i)) for i in range(rate * seconds)))
else:
    tone = array.array('h', (int(16000 * math.sin(step * i)) for i in range(rate * seconds)))
samples = array.array(tone.typecode, [0]) * (len(tone) * channels)
for channel in range(channels):
    samples[channel::channels] = tone
if sys.byteorder == 'big':
    samples.byteswap()
with wave.open(path, 'wb') as out:
    out.setnchannels(channels)
    out.setsampwidth(width)
    out.setframerate(rate)
    out.writeframes(samples.tobytes())
