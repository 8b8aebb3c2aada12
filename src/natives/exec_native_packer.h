// The data packer natives: "data_container", "data_packer" and "data_unpacker" objects, which share one
// engine container (CDataPacker) kept in the engine-object registry under the class "data packer". Field 2
// of the object holds the container's id as a long; "free" sets it to 0. Before "new" and after "free"
// every native but those two stops the run, since the object holds no container.
#pragma once

#include <cstdint>

class CDataPacker;
struct engine_object_class_type;

// The registry class of containers.
extern const engine_object_class_type data_packer_class;

// The container of an applet object (parameter 1 of the natives, or an object another native family holds).
CDataPacker* Get_data_packer(int32_t object);

void Eval_data_container_min_index();
void Eval_data_container_max_index();
void Eval_data_container_get_index();
void Exec_data_container_set_index();
void Eval_data_container_get_endian();
void Exec_data_container_set_endian();
void Exec_data_container_extract();
void Exec_data_container_append();

// "new" of both classes: an empty container with the given minimum index; "free" of both classes.
void Exec_data_packer_new();
void Exec_data_packer_free();
void Exec_data_unpacker_new();
void Exec_data_unpacker_free();
void Exec_data_packer_reserve();
void Exec_data_packer_set_length();

void Exec_pack_bytes();
void Exec_pack_chars();
void Exec_pack_shorts();
void Exec_pack_integers();
void Exec_pack_scalars();
void Exec_pack_doubles();
void Exec_pack_complexes();
void Exec_pack_vectors();

// Each reads a count and sets the out parameter that follows it to the number of whole elements read; the
// result is a new row array [1..count] (nil for a count below 1) whose missing elements are zero.
void Exec_unpack_bytes();
void Exec_unpack_chars();
void Exec_unpack_shorts();
void Exec_unpack_integers();
void Exec_unpack_scalars();
void Exec_unpack_doubles();
void Exec_unpack_complexes();
void Exec_unpack_vectors();
