// JPEG decoding and encoding with libjpeg through the image library's byte callbacks. Every libjpeg error
// jumps back to the call that started the work, which then fails: a corrupt file never ends the run. A decode
// ends early past its scan limit or processor time, or when the resource loader stops. Before any pixel is
// decoded, the memory of the decode (the image, and for a file of several scans every coefficient) is held to
// the budget of the file's bytes, and its coefficients to what all inputs may hold at once.
#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "foundation/budgets.h"
#include "foundation/console.h"
#include "host/image_loader.h"
#include "host/image_savers.h"
#include "host/resource_loader.h"

namespace {

constexpr size_t kJpegBufferSize = 4096;
const JOCTET kFakeEndOfImage[2] = {0xFF, JPEG_EOI};

// libjpeg's error manager with the place to jump back to.
struct JpegError {
  jpeg_error_mgr pub;  // libjpeg's part; must come first
  jmp_buf jump;        // set by the call that started the work
};

[[noreturn]] void Jpeg_error_exit(j_common_ptr info) {
  longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

jpeg_error_mgr* Jpeg_errors(JpegError* error) {
  jpeg_error_mgr* manager = jpeg_std_error(&error->pub);
  manager->error_exit = Jpeg_error_exit;
  return manager;
}

// The source manager: reads 4096 bytes at a time through the read callback.
struct JpegSource {
  jpeg_source_mgr pub;              // libjpeg's part; must come first
  ImageReadProc read;               // the source
  void* user;                       // its user pointer
  bool at_start;                    // nothing was read yet
  uint64_t delivered;               // the bytes the source has given so far
  JOCTET buffer[kJpegBufferSize];   // the bytes read
  std::vector<JOCTET> ahead;        // bytes read ahead of libjpeg, which it takes before reading on
};

void Source_init(j_decompress_ptr) {}
void Source_term(j_decompress_ptr) {}

// A source that ends early gets a fake end-of-image marker, so a cut file still decodes.
boolean Source_fill(j_decompress_ptr info) {
  JpegSource* source = reinterpret_cast<JpegSource*>(info->src);
  long got = source->read(source->user, reinterpret_cast<char*>(source->buffer), kJpegBufferSize);
  if (got <= 0) {
    if (source->at_start) ERREXIT(info, JERR_INPUT_EMPTY);
    WARNMS(info, JWRN_JPEG_EOF);
    source->pub.next_input_byte = kFakeEndOfImage;
    source->pub.bytes_in_buffer = sizeof kFakeEndOfImage;
    return TRUE;
  }
  source->at_start = false;
  source->delivered += uint64_t(got);
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = size_t(got);
  return TRUE;
}

void Source_skip(j_decompress_ptr info, long count) {
  jpeg_source_mgr* source = info->src;
  while (count > long(source->bytes_in_buffer)) {
    count -= long(source->bytes_in_buffer);
    source->fill_input_buffer(info);
  }
  if (count > 0) {
    source->next_input_byte += count;
    source->bytes_in_buffer -= size_t(count);
  }
}

// Reads on until the source has given at least `bytes` in all, or has ended, keeping what libjpeg has not
// taken yet for it; the bytes the source has given.
uint64_t Read_ahead(JpegSource* source, uint64_t bytes) {
  constexpr size_t kAheadPiece = size_t(64) << 10;
  std::vector<JOCTET>& ahead = source->ahead;
  std::vector<JOCTET> left(source->pub.next_input_byte, source->pub.next_input_byte + source->pub.bytes_in_buffer);
  ahead.swap(left);
  while (source->delivered < bytes) {
    const size_t at = ahead.size();
    ahead.resize(at + kAheadPiece);
    const long got = source->read(source->user, reinterpret_cast<char*>(ahead.data() + at), long(kAheadPiece));
    ahead.resize(at + size_t(std::max(got, 0L)));
    if (got <= 0) break;
    source->delivered += uint64_t(got);
  }
  source->pub.next_input_byte = ahead.data();
  source->pub.bytes_in_buffer = ahead.size();
  return source->delivered;
}

// The bytes libjpeg holds for every coefficient of the image when the file has several scans (progressive,
// or components in separate scans): each component's blocks, rounded up to whole sampling units.
uint64_t Coefficient_bytes(j_decompress_ptr info) {
  if (!jpeg_has_multiple_scans(info)) return 0;
  uint64_t bytes = 0;
  for (int c = 0; c < info->num_components; c++) {
    const jpeg_component_info& component = info->comp_info[c];
    const uint64_t h = uint64_t(component.h_samp_factor), v = uint64_t(component.v_samp_factor);
    const uint64_t columns = (component.width_in_blocks + h - 1) / h * h;
    const uint64_t rows = (component.height_in_blocks + v - 1) / v * v;
    bytes += columns * rows * sizeof(JBLOCK);
  }
  return bytes;
}

// The progress monitor of a decode: a file with more scans than the limit, a decode past its processor
// time, and the loader's stop end the decode as a libjpeg error would.
struct JpegProgress {
  jpeg_progress_mgr pub;  // libjpeg's part; must come first
  int max_scans;          // the most scans decoded
  double cpu_end;         // the thread's processor time at which the decode ends
};

void Progress_monitor(j_common_ptr common) {
  auto* info = reinterpret_cast<j_decompress_ptr>(common);
  auto* progress = reinterpret_cast<JpegProgress*>(common->progress);
  if (info->input_scan_number > progress->max_scans) {
    OVErrPrintf("image: a JPEG file with more than %d scans is not decoded (setting %s)\n", progress->max_scans,
                kJpegScansSetting);
    ERREXIT(info, JERR_NOT_COMPILED);
  }
  if (Thread_cpu_seconds() > progress->cpu_end) {
    OVErrPrintf("image: a JPEG file took more than %g s to decode (setting %s)\n", Work_seconds(),
                kWorkMillisecondsSetting);
    ERREXIT(info, JERR_NOT_COMPILED);
  }
  if (ResourceLoader::Worker_stopping()) ERREXIT(info, JERR_NOT_COMPILED);
}

class JPEGLoader : public ImageLoader {
 public:
  ~JPEGLoader() override {
    if (created_) jpeg_destroy_decompress(&info_);
  }
  bool Open() override;
  bool Load(unsigned char* rgb, unsigned char* alpha, int frame) override;

 private:
  void Start_source();
  // Whether the decode's memory fits the budget of the file's bytes (reading ahead as far as that needs) and
  // its coefficients what all inputs may hold; says why not on standard error.
  bool Memory_allowed();
  void Read_rows(unsigned char* rgb);

  jpeg_decompress_struct info_ = {};  // the decompression record
  JpegError error_ = {};              // its error manager
  JpegSource source_ = {};            // its source manager
  JpegProgress progress_ = {};        // its progress monitor
  bool created_ = false;              // info_ holds a created record
  bool opened_ = false;               // the header was read and the image not yet decoded
  input_memory_share coefficients_;   // the coefficients' share of what all inputs hold
};

void JPEGLoader::Start_source() {
  source_.read = read;
  source_.user = user;
  source_.at_start = true;
  source_.delivered = 0;
  source_.pub.init_source = Source_init;
  source_.pub.fill_input_buffer = Source_fill;
  source_.pub.skip_input_data = Source_skip;
  source_.pub.resync_to_restart = jpeg_resync_to_restart;
  source_.pub.term_source = Source_term;
  info_.src = &source_.pub;
}

bool JPEGLoader::Open() {
  info_.err = Jpeg_errors(&error_);
  if (setjmp(error_.jump)) return false;
  jpeg_create_decompress(&info_);
  created_ = true;
  Start_source();
  jpeg_read_header(&info_, TRUE);
  info_.out_color_space = JCS_RGB;
  jpeg_calc_output_dimensions(&info_);
  if (info_.output_components != 3) return false;
  if (!Image_size_allowed(info_.output_width, info_.output_height)) return false;
  width = int(info_.output_width);
  height = int(info_.output_height);
  if (!Memory_allowed()) return false;
  durations.assign(1, 0);
  opened_ = true;
  return true;
}

bool JPEGLoader::Memory_allowed() {
  const uint64_t coefficients = Coefficient_bytes(&info_);
  const uint64_t need = coefficients + uint64_t(width) * uint64_t(height) * 3;
  const uint64_t input = Input_bytes_for(need);
  if (source_.delivered < input && Read_ahead(&source_, input) < input) {
    OVErrPrintf("image: a JPEG file of %llu bytes needs %llu MiB to decode, more than its budget of %llu MiB "
                "(settings %s, %s)\n",
                static_cast<unsigned long long>(source_.delivered), static_cast<unsigned long long>(need >> 20),
                static_cast<unsigned long long>(Memory_budget(source_.delivered) >> 20), kMemoryFloorSetting,
                kMemoryPerInputByteSetting);
    return false;
  }
  return coefficients == 0 || coefficients_.Add(coefficients, "image: a JPEG decode");
}

// Scanlines from the top row, each into the buffer row counted from the bottom.
void JPEGLoader::Read_rows(unsigned char* rgb) {
  const size_t row_bytes = size_t(width) * 3;
  while (info_.output_scanline < info_.output_height) {
    JSAMPROW row = rgb + (size_t(height) - 1 - info_.output_scanline) * row_bytes;
    if (jpeg_read_scanlines(&info_, &row, 1) != 1) ERREXIT(&info_, JERR_INPUT_EOF);
  }
}

bool JPEGLoader::Load(unsigned char* rgb, unsigned char* alpha, int frame) {
  if (frame != 0 || !opened_) return false;
  opened_ = false;
  if (setjmp(error_.jump)) {
    jpeg_abort_decompress(&info_);
    return false;
  }
  if (alpha != nullptr) std::memset(alpha, 255, size_t(width) * size_t(height));
  progress_.pub.progress_monitor = Progress_monitor;
  progress_.max_scans = int(Whole_number_setting(kJpegScansSetting, kDefaultJpegScans, 1, INT32_MAX));
  progress_.cpu_end = Thread_cpu_seconds() + Work_seconds();
  info_.progress = &progress_.pub;
  jpeg_start_decompress(&info_);
  if (int(info_.output_width) != width || int(info_.output_height) != height || info_.output_components != 3) {
    ERREXIT(&info_, JERR_BAD_STATE);
  }
  Read_rows(rgb);
  jpeg_finish_decompress(&info_);
  return true;
}

// The destination manager: passes each full 4096-byte buffer, and at the end the rest, to the callback.
struct JpegDestination {
  jpeg_destination_mgr pub;         // libjpeg's part; must come first
  ImageWriteProc write;             // the sink
  void* user;                       // its user pointer
  JOCTET buffer[kJpegBufferSize];   // bytes not yet written
};

void Destination_init(j_compress_ptr info) {
  JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = kJpegBufferSize;
}

void Destination_flush(j_compress_ptr info, size_t count) {
  JpegDestination* destination = reinterpret_cast<JpegDestination*>(info->dest);
  if (count > 0 && !destination->write(destination->user, reinterpret_cast<const char*>(destination->buffer),
                                       long(count))) {
    ERREXIT(info, JERR_FILE_WRITE);
  }
}

boolean Destination_empty(j_compress_ptr info) {
  Destination_flush(info, kJpegBufferSize);
  Destination_init(info);
  return TRUE;
}

void Destination_term(j_compress_ptr info) { Destination_flush(info, kJpegBufferSize - info->dest->free_in_buffer); }

// One compression from start to end; the caller holds the jump point.
void Compress_rows(jpeg_compress_struct* info, unsigned char* rgb, int width, int height) {
  info->image_width = JDIMENSION(width);
  info->image_height = JDIMENSION(height);
  info->input_components = 3;
  info->in_color_space = JCS_RGB;
  jpeg_set_defaults(info);
  jpeg_set_quality(info, 90, TRUE);
  jpeg_start_compress(info, TRUE);
  const size_t row_bytes = size_t(width) * 3;
  while (info->next_scanline < info->image_height) {
    JSAMPROW row = rgb + size_t(info->next_scanline) * row_bytes;
    jpeg_write_scanlines(info, &row, 1);
  }
  jpeg_finish_compress(info);
}

// The state of one save, kept in memory that the jump back cannot clobber.
struct JpegSave {
  jpeg_compress_struct info;     // the compression record
  JpegError error;               // its error manager
  JpegDestination destination;   // its destination manager
  bool done;                     // the image was written to the end
};

}  // namespace

ImageLoader* ImageLoader::NewJPEG() { return new JPEGLoader(); }

bool Imagelib_save_jpeg(ImageWriteProc write, void* user, unsigned char* rgb, int width, int height) {
  JpegSave* save = new JpegSave();
  save->info.err = Jpeg_errors(&save->error);
  if (setjmp(save->error.jump) == 0) {
    jpeg_create_compress(&save->info);
    save->destination = {{nullptr, 0, Destination_init, Destination_empty, Destination_term}, write, user, {}};
    save->info.dest = &save->destination.pub;
    Compress_rows(&save->info, rgb, width, height);
    save->done = true;
  }
  jpeg_destroy_compress(&save->info);
  bool done = save->done;
  delete save;
  return done;
}
