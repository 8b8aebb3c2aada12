// The texture natives: "texture" objects whose field 2 holds the id of a z_texture_type (one reference) in
// the engine-object registry, or 0 for none. A texture is made over a copy of an image object's image.
#pragma once

void Exec_new_texture();
void Exec_free_texture();
void Eval_texture_status();
void Exec_texture_finish_loading();
void Eval_texture_download_status();
