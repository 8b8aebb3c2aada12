// The OpenGL backend's materials: the groups that batched z-pipeline triangles are drawn by, each with the
// OpenGL material, texture and lighting it activates, and the window's material set.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct material_type;
class z_texture_type;
enum surface_shading_type : int32_t;

// A material and the vertex indices of the triangles batched under it.
class OVMaterial {
 public:
  // Copies the colours of material (zero without one) and takes a reference on it and its texture.
  OVMaterial(material_type* material, bool lit);
  OVMaterial(const OVMaterial& other);
  OVMaterial& operator=(const OVMaterial& other);
  virtual ~OVMaterial();
  virtual void Activate() = 0;
  virtual void DeActivate() = 0;
  virtual bool IsActivated() const = 0;

  // Appends a vertex index.
  void AddIndex(uint16_t index) { indices.push_back(index); }
  // Whether this material stands for material drawn with the lit flag (exact colour comparison).
  bool Is(const material_type* material, bool lit) const;
  // Whether its texture is marked transparent.
  bool IsTransparent() const;

  std::vector<uint16_t> indices;        // vertex indices into the window's vertex buffer
  material_type* material = nullptr;    // the source material, held; or null
  z_texture_type* texture = nullptr;    // the material's texture, held; or null
  float ambient[3] = {0, 0, 0};         // the material's ambient colour
  float diffuse[3] = {0, 0, 0};         // its diffuse colour
  float specular[3] = {0, 0, 0};        // its specular colour
  float shininess = 0;                  // its specular exponent
  bool lit = false;                     // drawn with OpenGL lighting

 private:
  void Hold();     // takes the references
  void Drop();     // releases them
};

// A material that sets OpenGL state.
class OGLMaterial : public OVMaterial {
 public:
  // Shininess x 4, at most 128; smooth shading.
  OGLMaterial(material_type* material, bool lit);
  void Activate() override;
  void DeActivate() override;
  bool IsActivated() const override { return activated; }

  bool activated = false;          // its state is set
  surface_shading_type shading;    // 1 smooth, otherwise flat
};

// The materials of a window; it owns them.
class OVMaterialSet {
 public:
  explicit OVMaterialSet(int32_t capacity) { materials.reserve(size_t(capacity)); }
  ~OVMaterialSet();
  OVMaterialSet(const OVMaterialSet&) = delete;
  OVMaterialSet& operator=(const OVMaterialSet&) = delete;

  void Add(OVMaterial* material) { materials.push_back(material); }
  // Makes the first material that Is the given one current; false (current unchanged) when none is.
  bool SetCurrent(const material_type* material, bool lit);

  OVMaterial* current = nullptr;       // the current material
  std::vector<OVMaterial*> materials;  // in order added
};
