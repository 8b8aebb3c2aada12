// Sound files that the WAV reader does not read (AIFF, FLAC, Ogg Vorbis, MP3, WAV other than PCM and the rest
// that libsndfile reads), decoded by libsndfile to signed 16-bit little-endian samples, handed out by time.
// Mono and stereo stay as they are; more channels are mixed to mono.
#pragma once

#include <sndfile.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/audio_decoder.h"

class AudioDecoderSndfile : public AudioDecoder {
 public:
  explicit AudioDecoderSndfile(const OVFile& file);
  // Over bytes that must outlive the decoder.
  explicit AudioDecoderSndfile(const std::string* bytes);
  ~AudioDecoderSndfile() override;
  AudioDecoderSndfile(const AudioDecoderSndfile&) = delete;
  AudioDecoderSndfile& operator=(const AudioDecoderSndfile&) = delete;

  using AudioDecoder::Decode;
  int Decode(float& seconds, std::string& out) override;
  int Decode_appending(float& seconds, std::string& out) override;
  uint64_t Remaining_bytes() override;
  int SetPosition(float seconds) override;
  unsigned Channels() override { return info_.channels == 2 ? 2 : 1; }
  unsigned Source_channels() override { return unsigned(info_.channels); }
  unsigned SamplesPerSecond() override { return unsigned(info_.samplerate); }
  unsigned BytesPerSample() override { return 2; }
  std::string Format_name() override;

  // The bytes read through libsndfile's virtual input and the position in them.
  struct Memory {
    const std::string* bytes;
    sf_count_t position;
  };

 private:
  // Keeps the opened file when libsndfile found a sound of at least one frame with a usable rate.
  bool Accept(SNDFILE* file);
  // The frames left from the position.
  sf_count_t Frames_left() const { return info_.frames - position_; }

  SNDFILE* file_ = nullptr;        // null when not valid
  SF_INFO info_ = {};              // the file's format, rate, channels and length in frames
  Memory memory_ = {nullptr, 0};   // the memory source, unused for a file
  sf_count_t position_ = 0;        // the next frame handed out
  std::vector<short> piece_;       // frames read at a time
};
