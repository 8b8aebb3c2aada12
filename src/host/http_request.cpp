// HttpRequest: the reference count and the guarded strings.
#include "host/http_request.h"

// Keeps a shared request alive through an atomic count that starts at 1, and guards its string
// accessors here with one mutex.
int HttpRequest::AddRef() { return ++refs_; }

int HttpRequest::Release() {
  // The decrement's own result lets just one thread see 0, and the local stays readable after the
  // delete.
  int count = --refs_;
  if (count <= 0) delete this;
  return count;
}

int HttpRequest::NumRefs() { return refs_; }

std::string HttpRequest::GetUrl() {
  std::lock_guard<std::mutex> hold(mutex_);
  return url_;
}

void HttpRequest::SetUrl(const std::string& url) {
  std::lock_guard<std::mutex> hold(mutex_);
  url_ = url;
}

void HttpRequest::SetJavascriptResult(const std::string& result) {
  std::lock_guard<std::mutex> hold(mutex_);
  javascript_result_ = result;
}

std::string HttpRequest::GetLocalPath() {
  // The returned copy is made before the lock is released.
  std::lock_guard<std::mutex> hold(mutex_);
  return local_path_;
}

void HttpRequest::SetLocalPath(const std::string& path) {
  std::lock_guard<std::mutex> hold(mutex_);
  local_path_ = path;
}
