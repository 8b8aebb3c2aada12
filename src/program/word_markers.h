// The word-marker layer: the stored bytes of a compressed stream are its payload cut into 32-bit
// little-endian words, interleaved with marker words that only a holder of the marker table can strip.
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "program/word_marker_codes.h"

// Words move to and from the file or string in blocks of this size.
constexpr unsigned kWaterMarkBufferSize = 16384;

class WaterMarkIO {
 public:
  // The direction of a layer.
  enum Mode : int {
    kRead = 0,   // strips markers from stored words
    kWrite = 1,  // adds markers to payload words
  };

  // A layer over an open file, which it closes when it goes.
  WaterMarkIO(FILE* file, Mode mode);
  // A layer over a string: a read layer owns it and deletes it; a write layer appends to it.
  WaterMarkIO(std::string* text, Mode mode);
  // A read layer over size stored bytes in a block of OVMalloc_huge, which it releases when it goes.
  WaterMarkIO(unsigned char* block, size_t size);
  ~WaterMarkIO();
  WaterMarkIO(const WaterMarkIO&) = delete;
  WaterMarkIO& operator=(const WaterMarkIO&) = delete;

  // Delivers up to count payload bytes; fewer only at the end of the stored input or on a file error.
  unsigned Read(unsigned char* buffer, unsigned count);
  // A read layer over a block, before its first read: the whole payload, decoded in place at the start of the
  // block, which the caller then owns (release with OVFree_huge); its size in *size. The layer then delivers
  // nothing. Null for any other layer.
  unsigned char* Take_decoded_block(size_t* size);
  // Takes count payload bytes and returns count; 0 for a read layer or once Flush has stored a partial
  // word, since a word after it would be misaligned.
  unsigned Write(const unsigned char* data, unsigned count);
  // Stores every encoded word, then the 1 to 3 payload bytes of a partial word, and flushes the file.
  void Flush();
  // Whether the underlying file reports an error.
  bool HasError() const;
  // Payload bytes waiting for a whole word (0 to 3).
  unsigned Pending_count() const { return m_pending_count; }
  // Copies the marker table and clears the state.
  void Initialize();

 private:
  // States of the reader between words.
  enum ReadState : int {
    kStateNormal = 0,      // a word is data unless it is an active code word
    kStateDropNext = 1,    // the next word is filler
    kStateLiteral = 2,     // the next word is data
    kStateSkipping = 3,    // words are filler until m_skip_word comes again
    kStateSetEntry10 = 4,  // the next word becomes the code word of entry 10
    kStateSetEntry9 = 5,   // the next word becomes the code word of entry 9
  };

  void Rebuild_filter();
  bool May_be_code(uint32_t word) const;
  int Active_entry(uint32_t word) const;
  void Start_action(int entry, uint32_t word);
  unsigned Decode_word(uint32_t word, unsigned char* out);
  unsigned Decode_raw_words(unsigned char* out, unsigned room);
  bool Fill_raw_from_file();
  bool Top_up_raw();
  bool Refill();
  void Write_data_word(uint32_t word);
  void Start_interval();
  void Write_escape();
  void Write_marker();
  void Write_new_code_word(int action);
  void WriteWord(uint32_t word);
  void Store(const unsigned char* bytes, unsigned count);

  WaterMarkCode m_codes[kWaterMarkCodeCount];  // this stream's copy of the marker table
  std::bitset<1024> m_code_filter;              // a bit per active code word (Filter_bit); clear: no code
  FILE* m_file = nullptr;                       // the underlying file, or null
  std::string* m_text = nullptr;                // the underlying string, or null
  unsigned char* m_block = nullptr;             // the underlying block (read), or null
  Mode m_mode = kRead;                          // the direction
  unsigned char m_buffer[kWaterMarkBufferSize];  // decoded bytes (read) or encoded words to store (write)
  unsigned m_fill = 0;                          // bytes in m_buffer
  unsigned m_read_pos = 0;                      // next decoded byte to deliver (read)
  int m_state = kStateNormal;                   // a ReadState
  uint32_t m_skip_word = 0;                     // the code word that opened a skip
  bool m_input_ended = false;                   // no more raw bytes will come (read)
  std::vector<unsigned char> m_raw_buffer;      // raw bytes read from a file (read)
  const unsigned char* m_raw = nullptr;         // the raw input: m_raw_buffer or the string's bytes
  size_t m_raw_cursor = 0;                      // index of the first raw byte not yet decoded
  size_t m_raw_count = 0;                       // raw bytes not yet decoded
  unsigned char m_pending[4] = {};              // payload bytes of a partial word (write)
  unsigned m_pending_count = 0;                 // bytes in m_pending, 0 to 3 between calls
  uint32_t m_interval_length = 0;               // data words in the current interval
  uint32_t m_interval_count = 0;                // data words written since the interval began
  uint32_t m_marker_position = 0;               // where in the interval the marker goes
  uint32_t m_escape_word = 0;                   // the first active escape entry's word
  uint32_t m_second_escape = 0;                 // an escape word set during the stream, or 0
  bool m_sealed = false;                        // a partial word was stored: no more writes
};
