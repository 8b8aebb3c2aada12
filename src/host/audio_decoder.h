// The WAV reader: PCM RIFF/WAVE data from a file or from bytes in memory, sought by time and handed out as
// raw little-endian sample bytes by time, one block of at most 262144 bytes read at a time. Other sound data
// goes to libsndfile's decoder (host/sndfile_decoder.h) through NewAnyDecoder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "foundation/file.h"

// What playing a sound may cost: the samples it holds a second (channels x rate), which decoding and
// converting it take; a sound past the setting is refused.
constexpr const char* kSoundSamplesSetting = "Security/SoundSamplesPerSecond";
constexpr uint64_t kDefaultSoundSamples = 1536000;  // 8 channels at 192,000 Hz

// The byte source of a decoder: a file it owns, or bytes the caller keeps alive.
class FileWrapper {
 public:
  FileWrapper() = default;
  ~FileWrapper();
  FileWrapper(const FileWrapper&) = delete;
  FileWrapper& operator=(const FileWrapper&) = delete;

  // Makes the file the source (closing any earlier one); false when it cannot be opened.
  bool Use_file(const OVFile& file);
  // Makes the bytes the source at position 0 (closing any earlier file).
  void Use_memory(const std::string* bytes);

  // Up to n bytes from the position into out; true when exactly n bytes came.
  bool read(uint32_t n, std::string& out);
  // Up to n bytes from the position as a view: into the memory source, else into storage, which the
  // view then shows. True when exactly n bytes came.
  bool read(uint32_t n, std::string& storage, std::string_view& out);
  // Moves the position by offset bytes (a chunk skip).
  bool skip(uint64_t offset);
  // Moves the position to offset bytes from the start.
  bool seek(uint64_t offset);
  // The source's length in bytes.
  uint64_t length();
  // The read position.
  uint64_t tell();

 private:
  void Close();

  FILE* file_ = nullptr;                // owned; unused while memory_ is set
  const std::string* memory_ = nullptr;  // not owned
  uint64_t position_ = 0;                // the read position in memory_
};

// A decoder of sound data.
class AudioDecoder {
 public:
  virtual ~AudioDecoder() = default;

  // A WAV decoder over the file, or null when it is not readable WAV data, holds more samples a second than
  // the setting allows or is not a regular file (both said on standard error).
  static AudioDecoder* NewDecoder(const OVFile& file);
  // A WAV decoder over the bytes (which must outlive it), or null as above.
  static AudioDecoder* NewDecoder(const std::string& bytes);
  // A decoder of any sound the player reads: the WAV reader's, else libsndfile's; null when neither reads it,
  // when it holds more samples a second than the setting allows, or when the file is not a regular file (both
  // said on standard error).
  static AudioDecoder* NewAnyDecoder(const OVFile& file);
  static AudioDecoder* NewAnyDecoder(const std::string& bytes);

  // Up to seconds of sound into out; seconds becomes the time delivered. 0 more data follows, 1 end of
  // data reached, 2 decoder not valid.
  virtual int Decode(float& seconds, std::string& out) = 0;
  // As Decode, appending to out.
  virtual int Decode_appending(float& seconds, std::string& out) = 0;
  // The sample bytes left to decode, at most what the source still holds.
  virtual uint64_t Remaining_bytes() = 0;
  // Moves the read position: 0 positioned, 1 at or past the end, 2 not valid or the seek failed.
  virtual int SetPosition(float seconds) = 0;
  virtual unsigned Channels() = 0;
  // The channels the data holds, which may be mixed to fewer.
  virtual unsigned Source_channels() { return Channels(); }
  virtual unsigned SamplesPerSecond() = 0;
  virtual unsigned BytesPerSample() = 0;
  // The data's format in words, for the console.
  virtual std::string Format_name() = 0;
  // The whole remaining sound; empty for a decoder that is not valid.
  void Decode(std::string& all);

  bool valid = true;  // false when the data cannot be read
};

// PCM WAV data: format tag 1, one or two channels, 1 to 32 bits per sample, 1 to 384000 samples per second.
class AudioDecoderWAV : public AudioDecoder {
 public:
  explicit AudioDecoderWAV(const OVFile& file);
  explicit AudioDecoderWAV(const std::string* bytes);

  using AudioDecoder::Decode;
  int Decode(float& seconds, std::string& out) override;
  int Decode_appending(float& seconds, std::string& out) override;
  uint64_t Remaining_bytes() override;
  int SetPosition(float seconds) override;
  unsigned Channels() override { return channels_; }
  unsigned SamplesPerSecond() override { return samples_per_second_; }
  unsigned BytesPerSample() override { return bytes_per_sample_; }
  std::string Format_name() override;
  // Bytes of one second of sound.
  unsigned BytesPerSecond() const { return bytes_per_second_; }

 private:
  // Reads the header once the source is set; false when it is not PCM WAV data.
  bool InitRead();
  // Reads the format chunk's fields; false when they are refused.
  bool Read_format(uint32_t size);
  // Finds the chunk with the id, giving its size; false when a header cannot be read in full.
  bool SkipToChunk(const char* id, uint32_t& size);
  bool Read_chunk_header(std::string& id, uint32_t& size);
  // Reads the block at block start from the source's position. A block cut short by the end of the source
  // keeps its whole frames; false when not one whole frame came.
  bool ReadBlock();
  // The bytes of whole frames in seconds of sound (0 for none, huge for more than any data).
  uint64_t Bytes_for(float seconds) const;

  uint32_t channels_ = 0;
  uint32_t samples_per_second_ = 0;
  uint32_t bytes_per_sample_ = 0;   // bits per sample / 8, rounded up
  uint32_t bytes_per_second_ = 0;   // channels x samples per second x bytes per sample
  std::string block_storage_;       // the block read last from a file
  std::string_view block_;          // the block read last: into the memory source or block_storage_
  uint32_t data_size_ = 0;          // the "data" chunk's size
  uint32_t read_position_ = 0;      // the next byte to hand out, from the first sample byte
  uint32_t block_start_ = 0;        // the block's first byte, from the first sample byte
  uint64_t data_offset_ = 0;        // the first sample byte in the source
  bool block_valid_ = false;        // the block holds the bytes from block start on
  FileWrapper source_;
};
