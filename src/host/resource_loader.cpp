// The resource loader: its objects, its workers and the lookup of a resource's bytes.
#include "host/resource_loader.h"

#include <openssl/evp.h>
#include <pthread.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/exit.h"
#include "foundation/file_mapper.h"
#include "host/check_events.h"
#include "host/curl_downloader.h"
#include "host/download_manager.h"
#include "host/host_stop.h"
#include "host/host_window.h"
#include "host/image_files.h"
#include "host/resource_finder.h"
#include "program/applet_tags.h"

namespace {

ResourceLoader* m_pSingleton = nullptr;  // the instance or null
std::mutex m_masterLock;                 // guards creation and destruction of the instance
std::atomic<bool> s_ShuttingDown{false};  // the current loader is shutting down
thread_local bool t_OnWorker = false;     // the thread is one of the loader's workers
std::mutex s_MapperLock;                 // the workers share the file mappings

constexpr int kImageWorkers = 3;
constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr size_t kHashedPiece = size_t(64) << 10;  // bytes read and hashed at a time

constexpr const char* kDigestMessage =
    "This applet requires certain resources to function. At least one such resource has been changed.  "
    "The applet will now terminate.  Contact the site owner for more information.";

bool Has_control_character(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return std::iscntrl(static_cast<unsigned char>(c)); });
}

bool Has_prefix(const std::string& name, const char* prefix) {
  return strncasecmp(name.c_str(), prefix, strlen(prefix)) == 0;
}

void Block_signals() {
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGINT);
  sigaddset(&blocked, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

bool Mapped_path(const std::string& name, std::string* path) {
  std::lock_guard<std::mutex> hold(s_MapperLock);
  return FileMapper::Instance()->MapFile(name.c_str(), path);
}

void Record_mapping(const std::string& name, const std::string& path) {
  std::lock_guard<std::mutex> hold(s_MapperLock);
  FileMapper::Instance()->AddMapping(name.c_str(), path.c_str());
}

// DownloadRpc. The loader's shutdown ends the wait of its workers; the host's stop, with stop_ends_wait, that of
// other threads, since a request made after the stop cancelled the others is answered by nobody.
bool Wait_for_download(const char* url, std::string* localPath, bool stop_ends_wait) {
  if (m_DownloadManager == nullptr) return false;
  // Applets never read local files through the page: file: URLs are refused before any request exists. So are
  // control characters, which no URL holds and which a browser drops, so that they could hide the scheme.
  if (Has_control_character(url)) return false;
  if (strncasecmp(m_DownloadManager->ResolveUrl(url).c_str(), "file:", 5) == 0) return false;
  IHttpRequest* request = m_DownloadManager->StartDownload(url, false);
  if (request == nullptr) return false;
  bool done = false;
  for (;;) {
    int status = request->GetStatus();
    if (status == 4) {
      // A shared script request is done without a file: no download for this URL.
      std::string path = request->GetLocalPath();
      done = !path.empty();
      if (done) *localPath = path;
      break;
    }
    if (status == 3 || status == 5 || ResourceLoader::ShuttingDown()) break;
    if (stop_ends_wait && mainWindow == nullptr) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  request->Release();
  return done;
}

// The bytes a regular file's stream says it holds, or 0.
uint64_t Stated_size(FILE* stream) {
  struct stat info;
  if (fstat(fileno(stream), &info) != 0 || info.st_size < 0) return 0;
  return uint64_t(info.st_size);
}

// Makes room for more bytes, never beyond the cap: the buffer takes the stated size (at most the cap) at once,
// and a stream longer than it said (a file that grows as it is read) grows the buffer straight to the cap, whose
// pages count only as they are filled. False when that room cannot be had.
bool Make_room(std::string* bytes, size_t more, uint64_t cap) {
  if (bytes->size() + more <= bytes->capacity()) return true;
  try {
    bytes->reserve(size_t(std::min<uint64_t>(cap, bytes->max_size())));
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

// The word that names a resource of the kind in a refusal.
const char* Kind_word(OVResourceType::e kind) {
  return kind == OVResourceType::kImage ? "image" : kind == OVResourceType::kSound ? "sound" : "data resource";
}

// The file's SHA-1 digest, hashed as it is read, and its bytes when bytes is given; false (with a word for a
// file above the cap or not a regular file) when it cannot be read, holds more than cap bytes, or the loader
// shuts down meanwhile.
bool Read_hashed(const OVFile& file, OVResourceType::e kind, uint64_t cap, std::string* bytes, std::string* digest) {
  FILE* stream = Open_regular_stream(file, Kind_word(kind));
  if (!stream) return false;
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> hash(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  bool ok = hash && EVP_DigestInit_ex(hash.get(), EVP_sha1(), nullptr) == 1;
  if (bytes) bytes->reserve(size_t(std::min(Stated_size(stream), cap)));
  char piece[kHashedPiece];
  uint64_t read = 0;
  size_t got = 0;
  while (ok && (got = std::fread(piece, 1, sizeof piece, stream)) > 0) {
    ok = read + got <= cap && !ResourceLoader::Worker_stopping();
    if (ok) {
      read += got;
      ok = EVP_DigestUpdate(hash.get(), piece, got) == 1 && (!bytes || Make_room(bytes, got, cap));
      if (ok && bytes) bytes->append(piece, got);
    } else if (read + got > cap) {
      OVPrintf("Resource [ %s ] holds more than %llu bytes (setting %s)\n", file.Swizzle().c_str(),
               static_cast<unsigned long long>(cap), kMaxDownloadBytesSetting);
    }
  }
  ok = ok && !std::ferror(stream);
  std::fclose(stream);
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (!ok || EVP_DigestFinal_ex(hash.get(), out, &size) != 1) return false;
  digest->assign(reinterpret_cast<const char*>(out), size);
  return true;
}

}  // namespace

// Resource objects.

void ResourceObject::SetURL(const char* url) {
  std::lock_guard<std::mutex> hold(lock_);
  url_ = url ? url : "";
}

std::string ResourceObject::GetURL() {
  std::lock_guard<std::mutex> hold(lock_);
  return url_;
}

void ResourceObject::SetFile(const OVFile& file) {
  std::lock_guard<std::mutex> hold(lock_);
  file_ = file;
}

OVFile ResourceObject::GetFile() {
  std::lock_guard<std::mutex> hold(lock_);
  return file_;
}

void ResourceObject::SetInline(bool isInline) {
  std::lock_guard<std::mutex> hold(lock_);
  inline_ = isInline;
}

bool ResourceObject::IsInline() {
  std::lock_guard<std::mutex> hold(lock_);
  return inline_;
}

const std::string* ResourceObject::GetInlineData() {
  std::lock_guard<std::mutex> hold(lock_);
  return inline_bytes_;
}

void ResourceObject::SetValid(bool valid) {
  std::lock_guard<std::mutex> hold(lock_);
  valid_ = valid;
}

void ResourceObject::SetDigestOk(bool digest_ok) {
  std::lock_guard<std::mutex> hold(lock_);
  digest_ok_ = digest_ok;
}

void ResourceObject::SetDone(bool done) {
  std::lock_guard<std::mutex> hold(lock_);
  done_ = done;
  done_condition_.notify_all();
}

bool ResourceObject::LoadInline() {
  std::lock_guard<std::mutex> hold(lock_);
  if (!inline_) return false;
  if (inline_bytes_ == nullptr) {
    std::string name = url_.compare(0, 7, "INLINE:") == 0 ? url_.substr(7) : url_;
    inline_bytes_ = g_AppletInlineResources.Find(name);
  }
  return inline_bytes_ != nullptr;
}

void ResourceObject::Raise_mismatch() {
  bool raise;
  {
    std::lock_guard<std::mutex> hold(lock_);
    raise = mismatch_raised_;
    mismatch_raised_ = false;
  }
  if (raise) OVError(kErrApplication, 0, __FILE__, __LINE__, "%s", kDigestMessage);
}

int ResourceObject::dlStatus() {
  Raise_mismatch();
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
    Is_window_valid();  // a stop of the host ends the engine thread here
    hold.lock();
    done_condition_.wait_for(hold, kPollInterval, [this] { return done_; });
  }
  hold.unlock();
  Raise_mismatch();
}

void ResourceObject::SetHashes(const std::vector<std::string>* digests) {
  std::lock_guard<std::mutex> hold(lock_);
  digests_.clear();
  if (digests != nullptr) digests_ = *digests;
}

bool ResourceObject::HasHashes() {
  std::lock_guard<std::mutex> hold(lock_);
  return !digests_.empty();
}

bool ResourceObject::TestHashOnBytes(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_sha1(), nullptr);
  return TestDigest(std::string(reinterpret_cast<const char*>(digest), size));
}

bool ResourceObject::TestDigest(const std::string& actual) {
  std::lock_guard<std::mutex> hold(lock_);
  if (digests_.empty()) return true;
  for (const std::string& expected : digests_) {
    if (expected == actual) return true;
  }
  if (required_) mismatch_raised_ = true;
  return false;
}

ImageObject* ImageObject::Create(bool alpha, bool required, const std::vector<std::string>* digests) {
  ImageObject* object = new ImageObject(alpha, required);
  object->SetHashes(digests);
  return object;
}

ImageObject::~ImageObject() { delete image_; }

void ImageObject::Store(image_type* image) {
  SetDecodedImage(image);
  SetValid(image != nullptr);
}

void ImageObject::Decode(OVFile& file) { Store(LoadImageNow(&file, alpha_, nullptr, &share_)); }

void ImageObject::Decode(const std::string& bytes) { Store(LoadImageNow(bytes, alpha_, nullptr, &share_)); }

const image_type* ImageObject::DecodedImage() {
  std::lock_guard<std::mutex> hold(lock_);
  return image_;
}

void ImageObject::SetDecodedImage(image_type* image) {
  std::lock_guard<std::mutex> hold(lock_);
  delete image_;
  image_ = image;
}

SoundObject* SoundObject::Create(bool required, const std::vector<std::string>* digests) {
  SoundObject* object = new SoundObject(required);
  object->SetHashes(digests);
  return object;
}

DataResourceObject* DataResourceObject::Create(bool required, const std::vector<std::string>* digests) {
  DataResourceObject* object = new DataResourceObject(required);
  object->SetHashes(digests);
  return object;
}

// The loader.

ResourceLoader* ResourceLoader::Instance() {
  std::lock_guard<std::mutex> hold(m_masterLock);
  if (m_pSingleton == nullptr) {
    s_ShuttingDown = false;
    m_pSingleton = new ResourceLoader();
    OVAtExit(Destroyer, nullptr, "ResourceLoader::Destroyer");
  }
  return m_pSingleton;
}

ResourceLoader::ResourceLoader() {
  for (int i = 0; i <= kImageWorkers; i++) {
    std::deque<ResourceObject*>* queue = i < kImageWorkers ? &requests_ : &data_requests_;
    try {
      workers_.emplace_back([this, queue] {
        Block_signals();
        t_OnWorker = true;
        Worker(queue);
      });
    } catch (const std::system_error&) {
      // A worker that cannot start is skipped; the others serve the queue.
    }
  }
}

void ResourceLoader::Destroyer(void*) {
  std::lock_guard<std::mutex> hold(m_masterLock);
  if (m_pSingleton == nullptr) return;
  s_ShuttingDown = true;
  m_pSingleton->Shut_down();
  m_pSingleton->Release();
  m_pSingleton = nullptr;
}

bool ResourceLoader::ShuttingDown() { return s_ShuttingDown; }

bool ResourceLoader::Worker_stopping() { return t_OnWorker && s_ShuttingDown; }

void ResourceLoader::Shut_down() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    shutdown_ = true;
    for (auto* queue : {&requests_, &data_requests_}) {
      for (ResourceObject* object : *queue) object->Release();
      queue->clear();
    }
  }
  request_condition_.notify_all();
  data_condition_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();  // a fatal report on a worker: that worker ends by itself
    } else {
      worker.join();
    }
  }
}

void ResourceLoader::Enable(bool) {}

ImageObject* ResourceLoader::LoadImageAsync(const char* url, bool alpha, bool required,
                                            std::vector<std::string>* digests) {
  ImageObject* object = ImageObject::Create(alpha, required, digests);
  LoadResource(object, url);
  return object;
}

SoundObject* ResourceLoader::LoadSoundAsync(const char* url, bool required, std::vector<std::string>* digests) {
  SoundObject* object = SoundObject::Create(required, digests);
  LoadResource(object, url);
  return object;
}

DataResourceObject* ResourceLoader::LoadDataResourceAsync(const char* url, bool required,
                                                          std::vector<std::string>* digests) {
  DataResourceObject* object = DataResourceObject::Create(required, digests);
  LoadDataResource(object, url);
  return object;
}

void ResourceLoader::LoadResource(ResourceObject* object, const char* url) { Queue(requests_, object, url); }

void ResourceLoader::LoadDataResource(ResourceObject* object, const char* url) {
  Queue(data_requests_, object, url);
}

void ResourceLoader::Queue(std::deque<ResourceObject*>& queue, ResourceObject* object, const char* url) {
  object->SetURL(url);
  object->AddRef();
  {
    std::lock_guard<std::mutex> hold(lock_);
    queue.push_back(object);
  }
  (&queue == &requests_ ? request_condition_ : data_condition_).notify_one();
}

void ResourceLoader::Worker(std::deque<ResourceObject*>* queue) {
  std::condition_variable& condition = queue == &requests_ ? request_condition_ : data_condition_;
  for (;;) {
    ResourceObject* object;
    {
      std::unique_lock<std::mutex> hold(lock_);
      condition.wait(hold, [&] { return shutdown_ || !queue->empty(); });
      if (shutdown_) return;
      object = queue->front();
      queue->pop_front();
    }
    Serve(object);
  }
}

void ResourceLoader::Serve(ResourceObject* object) {
  OVFile file;
  bool isInline = false;
  if (!DownloadResource(object->GetURL(), file, isInline, object->GetResourceType())) {
    object->SetValid(false);
  } else {
    object->SetInline(isInline);
    if (isInline && !object->LoadInline()) {
      object->SetValid(false);
    } else if (isInline) {
      const std::string* bytes = object->GetInlineData();
      object->SetDigestOk(object->TestHashOnBytes(*bytes));
      object->Decode(*bytes);
    } else if (object->HasHashes()) {
      // One read: the bytes that are checked are the bytes that are decoded. Sounds and data read their file
      // themselves, so for them the read keeps nothing.
      object->SetFile(file);
      std::string bytes, digest;
      const OVResourceType::e kind = object->GetResourceType();
      if (Read_hashed(file, kind, Max_download_bytes(), kind == OVResourceType::kImage ? &bytes : nullptr, &digest)) {
        object->SetDigestOk(object->TestDigest(digest));
        object->Decode(bytes);
      } else {
        object->SetValid(false);
      }
    } else {
      object->SetFile(file);
      object->Decode(file);
    }
  }
  object->SetDone(true);
  object->Release();
}

bool ResourceLoader::DownloadResource(const std::string& name, OVFile& file, bool& isInline,
                                      OVResourceType::e kind) {
  std::string path;
  if (Mapped_path(name, &path)) {
    file = OVFile(path);
    isInline = g_AppletInlineResources.Find(name) != nullptr;
    return true;
  }
  if (IsRendererStandalone() && !g_IsPlugin) {
    if (FindResource(name, file, isInline, kind)) {
      if (!isInline) Record_mapping(name, file.Swizzle());
      return true;
    }
    OVPrintf("Resource [ %s ] could not be found!\n", name.c_str());
    return false;
  }
  if (g_AppletInlineResources.Find(name) != nullptr) {
    isInline = true;
    return true;
  }
  if (Wait_for_download(name.c_str(), &path, false)) {
    file = OVFile(path);
    Record_mapping(name, path);
    return true;
  }
  return FindResource(name, file, isInline, kind);
}

// Lookup and download.

bool FindResource(const std::string& name, OVFile& file, bool& isInline, OVResourceType::e) {
  std::string rest = name;
  if (Has_prefix(name, "INLINE:")) {
    rest = name.substr(7);
    isInline = true;
    if (g_AppletInlineResources.Find(rest) != nullptr) return true;
  } else if (Has_prefix(name, "NOREMAP:")) {
    rest = name.substr(8);
  } else if (g_AppletInlineResources.Find(name) != nullptr) {
    isInline = true;
    return true;
  }
  std::string folder;
  if (!Is_inside_name(rest) || !CResourceFinder::Instance()->FindFileInDirTree(rest, &folder)) return false;
  file = OVFile(folder + "/" + rest);
  OVPrintf("Using '%s' for resource '%s'\n", file.Swizzle().c_str(), name.c_str());
  return true;
}

bool DownloadRpc(const char* url, std::string* localPath) { return Wait_for_download(url, localPath, true); }
