// Hostile files on the player's loading path, each refused by ovrun in a process of its own: a debug file
// whose text counts 20,000,000 include names, and an applet whose inline resource inflates to 1,000 MB.
// Both are made in a temporary folder before timing starts. Each run reports the child's wall time, and the
// largest CPU time and peak resident memory of its runs, and its exit status (255: refused).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "program/applet_file.h"
#include "program/compressed_stream.h"
#include "program/le_words.h"
#include "program/signature.h"

namespace {

constexpr uint64_t kIncludeCount = 20000000;
constexpr uint64_t kResourceBytes = uint64_t(1000) << 20;

// A fresh folder, removed with its contents when the object goes.
class ScratchFolder {
 public:
  ScratchFolder() : path_((std::filesystem::temp_directory_path() / "loading-bench-XXXXXX").string()) {
    if (!mkdtemp(path_.data())) std::abort();
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;  // the folder
};

// The folder the files are made in.
const std::string& Folder() {
  static const ScratchFolder folder;
  return folder.path();
}

void Write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Writes count copies of piece to a compressed write stream, a megabyte at a time.
void Write_repeated(OVVMFILE* stream, const std::string& piece, uint64_t count) {
  uint64_t per_write = std::max<uint64_t>(1, (1 << 20) / piece.size());
  std::string block;
  for (uint64_t i = 0; i < per_write; ++i) block += piece;
  for (uint64_t left = count; left > 0;) {
    uint64_t now = std::min(left, per_write);
    Compress_Write(stream, block.data(), unsigned(now * piece.size()));
    left -= now;
  }
}

void Write_text(OVVMFILE* stream, const std::string& text) {
  Compress_Write(stream, text.data(), unsigned(text.size()));
}

// A tag record's header: the tag and the payload length.
std::string Record_header(const char* tag, uint32_t length) {
  std::string header(tag, 4);
  header.resize(8);
  Store_le32(length, reinterpret_cast<unsigned char*>(header.data()) + 4);
  return header;
}

// hello.ovvm beside a debug file of kIncludeCount empty include names; returns the applet's path.
std::string Debug_bomb() {
  std::string path = Folder() + "/debug-bomb.ovvm";
  std::filesystem::copy_file(OV_HELLO_APPLET, path, std::filesystem::copy_options::overwrite_existing);
  std::string stored;
  OVVMFILE* stream = Compress_Open_String(&stored, "w");
  Write_text(stream, std::to_string(kIncludeCount) + "\n");
  Write_repeated(stream, "\"\"\n", kIncludeCount);
  Write_text(stream, "0\n0\n");
  Compress_Close(stream);
  Write_file(Folder() + "/debug-bomb.ovdb", stored);
  return path;
}

// An applet whose block 2 holds an inline resource of kResourceBytes zero bytes, built by hand with an
// accept-without-check signature record; returns its path.
std::string Inline_bomb() {
  std::string block;
  OVVMFILE* stream = Compress_Open_String(&block, "w");
  Write_text(stream, Record_header("tags", 8) + std::string(8, '\0'));
  Write_text(stream, Record_header("ires", uint32_t(4 + kResourceBytes)) + std::string("big", 4));
  Write_repeated(stream, std::string(1 << 20, '\0'), kResourceBytes >> 20);
  Write_text(stream, Record_header("endt", 0) + "Orvantium 0.99\n");
  Compress_Close(stream);

  std::string record(kSignatureRecordSize, '\0');
  record[0] = char(kSignatureAccept);
  std::string signature;
  OVVMFILE* signature_stream = Compress_Open_String(&signature, "w");
  Write_text(signature_stream, record);
  Compress_Close(signature_stream);

  std::string header = "Orvantium3D: 2 13 0 run=interpreter1:13\n";
  uint32_t offset = uint32_t(header.size() + kSecondLineSize + signature.size());
  unsigned numbers[6];
  Encode_second_line(offset, uint32_t(offset + block.size()), 0, numbers);
  char line[64];
  std::snprintf(line, sizeof line, "%06u %06u %06u %06u %06u %06u\n", numbers[0], numbers[1], numbers[2], numbers[3],
                numbers[4], numbers[5]);
  std::string path = Folder() + "/inline-bomb.ovvm";
  Write_file(path, header + line + signature + block);
  return path;
}

// What one child run used.
struct ChildUse {
  double peak_mb;      // peak resident memory
  double cpu_seconds;  // user and system time
};

double Seconds(const timeval& time) { return double(time.tv_sec) + double(time.tv_usec) / 1e6; }

// Runs ovrun on the applet in a child process, its output dropped; its exit status and what it used.
int Run_ovrun(const std::string& applet, ChildUse* use) {
  pid_t child = fork();
  if (child == 0) {
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    execl(OV_OVRUN, OV_OVRUN, applet.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  use->peak_mb = double(usage.ru_maxrss) / 1024;
  use->cpu_seconds = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Refuse(benchmark::State& state, const std::string& applet) {
  double peak_mb = 0;
  double cpu_seconds = 0;
  int status = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    ChildUse use{};
    status = Run_ovrun(applet, &use);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    peak_mb = std::max(peak_mb, use.peak_mb);
    cpu_seconds = std::max(cpu_seconds, use.cpu_seconds);
  }
  state.counters["peak_MB"] = peak_mb;
  state.counters["cpu_s"] = cpu_seconds;
  state.counters["status"] = status;
  if (status != 255) state.SkipWithError("the file was not refused");
}

void BM_DebugFileBomb(benchmark::State& state) {
  static const std::string applet = Debug_bomb();
  Refuse(state, applet);
}
BENCHMARK(BM_DebugFileBomb)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_InlineResourceBomb(benchmark::State& state) {
  static const std::string applet = Inline_bomb();
  Refuse(state, applet);
}
BENCHMARK(BM_InlineResourceBomb)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
