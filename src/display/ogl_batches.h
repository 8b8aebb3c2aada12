// The OpenGL backend's batches of z-pipeline triangles: opaque ones grouped by material in a vertex buffer
// of 300 vertices (100 triangles), transparent ones in an alpha buffer drawn farthest first, and the
// splitting of the pending z polygon into triangles (backend slot 24).
//
// A double-buffered window draws a batch when the buffer fills, the stereo buffer changes or the window is
// shown; a single-buffered one draws every triangle at once. Engine thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "render/z_vertices.h"

class OVMaterial;
class OVMaterialSet;

// A batch of z vertices.
class OVVertexBuffer {
 public:
  virtual ~OVVertexBuffer() = default;
  virtual void Add(const z_vertex_type& vertex) = 0;
  // Draws the batch when it is full or the window is single-buffered.
  virtual void CheckFull(OVMaterialSet* set) = 0;
  // Draws each material's triangles and empties the batch.
  virtual void Flush(OVMaterialSet* set) = 0;
  virtual unsigned GetSize() const = 0;
  virtual void SetSize(unsigned size) = 0;
};

// The OpenGL batch: immediate-mode triangles per material.
class OGLVertexBuffer : public OVVertexBuffer {
 public:
  static constexpr unsigned kCapacity = 300;

  // Stores the position and texture coordinates, and the normal under a lit current material or else the
  // colour.
  void Add(const z_vertex_type& vertex) override;
  void CheckFull(OVMaterialSet* set) override;
  void Flush(OVMaterialSet* set) override;
  unsigned GetSize() const override { return count_; }
  void SetSize(unsigned size) override { count_ = size; }

 private:
  void Draw_indices(const OVMaterial& material) const;

  float positions_[kCapacity][3] = {};  // x, y, z
  float colors_[kCapacity][3] = {};     // red, green, blue
  float textures_[kCapacity][2] = {};   // s, t
  float normals_[kCapacity][3] = {};    // x, y, z
  unsigned count_ = 0;                  // vertices held
};

// Transparent triangles, drawn sorted farthest first.
class OVAlphaVertexBuffer {
 public:
  virtual ~OVAlphaVertexBuffer() = default;
  // Copies a triangle and its material, with its mean distance from the eye in the current window's space.
  void Add(const z_vertex_type& a, const z_vertex_type& b, const z_vertex_type& c, OVMaterial* material);
  // Draws the triangles by their mean distance from the eye, farthest first, and empties the buffer.
  void Flush();
  size_t Count() const { return faces_.size(); }

 protected:
  virtual void Init() {}
  virtual void Begin() = 0;
  virtual void Vertex(const z_vertex_type* vertex) = 0;
  virtual void End() = 0;

 private:
  struct face_type {
    z_vertex_type vertices[3];  // copies
    OVMaterial* material;       // the window's material it was batched under
    float distance;             // mean distance of the vertices from the eye (depth when projected)
  };
  std::vector<face_type> faces_;  // in order added
};

// The OpenGL alpha buffer: immediate-mode triangles in 3-D mode.
class OGLAlphaVertexBuffer : public OVAlphaVertexBuffer {
 protected:
  void Init() override;
  void Begin() override;
  void Vertex(const z_vertex_type* vertex) override;
  void End() override;
};

// Batches the triangle under material into buffer, or into the window's alpha buffer when the material is
// transparent.
void BatchTriangle(const z_vertex_type* a, const z_vertex_type* b, const z_vertex_type* c, OVMaterial* material,
                   OVVertexBuffer* buffer);

// Clips the pending z polygon, splits it into triangles, batches them and frees the pending list.
void Process_3d_polygon(OVMaterial* material, OVVertexBuffer* buffer);

// Draws both batches of the current window.
void Flush_ogl_batches();

// Frees the triangle chain kept from call to call.
void Free_ogl_triangles();
