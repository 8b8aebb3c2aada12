// The "-rm" and "-rp" groups: an option word, a decimal count, then that many items.
#include "host/resource_args.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/file_mapper.h"
#include "host/resource_finder.h"

namespace {

// Consumes a group that opens with option: calls add for each of its items. See ParseResourceMappingArg.
int Parse_group(const char* option, int& count, char**& args, void (*add)(const char* item)) {
  if (count < 2 || std::strcmp(args[0], option) != 0) return 0;
  long items = std::strtol(args[1], nullptr, 10);  // a count beyond 32 bits is out of range, never wrapped
  if (items < 0 || items > count - 2) return -1;
  for (long i = 0; i < items; i++) add(args[2 + i]);
  int consumed = int(items) + 2;
  count -= consumed;
  args += consumed;
  return consumed;
}

// Maps "name,path"; an item without ',' maps nothing.
void Add_mapping(const char* item) {
  const char* comma = std::strchr(item, ',');
  if (!comma) return;
  std::string name(item, comma - item);
  FileMapper::Instance()->AddMapping(name.c_str(), comma + 1);
}

void Add_search_path(const char* item) { CResourceFinder::Instance()->AddSearchPath(item); }

}  // namespace

int ParseResourceMappingArg(int& count, char**& args) { return Parse_group("-rm", count, args, Add_mapping); }

int ParseResourcePathsArg(int& count, char**& args) { return Parse_group("-rp", count, args, Add_search_path); }

char* PathRemoveFileSpec(char* path) {
  char* cut = std::strrchr(path, '/');
  if (cut) *cut = '\0';
  return cut;
}
