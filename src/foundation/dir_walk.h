// PlatformDirWalk: a cursor over the listing of one folder, "." and ".." included.
#pragma once

#include <dirent.h>

#include <string>

#include "foundation/file.h"

class PlatformDirWalk {
 public:
  // Opens the folder's listing; the cursor is open only when that succeeds.
  explicit PlatformDirWalk(const OVFile& folder);
  ~PlatformDirWalk();
  PlatformDirWalk(const PlatformDirWalk&) = delete;
  PlatformDirWalk& operator=(const PlatformDirWalk&) = delete;

  // Goes back to the start and reads the first entry into out.
  bool First(OVFile& out);
  // Reads the next entry into out (the folder's path with the entry's name appended); at the end of
  // the listing closes the cursor and returns false.
  bool Next(OVFile& out);
  // Closes the listing and forgets the folder.
  void End();
  // Whether the cursor is open.
  bool IsOpen() const { return open_; }

 private:
  bool open_ = false;     // the listing is open
  DIR* stream_ = nullptr; // the folder stream
  long start_ = 0;        // the stream position of the first entry
  OVFile folder_;         // the folder's path
};
