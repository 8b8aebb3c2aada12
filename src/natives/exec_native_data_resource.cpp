// The data resource natives.
#include "natives/exec_native_data_resource.h"

#include <string>
#include <vector>

#include "interpreter/engine_objects.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "natives/data_resource.h"
#include "natives/exec_native_packer.h"
#include "natives/native_digests.h"
#include "natives/native_exec.h"
#include "interpreter/native_object.h"

namespace {

// Applets newer than this pass the inflate flag.
constexpr unsigned kInflateVersion = 10;

// What "download_status" answers without a data resource.
constexpr int32_t kNoResourceStatus = 4;

// The registry keeps a void pointer, so the cast must name the type Exec_new_data_resource stores;
// the delete then runs the destructor that releases the loader's reference.
void Destroy_data_resource(void* object) { delete static_cast<DataResource*>(object); }

// The data resource of parameter 1, or null.
DataResource* Data_resource_param(long* counter) {
  return static_cast<DataResource*>(Get_native_object(Get_memref_param(counter), &data_resource_class));
}

}  // namespace

const engine_object_class_type data_resource_class = {"data resource", Destroy_data_resource};

void Exec_new_data_resource() {
  long counter = 1;
  int32_t object = Get_memref_param(&counter);
  std::string url;
  Get_string_param(&url, &counter);
  std::vector<std::string> digests = Get_digest_list_param(&counter, "data_resource new");
  bool required = Get_boolean_param(&counter);
  // The version test stands first so that && skips the read for applets that pass no such flag:
  // version 11 reads it, while version 10 gets false and its gzip bytes are copied as they are.
  bool inflate = Applet_version_at_least(kInflateVersion + 1) && Get_boolean_param(&counter);
  Set_native_object(object, new DataResource(url.c_str(), required, inflate, &digests), &data_resource_class);
}

void Exec_free_data_resource() {
  long counter = 1;
  // Release_native_object hands back the pointer to delete here; deleting null does nothing.
  delete static_cast<DataResource*>(Release_native_object(Get_memref_param(&counter), &data_resource_class));
}

void Exec_data_resource_extract_data() {
  long counter = 1;
  DataResource* resource = Data_resource_param(&counter);
  int32_t packer_object = Get_memref_param(&counter);
  // With no resource the packer keeps its old bytes, whereas a resource that is still loading or
  // unreadable leaves it with size 0.
  if (!resource) return;
  // A nil packer object, or one without a container, is a missing packer.
  void* packer = packer_object == 0 ? nullptr : Get_native_object(packer_object, &data_packer_class);
  // PutDataInto returns at once on a null packer, so a missing one needs no test here.
  resource->PutDataInto(static_cast<CDataPacker*>(packer));
}

void Eval_data_resource_download_status() {
  long counter = 1;
  DataResource* resource = Data_resource_param(&counter);
  // The same 4 that GetDownloadStatus gives for a DataResource without a loader object.
  Push_integer_operand(resource ? resource->GetDownloadStatus() : kNoResourceStatus);
}

void Exec_data_resource_finish_loading() {
  long counter = 1;
  if (DataResource* resource = Data_resource_param(&counter)) resource->FinishLoading();
}
