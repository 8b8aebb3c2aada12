// Copies a 10 MB inline gzip file into a data packer through a data resource with inflate set, against one
// plain zlib raw inflate of the same deflate data into a buffer of the right size. The data resource should
// reach at least 0.8 of the plain inflate's speed. Reported as inflated bytes per second.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "host/host_window.h"
#include "host/resource_loader.h"
#include "natives/data_packer.h"
#include "natives/data_resource.h"
#include "program/applet_tags.h"

namespace {

constexpr size_t kGzipBytes = 10 << 20;
constexpr size_t kGzipHeader = 10;

// Text of random words from a small vocabulary: it compresses about three to one, as text files do.
std::string Words(size_t bytes, std::mt19937* random) {
  static const char* kWords[] = {"engine ", "applet ", "resource ", "packer ", "sound ", "texture ", "socket ",
                                 "image ", "frame ", "vector ", "colour ", "light "};
  std::string text;
  std::uniform_int_distribution<int> pick(0, 11);
  std::uniform_int_distribution<int> digit(0, 9999);
  while (text.size() < bytes) text += kWords[pick(*random)] + std::to_string(digit(*random)) + ' ';
  return text;
}

// A gzip member of about kGzipBytes and the text it holds.
struct gzip_fixture_type {
  std::string member;   // header, deflate data and trailer
  std::string content;  // the inflated text
};

const gzip_fixture_type& Fixture() {
  static const gzip_fixture_type fixture = [] {
    gzip_fixture_type made;
    std::mt19937 random(7);
    made.content = Words(kGzipBytes * 3, &random);
    std::vector<uint8_t> deflated(compressBound(uLong(made.content.size())) + 64);
    z_stream stream{};
    deflateInit2(&stream, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef*>(made.content.data());
    stream.avail_in = uInt(made.content.size());
    stream.next_out = deflated.data();
    stream.avail_out = uInt(deflated.size());
    deflate(&stream, Z_FINISH);
    deflated.resize(stream.total_out);
    deflateEnd(&stream);
    made.member = std::string("\x1f\x8b\x08\0\0\0\0\0\0\x03", kGzipHeader);
    made.member.append(reinterpret_cast<const char*>(deflated.data()), deflated.size());
    made.member.append(8, '\0');  // the trailer is not examined
    return made;
  }();
  return fixture;
}

void BM_Extract_data(benchmark::State& state) {
  const gzip_fixture_type& fixture = Fixture();
  OVHostWindow window(true);
  mainWindow = &window;
  g_AppletInlineResources.Insert(std::string("bench.gz"), fixture.member);
  DataResource resource("bench.gz", false, true, nullptr);
  resource.FinishLoading();
  CDataPacker packer;
  for (auto _ : state) {
    resource.PutDataInto(&packer);
    benchmark::DoNotOptimize(packer.buffer);
  }
  if (packer.size != fixture.content.size()) state.SkipWithError("the inflated size differs");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.content.size()));
  ResourceLoader::Destroyer(nullptr);
  g_AppletInlineResources.Reset();
  mainWindow = nullptr;
}

void BM_Plain_zlib(benchmark::State& state) {
  const gzip_fixture_type& fixture = Fixture();
  std::vector<uint8_t> out(fixture.content.size());
  for (auto _ : state) {
    z_stream stream{};
    inflateInit2(&stream, -MAX_WBITS);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(fixture.member.data() + kGzipHeader));
    stream.avail_in = uInt(fixture.member.size() - kGzipHeader);
    stream.next_out = out.data();
    stream.avail_out = uInt(out.size());
    if (inflate(&stream, Z_FINISH) != Z_STREAM_END) state.SkipWithError("plain inflate failed");
    inflateEnd(&stream);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.content.size()));
}

BENCHMARK(BM_Extract_data)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Plain_zlib)->Unit(benchmark::kMillisecond);

}  // namespace
