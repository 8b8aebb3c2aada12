// Shrinking scenes by their leaves.
#include "scene_shrink.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "scene_census.h"
#include "scene_generator.h"

namespace picture_diff {

namespace {

int Count_leaves(const node_type& group) {
  int count = 0;
  for (const node_type& member : group.members) count += member.kind == group_node ? Count_leaves(member) : 1;
  return count;
}

// Copies the group's members that are kept (or hold something kept); `leaf` counts the leaves passed.
void Copy_kept(const node_type& from, const std::vector<int>& kept, int* leaf, node_type* to) {
  for (const node_type& member : from.members) {
    if (member.kind != group_node) {
      // The number advances for every leaf, kept or not, so it matches the order Count_leaves and
      // Kept_leaves walk. The binary search needs `kept` sorted.
      if (std::binary_search(kept.begin(), kept.end(), (*leaf)++)) to->members.push_back(member);
      continue;
    }
    // The copy carries over the group's placement and look; its members are then cleared and
    // refilled with the kept ones.
    node_type group = member;
    group.members.clear();
    Copy_kept(member, kept, leaf, &group);
    if (!group.members.empty()) to->members.push_back(group);
  }
}

// Appends the group's leaves' kinds, in order.
void Leaf_kinds(const node_type& group, std::vector<node_kind_type>* kinds) {
  for (const node_type& member : group.members)
    if (member.kind == group_node) Leaf_kinds(member, kinds);
    else kinds->push_back(member.kind);
}

// Whether the material in force is plain once a look is set: a look's material stays for the members after it.
bool Plain_after(bool plain, const appearance_type& look) { return look.has_material ? Plain_look(look) : plain; }

// Appends the numbers of the group's leaves to keep: all but the primitives that `keep` leaves out.
void Kept_leaves(const node_type& group, shape_place_type place,
                 const std::function<bool(const shape_type&, shape_place_type)>& keep, int* leaf,
                 std::vector<int>* kept) {
  // Looked up before the walk, because a clipping plane also cuts the members listed ahead of it.
  // `place` is passed by value, so what a nested group sets does not reach its siblings.
  place.clipped |= std::any_of(group.members.begin(), group.members.end(),
                               [](const node_type& member) { return member.kind == clip_node; });
  place.plain = Plain_after(place.plain, group.appearance);
  for (const node_type& member : group.members) {
    if (member.kind == group_node) {
      Kept_leaves(member, place, keep, leaf, kept);
      continue;
    }
    // Updated before `keep` is asked, so a primitive is judged with its own material in force.
    if (member.kind == shape_node) place.plain = Plain_after(place.plain, member.shape.appearance);
    if (member.kind != shape_node || keep(member.shape, place)) kept->push_back(*leaf);
    (*leaf)++;
  }
}

bool Holds_shape(const node_type& group) {
  for (const node_type& member : group.members)
    if (member.kind == shape_node || (member.kind == group_node && Holds_shape(member))) return true;
  return false;
}

std::vector<int> Without(const std::vector<int>& kept, size_t from, size_t count) {
  std::vector<int> rest(kept.begin(), kept.begin() + long(from));
  // The cap handles a short last chunk: with 5 kept, from 4 and count 2, the tail starts at 5 and
  // only one leaf goes.
  rest.insert(rest.end(), kept.begin() + long(std::min(from + count, kept.size())), kept.end());
  return rest;
}

}  // namespace

int Leaf_count(const scene_type& scene) { return Count_leaves(scene.root); }

scene_type Keep_leaves(const scene_type& scene, const std::vector<int>& kept) {
  scene_type shrunk = scene;
  shrunk.root.members.clear();
  int leaf = 0;
  Copy_kept(scene.root, kept, &leaf, &shrunk.root);
  shrunk.leaves.clear();
  // `leaf` is now the scene's leaf count, so numbers past the end are dropped. Numbers in an
  // already shrunk scene are mapped back to the seed's: leaves {2,5,7} with kept {0,2} record
  // {2,7}.
  for (int k : kept)
    if (k < leaf) shrunk.leaves.push_back(scene.leaves.empty() ? k : scene.leaves[size_t(k)]);
  return shrunk;
}

scene_type Keep_shapes(const scene_type& scene, const std::function<bool(const shape_type&, shape_place_type)>& keep) {
  std::vector<int> kept;
  int leaf = 0;
  Kept_leaves(scene.root, {}, keep, &leaf, &kept);
  return Keep_leaves(scene, kept);
}

std::vector<scene_type> One_shape_scenes(const scene_type& scene) {
  std::vector<node_kind_type> kinds;
  Leaf_kinds(scene.root, &kinds);
  std::vector<scene_type> scenes;
  for (size_t shape = 0; shape < kinds.size(); shape++) {
    if (kinds[shape] != shape_node) continue;
    // For a light followed by two primitives this gives {0,1} and then {0,2}.
    std::vector<int> kept;
    for (size_t leaf = 0; leaf < kinds.size(); leaf++)
      if (leaf == shape || kinds[leaf] != shape_node) kept.push_back(int(leaf));
    scenes.push_back(Keep_leaves(scene, kept));
  }
  return scenes;
}

// The numbers returned refer to `scene` as passed in, ready for Keep_leaves. The whole scene is
// never tested itself, so the caller must know that it disagrees.
std::vector<int> Shrink(const scene_type& scene, const std::function<bool(const scene_type&)>& disagrees) {
  std::vector<int> kept;
  for (int i = 0; i < Leaf_count(scene); i++) kept.push_back(i);
  // Seven leaves are tried in chunks of 3, then 1. Size 1 repeats until a full pass removes
  // nothing, since one removal can make an earlier leaf removable.
  for (size_t chunk = std::max<size_t>(kept.size() / 2, 1);; chunk = std::max<size_t>(chunk / 2, 1)) {
    bool removed = false;
    for (size_t from = 0; from < kept.size();) {
      std::vector<int> rest = Without(kept, from, chunk);
      scene_type smaller = Keep_leaves(scene, rest);
      // The cheap checks come first, so `disagrees` runs only on scenes that still hold a
      // primitive.
      if (!rest.empty() && Holds_shape(smaller.root) && disagrees(smaller)) {
        // `from` stays put, because the leaves after the removed chunk have moved down to it.
        kept = rest;
        removed = true;
      } else {
        from += chunk;
      }
    }
    if (chunk == 1 && !removed) return kept;
  }
}

// The scene is overwritten once the seed is read, so a false return can still leave the seed's
// whole scene in it.
bool Parse_entry(const std::string& entry, scene_type* scene) {
  char* end = nullptr;
  unsigned long seed = std::strtoul(entry.c_str(), &end, 10);
  if (end == entry.c_str()) return false;
  *scene = Generate_scene(uint32_t(seed));
  if (*end == '\0') return true;
  if (*end != ':') return false;
  std::vector<int> kept;
  std::istringstream list(end + 1);
  for (std::string number; std::getline(list, number, ',');) {
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return false;
    kept.push_back(std::atoi(number.c_str()));
  }
  // Keep_leaves needs increasing numbers, and a duplicate would be recorded twice in its leaves.
  std::sort(kept.begin(), kept.end());
  kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
  // After sorting, the last number is the largest, so one comparison checks them all.
  if (kept.empty() || kept.back() >= Leaf_count(*scene)) return false;
  *scene = Keep_leaves(*scene, kept);
  return true;
}

std::string Entry_text(const scene_type& scene) {
  std::string text = std::to_string(scene.seed);
  // Seed 7 with leaves {2,5} gives "7:2,5"; with no recorded leaves the text is the seed alone.
  for (size_t i = 0; i < scene.leaves.size(); i++) text += (i ? "," : ":") + std::to_string(scene.leaves[i]);
  return text;
}

}  // namespace picture_diff
