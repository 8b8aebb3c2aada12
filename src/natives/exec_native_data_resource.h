// The data resource natives: "data_resource" objects whose field 2 holds the id of a DataResource in the
// engine-object registry, or 0 for none (every native but "new" then does nothing, and the status is 4).
#pragma once

#include <cstdint>

struct engine_object_class_type;

// The registry class of data resources.
extern const engine_object_class_type data_resource_class;

void Exec_new_data_resource();
void Exec_free_data_resource();
void Exec_data_resource_extract_data();
void Eval_data_resource_download_status();
void Exec_data_resource_finish_loading();
