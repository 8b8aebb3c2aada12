// The least resource loader: objects and their state; nothing is fetched.
#include "host/resource_loader.h"

#include <chrono>

#include "foundation/exit.h"
#include "host/check_events.h"
#include "render/images.h"

namespace {

ResourceLoader* m_pSingleton = nullptr;  // the instance or null
std::mutex m_masterLock;                 // guards creation of the instance

}  // namespace

int ResourceObject::dlStatus() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!valid_) return 4;
  if (!done_) return 1;
  return digest_ok_ ? 2 : 3;
}

void ResourceObject::BlockUntilDone() {
  std::unique_lock<std::mutex> hold(lock_);
  while (!done_) {
    hold.unlock();
    CheckEvents();
    hold.lock();
    done_condition_.wait_for(hold, std::chrono::milliseconds(100), [this] { return done_; });
  }
}

void ResourceObject::SetDone(bool done) {
  std::lock_guard<std::mutex> hold(lock_);
  done_ = done;
  done_condition_.notify_all();
}

void ResourceObject::SetValid(bool valid) {
  std::lock_guard<std::mutex> hold(lock_);
  valid_ = valid;
}

void ResourceObject::SetDigestOk(bool digest_ok) {
  std::lock_guard<std::mutex> hold(lock_);
  digest_ok_ = digest_ok;
}

ImageObject::ImageObject(bool alpha, bool required, const std::vector<std::string>* digests)
    : alpha_(alpha), required_(required), digests_(digests == nullptr ? std::vector<std::string>() : *digests) {}

ImageObject::~ImageObject() { delete image_; }

ImageObject* ImageObject::Create(bool alpha, bool required, const std::vector<std::string>* digests) {
  return new ImageObject(alpha, required, digests);
}

const image_type* ImageObject::DecodedImage() {
  std::lock_guard<std::mutex> hold(lock_);
  return image_;
}

void ImageObject::SetDecodedImage(image_type* image) {
  std::lock_guard<std::mutex> hold(lock_);
  delete image_;
  image_ = image;
}

ResourceLoader* ResourceLoader::Instance() {
  std::lock_guard<std::mutex> hold(m_masterLock);
  if (m_pSingleton == nullptr) {
    m_pSingleton = new ResourceLoader();
    OVAtExit(Destroyer, nullptr, "ResourceLoader::Destroyer");
  }
  return m_pSingleton;
}

void ResourceLoader::Destroyer(void*) {
  std::lock_guard<std::mutex> hold(m_masterLock);
  if (m_pSingleton != nullptr) m_pSingleton->Release();
  m_pSingleton = nullptr;
}

void ResourceLoader::Enable(bool) {}

// Without workers nothing can be found: the object ends at once as invalid.
ImageObject* ResourceLoader::LoadImageAsync(const char*, bool alpha, bool required,
                                            std::vector<std::string>* digests) {
  ImageObject* object = ImageObject::Create(alpha, required, digests);
  object->SetValid(false);
  object->SetDone(true);
  return object;
}
