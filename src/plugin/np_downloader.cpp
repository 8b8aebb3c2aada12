// NPDownloader, least form.
#include "plugin/np_downloader.h"

void NPDownloader::Submit(IHttpRequest*) {}

void NPDownloader::Shutdown() {}
