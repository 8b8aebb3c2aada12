// Fuzzes resource names: the download manager's resolution and sharing of a URL over a recording back end,
// and FindResource's prefixes and name checks over a small tree, which nothing may leave.
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/download_manager.h"
#include "host/resource_finder.h"
#include "host/resource_loader.h"
#include "program/applet_tags.h"

namespace {

// Counts submissions, keeping no reference.
class RecordingDownloader : public IDownloader {
 public:
  void Submit(IHttpRequest*) override { ++submitted; }
  void Shutdown() override {}
  int submitted = 0;
};

// A tree "root/a.png", "root/sub/b.png", and an inline "inline.png".
std::string Make_tree() {
  std::string pattern = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/resource-names-XXXXXX";
  std::string root = mkdtemp(pattern.data());
  mkdir((root + "/sub").c_str(), 0700);
  for (const char* name : {"/a.png", "/sub/b.png"}) {
    FILE* file = std::fopen((root + name).c_str(), "wb");
    if (file) std::fclose(file);
  }
  CResourceFinder::Instance()->AddSearchPath(root);
  g_AppletInlineResources.Insert(std::string("inline.png"), std::string("bytes"));
  return root;
}

void Check_download(const std::string& url) {
  DownloadManager manager;
  RecordingDownloader* downloader = new RecordingDownloader();
  manager.Initialize(downloader, "http://host/dir/");
  IHttpRequest* request = manager.StartDownload(url, false);
  if (!request || downloader->submitted != 1 || manager.FindRequest(url) != request) __builtin_trap();
  IHttpRequest* again = manager.StartDownload(url, false);
  if (again != request || downloader->submitted != 1) __builtin_trap();
  if (request->GetUrl().find(' ') != std::string::npos) __builtin_trap();
  again->Release();
  request->Release();
  DownloadManager::PathIsURL(url.c_str());
}

void Check_lookup(const std::string& root, const std::string& name) {
  OVFile file;
  bool isInline = false;
  if (!FindResource(name, file, isInline, OVResourceType::kImage) || isInline) return;
  std::string path = file.Swizzle();
  if (path.compare(0, root.size() + 1, root + "/") != 0 || path.find("/../") != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string root = Make_tree();
  std::string text(reinterpret_cast<const char*>(data), size);
  Check_download(text);
  Check_lookup(root, text);
  return 0;
}
