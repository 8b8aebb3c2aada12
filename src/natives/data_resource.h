// Data resources: files of bytes an applet names (inline, local or on the web), fetched by the resource
// loader's data worker and copied on request into a data packer, a gzip member inflated on the way when
// asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDataPacker;
class DataResourceObject;

// The most bytes a data resource gives: the data packer's largest buffer.
extern const uint64_t kMaxDataResourceBytes;

class DataResource {
 public:
  // Starts the download; the loader copies the digests (may be null).
  DataResource(const char* url, bool required, bool inflate, std::vector<std::string>* digests);
  virtual ~DataResource();
  DataResource(const DataResource&) = delete;
  DataResource& operator=(const DataResource&) = delete;

  // 1 loading, 2 loaded, 3 loaded with no matching digest, 4 failed or no resource.
  int GetDownloadStatus();
  // Waits until the download is done.
  void FinishLoading();
  // Replaces the packer's bytes with the resource's (inflated when asked and they are a gzip member); an
  // empty packer when the bytes are not there yet, cannot be read, are too large or do not inflate. Bytes
  // that inflate past the memory budget of their own size stop the run.
  virtual void PutDataInto(CDataPacker* packer);

 private:
  // The raw bytes of a finished download: the inline bytes in place, or the file's read into storage; null
  // when there are none.
  const std::string* Bytes(std::string* storage);

  DataResourceObject* resource_;  // one reference, or null
  bool inflate_;                  // inflate gzip data when copying
};
