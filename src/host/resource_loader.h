// The resource loader: worker threads find the bytes of the images, sounds and data files an applet names
// (a mapped file, an inline resource, a download, or a file on the search paths), check them against
// expected SHA-1 digests and decode images, while the engine thread polls or waits on each object.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "foundation/budgets.h"
#include "foundation/file.h"
#include "host/ref_counted_object.h"

class image_type;

namespace OVResourceType {
enum e { kImage = 0, kSound = 1, kData = 2 };
}

// A requested resource and its download state. Every accessor takes the object's lock.
class ResourceObject : public OVRefCountedObject {
 public:
  virtual OVResourceType::e GetResourceType() = 0;
  // Decode the found bytes; the base does nothing.
  virtual void Decode(OVFile&) {}
  virtual void Decode(const std::string&) {}

  void SetURL(const char* url);
  std::string GetURL();
  void SetFile(const OVFile& file);
  OVFile GetFile();
  void SetInline(bool isInline);
  bool IsInline();
  // The inline bytes (held by the applet's inline resources) or null.
  const std::string* GetInlineData();
  void SetValid(bool valid);
  void SetDigestOk(bool digest_ok);
  // Also wakes the waiters.
  void SetDone(bool done);

  // For an inline object, finds its bytes under the URL without an exact "INLINE:" prefix; true when known.
  bool LoadInline();
  // 4 not valid, else 1 loading, 2 done and verified, 3 digest mismatch. Raises a required object's
  // mismatch (ending the run).
  int dlStatus();
  // Waits until done, checking events and the host's stop every 100 ms; raises a required object's mismatch.
  // Engine thread only: a stop of the host ends the calling thread.
  void BlockUntilDone();

  // Copies the expected digests (20 raw bytes each); null for none.
  void SetHashes(const std::vector<std::string>* digests);
  // Whether the bytes match an expected digest (or none is expected). A mismatch of a required object is
  // recorded, to be raised on the engine thread.
  bool TestHashOnBytes(const std::string& bytes);
  // The same for bytes whose SHA-1 digest (20 raw bytes) is given.
  bool TestDigest(const std::string& digest);
  bool HasHashes();

 protected:
  explicit ResourceObject(bool required) : required_(required) {}

  std::mutex lock_;                         // guards the state below
  std::condition_variable done_condition_;  // signalled by SetDone

 private:
  // Ends the run when a required object's digest did not match. Called without the lock.
  void Raise_mismatch();

  OVFile file_;                             // the file that holds the bytes
  std::string url_;                         // the name as the requester gave it
  bool inline_ = false;                     // the bytes live in the applet file
  const std::string* inline_bytes_ = nullptr;  // not owned
  bool done_ = false;
  bool valid_ = true;
  bool digest_ok_ = true;
  bool required_;                           // a mismatch ends the run
  bool mismatch_raised_ = false;            // a required mismatch waits to be raised
  std::vector<std::string> digests_;
};

// An image resource; its decoded image stands for every image record that refers to it.
class ImageObject : public ResourceObject {
 public:
  static ImageObject* Create(bool alpha, bool required, const std::vector<std::string>* digests);
  ~ImageObject() override;
  OVResourceType::e GetResourceType() override { return OVResourceType::kImage; }
  // Decodes the image; not valid when nothing decodes.
  void Decode(OVFile& file) override;
  void Decode(const std::string& bytes) override;

  // The decoded image, null until decoded.
  const image_type* DecodedImage();
  // Takes ownership of a decoded image (null for none), replacing any earlier one.
  void SetDecodedImage(image_type* image);

 private:
  ImageObject(bool alpha, bool required) : ResourceObject(required), alpha_(alpha) {}
  void Store(image_type* image);

  image_type* image_ = nullptr;  // owned
  bool alpha_;                   // an alpha plane was asked for
  input_memory_share share_;     // the decoded image's share of what all inputs hold
};

// A sound resource; the sound reads the file or inline bytes itself.
class SoundObject : public ResourceObject {
 public:
  static SoundObject* Create(bool required, const std::vector<std::string>* digests);
  OVResourceType::e GetResourceType() override { return OVResourceType::kSound; }

 private:
  explicit SoundObject(bool required) : ResourceObject(required) {}
};

// A data resource; the data resource reads the file or inline bytes itself.
class DataResourceObject : public ResourceObject {
 public:
  static DataResourceObject* Create(bool required, const std::vector<std::string>* digests);
  OVResourceType::e GetResourceType() override { return OVResourceType::kData; }

 private:
  explicit DataResourceObject(bool required) : ResourceObject(required) {}
};

// The single loader: three image-and-sound workers and one data worker.
class ResourceLoader : public OVRefCountedObject {
 public:
  // The loader, created on first use (registering Destroyer as an exit handler).
  static ResourceLoader* Instance();
  // Shuts the loader down: queued objects are released, the workers end (a busy one finishes its
  // request first) and the next Instance creates a new loader. Accepts no loader.
  static void Destroyer(void*);
  // Whether the current loader (if any) is shutting down.
  static bool ShuttingDown();
  // On one of the loader's workers, whether the loader is shutting down, so that long work there ends early;
  // false on any other thread.
  static bool Worker_stopping();

  // Has no effect; callers call it before waiting on an object.
  void Enable(bool enable);

  // A new object (count 1, owned by the caller), queued for the workers. Digests may be null.
  ImageObject* LoadImageAsync(const char* url, bool alpha, bool required, std::vector<std::string>* digests);
  SoundObject* LoadSoundAsync(const char* url, bool required, std::vector<std::string>* digests);
  DataResourceObject* LoadDataResourceAsync(const char* url, bool required, std::vector<std::string>* digests);
  // Queue an image or sound object, or a data object, under the URL.
  void LoadResource(ResourceObject* object, const char* url);
  void LoadDataResource(ResourceObject* object, const char* url);

  // Finds the bytes for a name: true with the file set, or with isInline set.
  bool DownloadResource(const std::string& name, OVFile& file, bool& isInline, OVResourceType::e kind);

 private:
  ResourceLoader();
  ~ResourceLoader() override = default;

  // One worker's loop over its queue.
  void Worker(std::deque<ResourceObject*>* queue);
  // Finds, checks and decodes one object, then marks it done.
  void Serve(ResourceObject* object);
  void Queue(std::deque<ResourceObject*>& queue, ResourceObject* object, const char* url);
  // Sets shutdown, releases every queued object and joins the workers (all but the calling thread).
  void Shut_down();

  std::vector<std::thread> workers_;
  bool shutdown_ = false;                   // guarded by lock_
  std::deque<ResourceObject*> requests_;    // images and sounds, one reference each
  std::deque<ResourceObject*> data_requests_;
  std::mutex lock_;                         // guards the queues and shutdown
  std::condition_variable request_condition_;
  std::condition_variable data_condition_;
};

// Inline lookup, then the search paths: true with isInline set, or with the file set.
bool FindResource(const std::string& name, OVFile& file, bool& isInline, OVResourceType::e kind);

// One download through the plug-in's manager: true with the local file's path once it is complete. False
// without a manager, for file: URLs, on failure or cancel, for a request done without a file (a shared script
// request), and when the loader shuts down or the host stops.
bool DownloadRpc(const char* url, std::string* localPath);
