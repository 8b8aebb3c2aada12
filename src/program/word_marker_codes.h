// The marker table of the word-marker layer. Part of the applet file format: never change it.
#pragma once

#include <cstdint>

// What a code word does to the words after it.
enum WaterMarkAction : int32_t {
  kMarkEscape = 0,     // the next word is data, even when it equals a code word
  kMarkDrop = 1,       // the next word is filler
  kMarkSkip = 2,       // filler words follow until the same code word comes again
  kMarkSetEntry10 = 3,  // the next word becomes the code word of entry 10
  kMarkSetEntry9 = 4,   // the next word becomes the code word of entry 9
};

// One entry of the marker table.
struct WaterMarkCode {
  uint32_t word;   // the code word, as a 32-bit little-endian word of the stored stream
  uint8_t active;  // whether the word is a code word now
  int32_t action;  // a WaterMarkAction
};

constexpr int kWaterMarkCodeCount = 11;

// Every stream starts from a fresh copy. Entries 9 and 10 may be given new words during a stream, so the
// escape entry that the writer relies on stands among entries 0 to 8; entry 9 is a second escape.
inline constexpr WaterMarkCode k_WaterMarkCodes[kWaterMarkCodeCount] = {
    {0x41613CC0u, 1, kMarkEscape},
    {0x709CA5A3u, 1, kMarkDrop},
    {0x6DDF928Au, 1, kMarkSkip},
    {0x0BFBF66Bu, 1, kMarkSetEntry10},
    {0x634434CCu, 1, kMarkSetEntry9},
    {0x5FDCDE2Bu, 1, kMarkDrop},
    {0x4A97BD71u, 1, kMarkSkip},
    {0x99B3115Cu, 1, kMarkDrop},
    {0x22B81159u, 1, kMarkSetEntry10},
    {0xC3B679FCu, 1, kMarkEscape},
    {0x8FFC395Fu, 1, kMarkDrop},
};
