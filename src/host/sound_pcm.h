// Sample conversion: a decoder's PCM to the output's signed 16-bit stereo frames at the output's rate, a piece at
// a time as the sound plays, so that a sound costs the same small memory however long it lasts. libsamplerate
// changes the rate; a sound at the output's rate is copied.
#pragma once

#include <samplerate.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/audio_decoder.h"

class SoundStream {
 public:
  // The decoder's sound from its start; the decoder must outlive the stream and is read only through it.
  SoundStream(AudioDecoder& decoder, int rate);
  ~SoundStream();
  SoundStream(const SoundStream&) = delete;
  SoundStream& operator=(const SoundStream&) = delete;

  // The sound's length in output frames: from the decoder's length, and once the sound has ended, the frames
  // it delivered. 0 for a rate that is not converted.
  size_t Frames() const { return length_; }
  // The output frame Read gives next.
  size_t Position() const { return position_; }
  // Moves to an output frame: the decoder goes to the matching time, less what the converter's filter looks
  // back on, and conversion starts afresh there.
  void Seek(size_t frame);
  // Up to count stereo frames from the position into out; fewer only at the end of the sound. The count given.
  size_t Read(int16_t* out, size_t count);

 private:
  // Decodes the next piece of the sound onto the frames waiting for conversion; at the end, marks it decoded.
  void Decode_piece();
  // Up to count output frames from the waiting ones into out; the count made. 0 with `drained_` set at the end.
  size_t Convert(int16_t* out, size_t count);
  size_t Waiting() const { return waiting_.size() / 2 - waiting_at_; }

  AudioDecoder& decoder_;
  int from_;                             // the decoder's rate
  int to_;                               // the output's rate
  SRC_STATE* converter_ = nullptr;       // libsamplerate's state; null when the rates are equal
  size_t length_ = 0;                    // output frames of the whole sound
  size_t position_ = 0;                  // the next output frame given
  size_t skip_ = 0;                      // output frames before the position, converted and not given
  bool decoded_ = false;                 // the decoder has nothing more from this position
  bool drained_ = false;                 // every decoded frame is converted and given
  std::string raw_;                      // the piece decoded last
  std::vector<int16_t> waiting_;         // decoded stereo frames not yet converted, from frame waiting_at_ on
  size_t waiting_at_ = 0;
  std::vector<float> in_, out_;          // the converter's buffers
};
