// The diagnostic log, opened and closed around every line so that nothing is lost when the run ends.
#include "host/ov_log.h"

#include <cstdarg>

#include "foundation/file.h"

bool g_log_sysinfo = false;

namespace {

constexpr const char* kLogSeparator = "-------------------------\n";

bool s_LogSeparatorWritten = false;  // this process has opened the log once

}  // namespace

FILE* OpenLog(const char* name) {
  OVFile file;
  if (!file.GetAppPrefsPath()) return nullptr;
  file.AppendFile(name);
  return file.Open("a");
}

void OVLog(const char* format, ...) {
  if (!g_log_sysinfo) return;
  FILE* log = OpenLog(g_kLOGFILE);
  if (!log) return;
  if (!s_LogSeparatorWritten) {
    std::fputs(kLogSeparator, log);
    s_LogSeparatorWritten = true;
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(log, format, args);
  va_end(args);
  std::fflush(log);
  std::fclose(log);
}

void Init_ov_log() {
  g_log_sysinfo = false;
  s_LogSeparatorWritten = false;
}
