// The resource loader and its resource objects, in their least form: the loader hands out image objects
// and fetches nothing, so every request ends at once as not found. Whoever fetches and decodes (or a test)
// sets an object's state through its setters. The object's state is guarded by its own lock.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "host/ref_counted_object.h"

class image_type;

// A requested resource and its download state.
class ResourceObject : public OVRefCountedObject {
 public:
  // The download state: 1 loading, 2 done and verified, 3 digest mismatch, 4 invalid.
  int dlStatus();

  // Waits until the object is done, checking events every 100 ms.
  void BlockUntilDone();

  // State setters; SetDone wakes the waiters.
  void SetDone(bool done);
  void SetValid(bool valid);
  void SetDigestOk(bool digest_ok);

 protected:
  std::mutex lock_;                 // guards the state below
  std::condition_variable done_condition_;  // signalled by SetDone

 private:
  bool done_ = false;       // fetching has ended
  bool valid_ = true;       // the bytes were found (and decoded)
  bool digest_ok_ = true;   // the bytes matched an expected digest, or none was expected
};

// An image resource; its decoded image stands for every image record that refers to it.
class ImageObject : public ResourceObject {
 public:
  // A new object (count 1) that asks for an alpha plane or not.
  static ImageObject* Create(bool alpha, bool required, const std::vector<std::string>* digests);
  ~ImageObject() override;

  // The decoded image, null until decoded.
  const image_type* DecodedImage();

  // Takes ownership of a decoded image (null for none), replacing any earlier one.
  void SetDecodedImage(image_type* image);

 private:
  ImageObject(bool alpha, bool required, const std::vector<std::string>* digests);

  image_type* image_ = nullptr;        // owned
  bool alpha_;                         // an alpha plane was asked for
  bool required_;                      // a digest mismatch would end the run
  std::vector<std::string> digests_;   // expected SHA-1 digests, 20 raw bytes each
};

// The single loader.
class ResourceLoader : public OVRefCountedObject {
 public:
  // The loader, created on first use (registering Destroyer as an exit handler).
  static ResourceLoader* Instance();

  // Deletes the loader; the next Instance creates a new one.
  static void Destroyer(void*);

  // Has no effect; callers call it before waiting on an object.
  void Enable(bool enable);

  // A new image object (count 1, owned by the caller) for the resource name.
  ImageObject* LoadImageAsync(const char* name, bool alpha, bool required, std::vector<std::string>* digests);

 private:
  ResourceLoader() = default;
  ~ResourceLoader() override = default;
};
