// A shared request for one downloaded file: its URL, local file, status and sizes. Several threads (the
// back end's transfer, the pollers) share one request; the strings are guarded by the request's mutex, the
// status, sizes and flags are atomic.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

// 0 new, 1 submitted, 2 downloading, 3 failed, 4 done, 5 cancelled.
using HTTP_REQUEST_STATUS = int;

class IRefCounter {
 public:
  virtual int AddRef() = 0;
  virtual int Release() = 0;
  virtual int NumRefs() = 0;

 protected:
  virtual ~IRefCounter() = default;
};

class IHttpRequest : public IRefCounter {
 public:
  virtual std::string GetUrl() = 0;
  virtual void SetUrl(const std::string& url) = 0;
  virtual void SetJavascriptRequest(bool javascript) = 0;
  virtual bool IsJavascriptRequest() = 0;
  virtual std::string& GetJavascriptResult() = 0;
  virtual void SetJavascriptResult(const std::string& result) = 0;
  virtual std::string GetLocalPath() = 0;
  virtual void SetLocalPath(const std::string& path) = 0;
  virtual HTTP_REQUEST_STATUS GetStatus() = 0;
  virtual void SetStatus(HTTP_REQUEST_STATUS status) = 0;
  virtual unsigned long GetSize() = 0;
  virtual void SetSize(unsigned long size) = 0;
  virtual unsigned long GetDownloadedSize() = 0;
  virtual void SetDownloadedSize(unsigned long size) = 0;
  virtual bool GetShutdownDownload() = 0;
  virtual void SetShutdownDownload(bool shutdown) = 0;
  virtual void SetUserData(void* data) = 0;
  virtual void* GetUserData() = 0;
  virtual FILE* getFilePtr() = 0;
  virtual void setFilePtr(FILE* file) = 0;
  virtual ~IHttpRequest() = default;
};

class HttpRequest : public IHttpRequest {
 public:
  HttpRequest() = default;
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;

  int AddRef() override;
  // Drops a reference; the request deletes itself at 0 or below. Returns the new count.
  int Release() override;
  int NumRefs() override;
  std::string GetUrl() override;
  void SetUrl(const std::string& url) override;
  void SetJavascriptRequest(bool javascript) override { javascript_ = javascript; }
  bool IsJavascriptRequest() override { return javascript_; }
  // Appended to in place by the single back end that fills it.
  std::string& GetJavascriptResult() override { return javascript_result_; }
  void SetJavascriptResult(const std::string& result) override;
  std::string GetLocalPath() override;
  void SetLocalPath(const std::string& path) override;
  HTTP_REQUEST_STATUS GetStatus() override { return status_; }
  void SetStatus(HTTP_REQUEST_STATUS status) override { status_ = status; }
  unsigned long GetSize() override { return size_; }
  void SetSize(unsigned long size) override { size_ = size; }
  unsigned long GetDownloadedSize() override { return downloaded_; }
  void SetDownloadedSize(unsigned long size) override { downloaded_ = size; }
  bool GetShutdownDownload() override { return shutdown_; }
  void SetShutdownDownload(bool shutdown) override { shutdown_ = shutdown; }
  void SetUserData(void* data) override { user_data_ = data; }
  void* GetUserData() override { return user_data_; }
  FILE* getFilePtr() override { return file_; }
  void setFilePtr(FILE* file) override { file_ = file; }
  // Always false.
  bool Equals(IHttpRequest*) { return false; }

 private:
  std::mutex mutex_;                       // guards the strings and the count's last drop
  std::string url_;                        // absolute URL
  std::string local_path_;                 // file that holds the data
  std::atomic<bool> javascript_{false};    // the data is a script result, kept in memory
  std::string javascript_result_;          // the script result
  std::atomic<int> status_{0};
  std::atomic<uint64_t> size_{0};          // total size when known
  std::atomic<uint64_t> downloaded_{0};    // bytes received so far
  std::atomic<bool> shutdown_{false};      // the transfer is to be abandoned
  std::atomic<int> refs_{1};
  std::atomic<void*> user_data_{nullptr};  // the back end's
  std::atomic<FILE*> file_{nullptr};       // the back end's open file
};
