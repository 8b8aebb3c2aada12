// The word-marker layer. Reader and writer share one marker table; entries 9 and 10 change during a stream
// in the same way on both sides, so the two stay in step word by word.
#include "program/word_markers.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "program/le_words.h"
#include "program/ovvm_random.h"

namespace {

// The bit of a word in the filter of code words: one of 1024, so that few data words are taken for codes.
unsigned Filter_bit(uint32_t word) { return (word * 0x9E3779B1u) >> 22; }

// The next interval length: 3 after 2 or less, seven times up to 1024, else 1024 less.
uint32_t Next_interval_length(uint32_t length) {
  if (length <= 2) return 3;
  if (length <= 1024) return length * 7;
  return length - 1024;
}

}  // namespace

WaterMarkIO::WaterMarkIO(FILE* file, Mode mode) : m_file(file), m_mode(mode) {
  Initialize();
  if (m_mode == kRead) {
    m_raw_buffer.resize(kWaterMarkBufferSize);
    m_raw = m_raw_buffer.data();
  }
}

WaterMarkIO::WaterMarkIO(std::string* text, Mode mode) : m_text(text), m_mode(mode) {
  Initialize();
  if (m_mode == kRead) {
    m_raw = reinterpret_cast<const unsigned char*>(m_text->data());
    m_raw_count = m_text->size();
    m_input_ended = true;
  }
}

WaterMarkIO::WaterMarkIO(unsigned char* block, size_t size) : m_block(block), m_mode(kRead) {
  Initialize();
  m_raw = m_block;
  m_raw_count = size;
  m_input_ended = true;
}

WaterMarkIO::~WaterMarkIO() {
  if (m_file) {
    std::fflush(m_file);
    std::fclose(m_file);
  }
  if (m_mode == kRead) delete m_text;
  OVFree_huge(m_block);
}

void WaterMarkIO::Initialize() {
  std::memcpy(m_codes, k_WaterMarkCodes, sizeof m_codes);
  m_fill = 0;
  m_read_pos = 0;
  m_state = kStateNormal;
  m_skip_word = 0;
  m_pending_count = 0;
  m_interval_length = 0;
  m_interval_count = 0;
  m_marker_position = 0;
  m_second_escape = 0;
  m_sealed = false;
  m_escape_word = 0;
  Rebuild_filter();
  for (const WaterMarkCode& code : m_codes) {
    if (code.active && code.action == kMarkEscape) {
      m_escape_word = code.word;
      break;
    }
  }
}

bool WaterMarkIO::HasError() const { return m_file && std::ferror(m_file); }

void WaterMarkIO::Rebuild_filter() {
  m_code_filter.reset();
  for (const WaterMarkCode& code : m_codes) {
    if (code.active) m_code_filter.set(Filter_bit(code.word));
  }
}

bool WaterMarkIO::May_be_code(uint32_t word) const { return m_code_filter[Filter_bit(word)]; }

int WaterMarkIO::Active_entry(uint32_t word) const {
  if (!May_be_code(word)) return -1;
  for (int i = 0; i < kWaterMarkCodeCount; ++i) {
    if (m_codes[i].active && m_codes[i].word == word) return i;
  }
  return -1;
}

// ---- reading ----

void WaterMarkIO::Start_action(int entry, uint32_t word) {
  switch (static_cast<WaterMarkAction>(m_codes[entry].action)) {
    case kMarkEscape: m_state = kStateLiteral; return;
    case kMarkDrop: m_state = kStateDropNext; return;
    case kMarkSkip:
      m_state = kStateSkipping;
      m_skip_word = word;
      return;
    case kMarkSetEntry10: m_state = kStateSetEntry10; return;
    case kMarkSetEntry9: m_state = kStateSetEntry9; return;
  }
  OVError(kErrBadCase, m_codes[entry].action, __FILE__, __LINE__, "marker action");
}

unsigned WaterMarkIO::Decode_word(uint32_t word, unsigned char* out) {
  switch (static_cast<ReadState>(m_state)) {
    case kStateNormal: {
      int entry = Active_entry(word);
      if (entry >= 0) {
        Start_action(entry, word);
        return 0;
      }
      Store_le32(word, out);
      return 4;
    }
    case kStateDropNext: m_state = kStateNormal; return 0;
    case kStateLiteral:
      Store_le32(word, out);
      m_state = kStateNormal;
      return 4;
    case kStateSkipping:
      if (word == m_skip_word) m_state = kStateNormal;
      return 0;
    case kStateSetEntry10:
    case kStateSetEntry9: {
      WaterMarkCode& code = m_codes[m_state == kStateSetEntry10 ? 10 : 9];
      code.word = word;
      code.active = 1;
      Rebuild_filter();
      m_state = kStateNormal;
      return 0;
    }
  }
  OVError(kErrBadCase, m_state, __FILE__, __LINE__, "marker reader state");
  return 0;
}

// Decodes raw words into out, which has room for at least one word; returns the bytes written. A data word
// outside the code filter is copied as it stands. Out may be the raw words themselves, or before them: no word
// decodes to more bytes than it takes.
unsigned WaterMarkIO::Decode_raw_words(unsigned char* out, unsigned room) {
  const unsigned char* raw = m_raw + m_raw_cursor;
  size_t words = std::min<size_t>(m_raw_count / 4, room / 4);
  unsigned fill = 0;
  for (size_t i = 0; i < words; ++i, raw += 4) {
    uint32_t word = Load_le32(raw);
    if (m_state == kStateNormal && !May_be_code(word)) {
      std::memmove(out + fill, raw, 4);
      fill += 4;
    } else {
      fill += Decode_word(word, out + fill);
    }
  }
  m_raw_cursor += words * 4;
  m_raw_count -= words * 4;
  if (m_input_ended && m_raw_count > 0 && m_raw_count < 4 && room - fill >= m_raw_count) {
    std::memmove(out + fill, raw, m_raw_count);
    fill += unsigned(m_raw_count);
    m_raw_cursor += m_raw_count;
    m_raw_count = 0;
  }
  return fill;
}

// Tops the raw buffer up from the file; false after a read error.
bool WaterMarkIO::Fill_raw_from_file() {
  std::memmove(m_raw_buffer.data(), m_raw_buffer.data() + m_raw_cursor, m_raw_count);
  m_raw_cursor = 0;
  size_t wanted = kWaterMarkBufferSize - m_raw_count;
  size_t got = std::fread(m_raw_buffer.data() + m_raw_count, 1, wanted, m_file);
  m_raw_count += got;
  if (got == wanted) return true;
  if (std::ferror(m_file)) {
    OVError(kErrFile, 0, __FILE__, __LINE__, "Couldn't read bytecode file.");
    return false;
  }
  m_input_ended = true;  // at the end of the file (a short read without an error ends the input too)
  return true;
}

// Tops the raw input up when it comes from a file; false after a read error.
bool WaterMarkIO::Top_up_raw() { return !m_file || m_input_ended || Fill_raw_from_file(); }

// Decodes the next block of raw words into the buffer; false after a read error.
bool WaterMarkIO::Refill() {
  m_fill = 0;
  m_read_pos = 0;
  if (!Top_up_raw()) return false;
  m_fill = Decode_raw_words(m_buffer, kWaterMarkBufferSize);
  return true;
}

unsigned WaterMarkIO::Read(unsigned char* buffer, unsigned count) {
  if (m_mode != kRead) return 0;
  unsigned delivered = 0;
  while (delivered < count) {
    if (m_read_pos >= m_fill) {
      if (m_input_ended && m_raw_count == 0) break;
      // Whole words are decoded straight into the caller's buffer; the buffer takes only a last partial one.
      if (count - delivered < 4) {
        if (!Refill()) break;
      } else {
        if (!Top_up_raw()) break;
        delivered += Decode_raw_words(buffer + delivered, count - delivered);
      }
      continue;
    }
    unsigned take = std::min(count - delivered, m_fill - m_read_pos);
    std::memcpy(buffer + delivered, m_buffer + m_read_pos, take);
    m_read_pos += take;
    delivered += take;
  }
  return delivered;
}

unsigned char* WaterMarkIO::Take_decoded_block(size_t* size) {
  if (!m_block || m_raw != m_block || m_raw_cursor != 0 || m_fill != 0 || m_raw_count > UINT_MAX) return nullptr;
  *size = Decode_raw_words(m_block, unsigned(m_raw_count));
  unsigned char* block = m_block;
  m_block = nullptr;
  m_raw = nullptr;
  return block;
}

// ---- writing ----

unsigned WaterMarkIO::Write(const unsigned char* data, unsigned count) {
  if (m_mode != kWrite || m_sealed) return 0;
  unsigned used = 0;
  if (m_pending_count > 0) {
    while (m_pending_count < 4 && used < count) m_pending[m_pending_count++] = data[used++];
    if (m_pending_count < 4) return count;
    Write_data_word(Load_le32(m_pending));
    m_pending_count = 0;
  }
  for (; count - used >= 4; used += 4) Write_data_word(Load_le32(data + used));
  while (used < count) m_pending[m_pending_count++] = data[used++];
  return count;
}

void WaterMarkIO::Write_data_word(uint32_t word) {
  if (m_interval_count >= m_interval_length) Start_interval();
  if (Active_entry(word) >= 0) {
    Write_escape();
  } else if (m_interval_count == m_marker_position) {
    Write_marker();
  }
  WriteWord(word);
  ++m_interval_count;
}

void WaterMarkIO::Start_interval() {
  m_interval_length = Next_interval_length(m_interval_length);
  m_interval_count = 0;
  m_marker_position = uint32_t(ovvm_random()) % m_interval_length;
}

void WaterMarkIO::Write_escape() {
  if (m_second_escape != 0 && (ovvm_random() & 4) != 0) {
    WriteWord(m_second_escape);
  } else {
    WriteWord(m_escape_word);
  }
}

void WaterMarkIO::Write_marker() {
  int entry;
  do {
    entry = ovvm_random() % kWaterMarkCodeCount;
  } while (!m_codes[entry].active);
  uint32_t code = m_codes[entry].word;
  WriteWord(code);
  switch (static_cast<WaterMarkAction>(m_codes[entry].action)) {
    case kMarkEscape: return;  // the data word that follows is taken literally
    case kMarkDrop: WriteWord(uint32_t(ovvm_random())); return;
    case kMarkSkip: {
      int fillers = ovvm_random() % 7;
      for (int i = 0; i < fillers; ++i) {
        uint32_t filler;
        do filler = uint32_t(ovvm_random());
        while (filler == code);
        WriteWord(filler);
      }
      WriteWord(code);
      return;
    }
    case kMarkSetEntry10:
    case kMarkSetEntry9: Write_new_code_word(m_codes[entry].action); return;
  }
  OVError(kErrBadCase, m_codes[entry].action, __FILE__, __LINE__, "marker action");
}

// Draws a fresh code word for entry 10 or 9, stores it and writes it.
void WaterMarkIO::Write_new_code_word(int action) {
  uint32_t word;
  do word = uint32_t(ovvm_random());
  while (word == 0 || Active_entry(word) >= 0);
  WaterMarkCode& target = m_codes[action == kMarkSetEntry10 ? 10 : 9];
  target.word = word;
  target.active = 1;
  Rebuild_filter();
  if (target.action == kMarkEscape) m_second_escape = word;
  WriteWord(word);
}

void WaterMarkIO::WriteWord(uint32_t word) {
  Store_le32(word, m_buffer + m_fill);
  m_fill += 4;
  if (m_fill == kWaterMarkBufferSize) {
    Store(m_buffer, m_fill);
    m_fill = 0;
  }
}

void WaterMarkIO::Store(const unsigned char* bytes, unsigned count) {
  if (count == 0) return;
  if (m_text) {
    m_text->append(reinterpret_cast<const char*>(bytes), count);
    return;
  }
  if (std::fwrite(bytes, 1, count, m_file) != count) {
    OVError(kErrFile, 0, __FILE__, __LINE__, "Couldn't write bytecode file.");
  }
}

void WaterMarkIO::Flush() {
  if (m_mode != kWrite) return;
  Store(m_buffer, m_fill);
  m_fill = 0;
  if (m_pending_count > 0) {
    Store(m_pending, m_pending_count);
    m_pending_count = 0;
    m_sealed = true;
  }
  if (m_file && std::fflush(m_file) != 0) {
    OVError(kErrFile, 0, __FILE__, __LINE__, "Couldn't write bytecode file.");
  }
}
