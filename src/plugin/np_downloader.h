// NPDownloader: the download manager's back end inside the browser. Least form until the applet download
// is built: it takes requests and hands none to the browser.
#pragma once

#include "host/download_manager.h"

class OVPluginWindow;

class NPDownloader : public IDownloader {
 public:
  // Made for the browser window that holds the plug-in.
  explicit NPDownloader(OVPluginWindow* window) : window_(window) {}

  // Leaves the request as it is.
  void Submit(IHttpRequest* request) override;
  // Does nothing: no transfer runs.
  void Shutdown() override;

 private:
  OVPluginWindow* window_;  // the window it was made for (not otherwise used)
};
