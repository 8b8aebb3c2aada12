// OVSound: the download and status side of a sound.
#include "host/ov_sound.h"

#include "host/resource_loader.h"

OVSound::OVSound(const std::string& url) : url_(url) {}

OVSound::~OVSound() {
  // The decoder was made from the resource's bytes or file, so it goes before the reference to the
  // resource is dropped.
  decoder_.reset();
  if (resource_) resource_->Release();
}

SoundObject* OVSound::StartDownload(bool required, std::vector<std::string> digests) {
  resource_ = ResourceLoader::Instance()->LoadSoundAsync(url_.c_str(), required, &digests);
  // No reference is added for the caller; the one kept here is dropped by the destructor.
  return resource_;
}

int OVSound::Get_download_status() { return resource_ ? resource_->dlStatus() : 4; }

int OVSound::Get_status() {
  if (!resource_) return OVSoundStatus::kNone;
  // Read once, since a loader worker may change the state between the tests. State 3, a finished
  // download whose digest did not match, still counts as loaded here.
  int state = resource_->dlStatus();
  if (state < 1 || state > 3) return OVSoundStatus::kNone;
  if (state == 1) return OVSoundStatus::kLoading;
  return Playing() ? OVSoundStatus::kPlaying : OVSoundStatus::kLoaded;
}

void OVSound::Block_until_done() {
  ResourceLoader::Instance()->Enable(true);
  if (resource_) resource_->BlockUntilDone();
}

bool OVSound::Valid() {
  if (!resource_) return false;
  int state = resource_->dlStatus();
  return state == 2 || state == 3;
}

std::string OVSound::LoadName() { return Valid() ? resource_->GetFile().Swizzle() : std::string(); }

AudioDecoder* OVSound::GetAudioDecoder() {
  // A failed attempt leaves decoder_ null, so the next call on a valid sound tries again.
  if (decoder_ || !Valid()) return decoder_.get();
  if (resource_->IsInline()) {
    const std::string* bytes = resource_->GetInlineData();
    if (bytes) decoder_.reset(AudioDecoder::NewAnyDecoder(*bytes));
  } else {
    decoder_.reset(AudioDecoder::NewAnyDecoder(resource_->GetFile()));
  }
  return decoder_.get();
}
