// Temporary files of the run.
#include "host/temporary_files.h"

#include <unistd.h>

#include <cstdlib>

std::vector<std::string> g_tmpSafariCacheList;

std::string New_temporary_file(std::vector<std::string>* list) {
  const char* dir = std::getenv("TMPDIR");
  // An unset or an empty TMPDIR both fall back to /tmp.
  std::string path = std::string(dir && *dir ? dir : "/tmp") + "/orv-XXXXXX";
  // mkstemp overwrites the X's in path's own buffer, so path names the created file from here on;
  // the descriptor is not needed.
  int fd = mkstemp(path.data());
  if (fd < 0) return {};
  close(fd);
  list->push_back(path);
  return path;
}

void Delete_temporary_files(std::vector<std::string>* list) {
  for (const std::string& path : *list) unlink(path.c_str());
  list->clear();
}
