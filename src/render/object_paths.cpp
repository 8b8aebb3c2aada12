/*
 * Extends instance paths past their fixed slots with linked records. Entering looks up the
 * enclosing record and the instance as a pair and adds a record only for a new pair. Leaving steps
 * outward and deletes nothing, so records last until all are forgotten together.
 */
#include "render/object_paths.h"

#include <deque>
#include <functional>
#include <unordered_map>
#include <utility>

namespace {

// The records of the levels below the slots, one for each path met, found by the level around and the instance.
using deep_key_type = std::pair<const deep_level_type*, const ray_object_inst_type*>;
struct deep_key_hash {
  size_t operator()(const deep_key_type& key) const {
    return std::hash<const void*>()(key.first) * 31 + std::hash<const void*>()(key.second);
  }
};
// A deque, since adding at its end leaves earlier records in place and the pointers to them valid.
std::deque<deep_level_type> deep_levels;
std::unordered_map<deep_key_type, const deep_level_type*, deep_key_hash> deep_level_index;

}  // namespace

void Init_hierarchical_obj(hierarchical_object_type* hit) {
  hit->primitive = nullptr;
  hit->face = nullptr;
  hit->point = nullptr;
  hit->depth = 0;
  hit->deep = nullptr;
}

void Enter_deep_level(hierarchical_object_type* path, ray_object_inst_type* inst) {
  const deep_level_type*& level = deep_level_index[{path->deep, inst}];
  if (!level) level = &deep_levels.emplace_back(deep_level_type{inst, path->deep});
  path->deep = level;
}

void Leave_level(hierarchical_object_type* path) {
  // Deep levels are the innermost, so they go first: from depth 32 with one deep level, two calls
  // give depth 32, then 31.
  if (path->deep)
    path->deep = path->deep->outer;
  else if (path->depth > 0)
    path->depth--;
}

void Forget_deep_levels() {
  deep_level_index.clear();
  deep_levels.clear();
}
