// PlatformDirWalk over opendir and readdir.
#include "foundation/dir_walk.h"

// Walks one folder's listing: the constructor opens it and notes its start, First seeks back
// there, and Next closes it at the end, after which First fails too.
PlatformDirWalk::PlatformDirWalk(const OVFile& folder) {
  stream_ = opendir(folder.Swizzle().c_str());
  if (!stream_) return;
  open_ = true;
  start_ = telldir(stream_);
  folder_ = folder;
}

PlatformDirWalk::~PlatformDirWalk() {
  if (open_) End();
}

bool PlatformDirWalk::First(OVFile& out) {
  if (!open_) return false;
  seekdir(stream_, start_);
  return Next(out);
}

bool PlatformDirWalk::Next(OVFile& out) {
  if (!open_) return false;
  dirent* entry = readdir(stream_);
  if (!entry) {
    End();
    return false;
  }
  // Starts from the folder's path each time, so entry names do not pile up.
  out = folder_;
  out.AppendFile(entry->d_name);
  return true;
}

void PlatformDirWalk::End() {
  if (stream_) closedir(stream_);
  stream_ = nullptr;
  open_ = false;
  folder_ = OVFile();
}
