// Data resources and the gzip members they may hold.
#include "natives/data_resource.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/budgets.h"
#include "foundation/file.h"
#include "host/resource_loader.h"
#include "interpreter/runtime_error.h"
#include "natives/data_packer.h"
#include "natives/gzip_member.h"

const uint64_t kMaxDataResourceBytes = uint64_t(kMaxPackerCapacity);

namespace {

// Empties the packer and releases its buffer.
void Empty_packer(CDataPacker* packer) {
  packer->SetSize(0, false);
  packer->Reserve(0, false);
}

// The packer's buffer with room for total bytes, grown by doubling up to its largest; null past that.
uint8_t* Packer_room(CDataPacker* packer, size_t total) {
  if (total > packer->capacity) {
    int64_t grown = std::min<int64_t>(std::max<int64_t>(int64_t(total), 2 * int64_t(packer->capacity)), kMaxPackerCapacity);
    if (int64_t(total) > grown || !packer->Reserve(grown, false)) return nullptr;
  }
  return packer->buffer;
}

// Makes the packer's bytes a copy of bytes.
void Fill_packer(CDataPacker* packer, const std::string& bytes) {
  packer->SetSize(int64_t(bytes.size()), false);
  if (packer->size == bytes.size() && !bytes.empty()) std::memcpy(packer->buffer, bytes.data(), bytes.size());
}

// The whole file in one read; false when it is not a regular file (said on standard error), empty, unreadable,
// too large or shorter than its size.
bool Read_file(const OVFile& file, std::string* bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> stream(Open_regular_stream(file, "data resource"), std::fclose);
  if (!stream) return false;
  const int64_t size = file.Size();
  if (size <= 0 || uint64_t(size) > kMaxDataResourceBytes) return false;
  bytes->resize(size_t(size));
  return std::fread(bytes->data(), 1, bytes->size(), stream.get()) == bytes->size();
}

// Ends the run: compressed data that inflates past its budget.
[[noreturn]] void Refuse_inflate(size_t compressed, uint64_t limit) {
  std::string message = "A data resource of " + std::to_string(compressed) + " bytes inflates to more than " +
                        std::to_string(limit) + " bytes, the most its memory budget allows (settings " + kMemoryFloorSetting +
                        " and " + kMemoryPerInputByteSetting + ").";
  Runtime_error(message.c_str());
}

}  // namespace

DataResource::DataResource(const char* url, bool required, bool inflate, std::vector<std::string>* digests)
    : resource_(ResourceLoader::Instance()->LoadDataResourceAsync(url, required, digests)), inflate_(inflate) {}

DataResource::~DataResource() {
  if (resource_) resource_->Release();
}

int DataResource::GetDownloadStatus() { return resource_ ? resource_->dlStatus() : 4; }

void DataResource::FinishLoading() {
  ResourceLoader::Instance()->Enable(true);
  if (resource_) resource_->BlockUntilDone();
}

const std::string* DataResource::Bytes(std::string* storage) {
  if (!resource_->IsInline()) return Read_file(resource_->GetFile(), storage) ? storage : nullptr;
  const std::string* bytes = resource_->GetInlineData();
  return bytes && !bytes->empty() && bytes->size() <= kMaxDataResourceBytes ? bytes : nullptr;
}

void DataResource::PutDataInto(CDataPacker* packer) {
  if (!packer) return;
  packer->SetSize(0, false);
  if (!resource_ || resource_->dlStatus() == 1) return;
  std::string storage;
  const std::string* bytes = Bytes(&storage);
  if (!bytes) {
    Empty_packer(packer);
    return;
  }
  int64_t offset = inflate_ ? Check_GZ_Header(*bytes) : -1;
  if (offset < 0) {
    Fill_packer(packer, *bytes);
    return;
  }
  const auto* deflated = reinterpret_cast<const uint8_t*>(bytes->data()) + offset;
  const uint64_t limit = std::min(Memory_budget(bytes->size()), kMaxDataResourceBytes);
  size_t inflated = Inflate_raw(deflated, bytes->size() - size_t(offset), limit,
                                [packer](size_t total) { return Packer_room(packer, total); });
  if (inflated == kInflateTooLarge) {
    Empty_packer(packer);
    Refuse_inflate(bytes->size(), limit);
  }
  if (inflated == kInflateFailed) {
    Empty_packer(packer);
    return;
  }
  packer->SetSize(int64_t(inflated), false);
}
