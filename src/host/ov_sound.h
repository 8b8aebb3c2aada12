// OVSound: a sound an applet plays by URL. It owns the download of its file through the resource loader and
// answers status questions; playback belongs to the derived output class.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/audio_decoder.h"

class SoundObject;

// Sound status as the applet sees it.
namespace OVSoundStatus {
enum e {
  kNone = 1,     // no resource, or its download failed or is invalid
  kLoading = 2,  // the download is under way
  kLoaded = 3,   // loaded and not playing
  kPlaying = 4,  // loaded and playing
};
}

class OVSound {
 public:
  explicit OVSound(const std::string& url);
  virtual ~OVSound();
  OVSound(const OVSound&) = delete;
  OVSound& operator=(const OVSound&) = delete;

  // Whether the sound is audibly playing now.
  virtual bool Playing() = 0;
  // Starts playback at start seconds.
  virtual void Play(float start) = 0;
  // Stops playback, keeping the position.
  virtual void Stop() = 0;
  // Moves the play position to seconds (absolute) or by seconds (relative).
  virtual void Set_position(float seconds, bool absolute) = 0;
  virtual float Get_position() = 0;
  virtual void Set_looping(bool looping) = 0;
  virtual bool Get_looping() = 0;
  virtual void Set_volume(float volume) = 0;
  virtual float Get_volume() = 0;

  // Queues the download of the sound's file; the resource object it keeps.
  SoundObject* StartDownload(bool required, std::vector<std::string> digests);
  // 1 none, 2 loading, 3 loaded, 4 playing.
  int Get_status();
  // The resource's download state, 4 without a resource.
  int Get_download_status();
  // Waits until the download has finished.
  void Block_until_done();
  // A resource exists and its download finished (digest matching or not).
  bool Valid();
  // The path of the downloaded file; empty when not valid or when the bytes are inline.
  std::string LoadName();
  // The decoder over the sound's bytes, made on first use; null when not valid or not sound data the player
  // reads.
  AudioDecoder* GetAudioDecoder();

  const std::string& Url() const { return url_; }

 private:
  SoundObject* resource_ = nullptr;          // one reference, or null before StartDownload
  std::string url_;                          // the URL or resource name as the applet gave it
  std::unique_ptr<AudioDecoder> decoder_;    // made by GetAudioDecoder
};
