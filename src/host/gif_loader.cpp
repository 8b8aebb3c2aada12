// The GIF loader: reads the file record by record at open, keeping each frame's header and skipping its
// pixel data, and composes any frame on demand on a canvas of the logical screen. A load decodes only the
// frames it draws, one at a time, through a second pass over the source that moves forward with the canvas.
// The fallback colour map (frames without a map, the background colour) is the global map, else the
// last frame's own. An index beyond the map in use gives black.
#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "host/gif_canvas.h"
#include "host/image_loader.h"

namespace {

constexpr int kGraphicsControl = GRAPHICS_EXT_FUNC_CODE;  // 0xF9

// A view of one frame of the file record.
struct GIFFrame {
  explicit GIFFrame(const SavedImage* frame) : record(frame) {}

  // Fills the rectangle, interlace flag and the graphics control values from the frame's record.
  void ProcessHeader();
  // width x height colour indices, bottom row first, de-interlaced, read from the frame's pixel data where
  // gif stands; false when they cannot be read.
  bool GetIndexedData(GifFileType* gif, std::vector<uint8_t>& out) const;
  // The frame's colour map, else the fallback; null without either.
  const ColorMapObject* Map(const ColorMapObject* fallback) const;
  // width x height x 3 bytes in the order of the indices, through the map.
  void GetRGBData(const std::vector<uint8_t>& indices, const ColorMapObject* map, const unsigned char* background,
                  std::vector<uint8_t>& out) const;
  // width x height bytes: 0 at the transparent index, 255 elsewhere.
  void GetAlpha(const std::vector<uint8_t>& indices, std::vector<uint8_t>& out) const;

  const SavedImage* record;        // the frame in the file record
  int left = 0, top = 0;           // offset on the canvas, from its top left
  int width = 0, height = 0;       // size
  uint16_t delay = 0;              // hundredths of a second
  int disposal = 0;                // disposal method, 0..7
  bool transparent = false;        // transparent_index is transparent
  bool interlace = false;          // rows come in four passes
  uint8_t transparent_index = 0;   // the transparent colour index
};

void GIFFrame::ProcessHeader() {
  const GifImageDesc& desc = record->ImageDesc;
  left = desc.Left;
  top = desc.Top;
  width = desc.Width;
  height = desc.Height;
  interlace = desc.Interlace;
  transparent = false;
  delay = 0;
  disposal = 0;
  for (int i = 0; i < record->ExtensionBlockCount; i++) {
    const ExtensionBlock& block = record->ExtensionBlocks[i];
    if (block.Function != kGraphicsControl || block.ByteCount < 4) continue;
    transparent = (block.Bytes[0] & 1) != 0;
    if (transparent) transparent_index = block.Bytes[3];
    delay = uint16_t(block.Bytes[1] | (block.Bytes[2] << 8));
    disposal = (block.Bytes[0] >> 2) & 7;
  }
}

// The picture row of the n-th stored row: interlaced rows come in passes from rows 0, 4, 2, 1 by 8, 8, 4, 2.
int Picture_row(int n, int height) {
  static const int kStart[4] = {0, 4, 2, 1};
  static const int kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; pass++) {
    const int rows = kStart[pass] < height ? (height - kStart[pass] + kStep[pass] - 1) / kStep[pass] : 0;
    if (n < rows) return kStart[pass] + n * kStep[pass];
    n -= rows;
  }
  return height - 1;
}

bool GIFFrame::GetIndexedData(GifFileType* gif, std::vector<uint8_t>& out) const {
  out.resize(size_t(width) * size_t(height));
  for (int n = 0; n < height; n++) {
    const int row = interlace ? Picture_row(n, height) : n;
    if (DGifGetLine(gif, &out[size_t(height - 1 - row) * size_t(width)], width) == GIF_ERROR) return false;
  }
  return true;
}

const ColorMapObject* GIFFrame::Map(const ColorMapObject* fallback) const {
  return record->ImageDesc.ColorMap ? record->ImageDesc.ColorMap : fallback;
}

void GIFFrame::GetRGBData(const std::vector<uint8_t>& indices, const ColorMapObject* map,
                          const unsigned char* background, std::vector<uint8_t>& out) const {
  out.resize(indices.size() * 3);
  for (size_t i = 0; i < indices.size(); i++) {
    uint8_t* pixel = &out[i * 3];
    const int index = indices[i];
    if (transparent && background != nullptr && index == transparent_index) {
      std::memcpy(pixel, background, 3);
    } else if (index < map->ColorCount) {
      const GifColorType& colour = map->Colors[index];
      pixel[0] = colour.Red;
      pixel[1] = colour.Green;
      pixel[2] = colour.Blue;
    } else {
      pixel[0] = pixel[1] = pixel[2] = 0;
    }
  }
}

void GIFFrame::GetAlpha(const std::vector<uint8_t>& indices, std::vector<uint8_t>& out) const {
  out.resize(indices.size());
  for (size_t i = 0; i < indices.size(); i++) out[i] = indices[i] == transparent_index ? 0 : 255;
}

int Gif_input(GifFileType* gif, GifByteType* bytes, int count) {
  ImageLoader* loader = static_cast<ImageLoader*>(gif->UserData);
  return int(Read_fully(loader->read, loader->user, reinterpret_cast<char*>(bytes), count));
}

void Close_gif(GifFileType* gif) {
  int error = 0;
  if (gif != nullptr) DGifCloseFile(gif, &error);
}

// Reads to the end of an extension; false on a read error.
bool Skip_extension_blocks(GifFileType* gif, GifByteType* block) {
  while (block != nullptr) {
    if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

// Reads past a frame's compressed pixel data without decoding it; false on a read error.
bool Skip_pixel_data(GifFileType* gif) {
  int code_size = 0;
  GifByteType* block = nullptr;
  if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) return false;
  while (block != nullptr) {
    if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return false;
  }
  return true;
}

class GIFLoader : public ImageLoader {
 public:
  ~GIFLoader() override {
    Close_gif(gif_);
    Close_gif(pixels_);
  }
  bool Open() override;
  bool Load(unsigned char* rgb, unsigned char* alpha, int frame) override;

 private:
  bool Read_records();
  bool Read_frame();
  bool Read_extension();
  bool Read_indices(const GIFFrame& frame, int index, std::vector<uint8_t>& indices);
  bool Seek_pixels(int index);
  const ColorMapObject* Fallback_map() const;
  void Background(unsigned char out[3]) const;
  bool Compose(int frame, bool with_alpha);
  void Start_canvas(bool with_alpha);
  bool Draw_frame(int index);

  GifFileType* gif_ = nullptr;              // the file record with every frame's header, null before open
  GifFileType* pixels_ = nullptr;           // the pass that reads pixel data, null before the first load
  int next_pixels_ = 0;                     // the frame whose header that pass reads next
  std::unique_ptr<GIFDrawSurface> canvas_;  // made at the first load
  int last_drawn_ = -1;                     // the last frame drawn on the canvas
  bool canvas_alpha_ = false;               // the canvas keeps an alpha plane
};

bool GIFLoader::Open() {
  int error = 0;
  gif_ = DGifOpen(this, Gif_input, &error);
  if (gif_ == nullptr || !Image_size_allowed(gif_->SWidth, gif_->SHeight) || !Read_records()) return false;
  width = gif_->SWidth;
  height = gif_->SHeight;
  for (int i = 0; i < gif_->ImageCount; i++) {
    GIFFrame frame(&gif_->SavedImages[i]);
    frame.ProcessHeader();
    if (frame.transparent) has_alpha = true;
    durations.push_back(frame.delay * 10);
  }
  return true;
}

// The records up to the trailer, as giflib's one-call read does, but checking each frame first.
bool GIFLoader::Read_records() {
  GifRecordType type;
  do {
    if (DGifGetRecordType(gif_, &type) == GIF_ERROR) return false;
    if (type == IMAGE_DESC_RECORD_TYPE && !Read_frame()) return false;
    if (type == EXTENSION_RECORD_TYPE && !Read_extension()) return false;
  } while (type != TERMINATE_RECORD_TYPE);
  return true;
}

// A frame's descriptor, checked against the size caps, and its pixel data skipped; the graphics control
// blocks read since the last frame become its own.
bool GIFLoader::Read_frame() {
  if (DGifGetImageDesc(gif_) == GIF_ERROR) return false;
  SavedImage* frame = &gif_->SavedImages[gif_->ImageCount - 1];
  if (!Image_size_allowed(frame->ImageDesc.Width, frame->ImageDesc.Height) || !Skip_pixel_data(gif_)) return false;
  frame->ExtensionBlocks = gif_->ExtensionBlocks;
  frame->ExtensionBlockCount = gif_->ExtensionBlockCount;
  gif_->ExtensionBlocks = nullptr;
  gif_->ExtensionBlockCount = 0;
  return true;
}

// An extension: the first block of a graphics control extension is kept, the rest skipped.
bool GIFLoader::Read_extension() {
  int code = 0;
  GifByteType* block = nullptr;
  if (DGifGetExtension(gif_, &code, &block) == GIF_ERROR) return false;
  if (block != nullptr && code == kGraphicsControl &&
      GifAddExtensionBlock(&gif_->ExtensionBlockCount, &gif_->ExtensionBlocks, code, block[0], &block[1]) ==
          GIF_ERROR) {
    return false;
  }
  return Skip_extension_blocks(gif_, block);
}

// Puts the pixel pass at the start of the frame's pixel data: onward from where it stands, or over again from
// the source's first byte when it has passed the frame.
bool GIFLoader::Seek_pixels(int index) {
  if (pixels_ == nullptr || next_pixels_ > index) {
    Close_gif(pixels_);
    pixels_ = nullptr;
    next_pixels_ = 0;
    int error = 0;
    if (!seek(user, 0) || (pixels_ = DGifOpen(this, Gif_input, &error)) == nullptr) return false;
  }
  GifRecordType type;
  while (DGifGetRecordType(pixels_, &type) != GIF_ERROR && type != TERMINATE_RECORD_TYPE) {
    int code = 0;
    GifByteType* block = nullptr;
    if (type == EXTENSION_RECORD_TYPE) {
      if (DGifGetExtension(pixels_, &code, &block) == GIF_ERROR || !Skip_extension_blocks(pixels_, block)) break;
    } else if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(pixels_) == GIF_ERROR) break;
      if (next_pixels_++ == index) return true;
      if (!Skip_pixel_data(pixels_)) break;
    }
  }
  next_pixels_ = INT32_MAX;  // the pass is lost: the next read starts over
  return false;
}

// The frame's colour indices from the pixel pass.
bool GIFLoader::Read_indices(const GIFFrame& frame, int index, std::vector<uint8_t>& indices) {
  if (!Seek_pixels(index)) return false;
  const SavedImage& read = pixels_->SavedImages[pixels_->ImageCount - 1];
  if (read.ImageDesc.Width != frame.width || read.ImageDesc.Height != frame.height) return false;
  if (frame.GetIndexedData(pixels_, indices)) return true;
  next_pixels_ = INT32_MAX;
  return false;
}

const ColorMapObject* GIFLoader::Fallback_map() const {
  if (gif_->SColorMap != nullptr || gif_->ImageCount == 0) return gif_->SColorMap;
  return gif_->SavedImages[gif_->ImageCount - 1].ImageDesc.ColorMap;
}

// The background colour: the fallback map's entry at the file's background index (black beyond the map),
// white without a map.
void GIFLoader::Background(unsigned char out[3]) const {
  const ColorMapObject* map = Fallback_map();
  if (map == nullptr) {
    std::memset(out, 255, 3);
  } else if (gif_->SBackGroundColor >= map->ColorCount) {
    std::memset(out, 0, 3);
  } else {
    const GifColorType& colour = map->Colors[gif_->SBackGroundColor];
    out[0] = colour.Red;
    out[1] = colour.Green;
    out[2] = colour.Blue;
  }
}

// A new canvas of the logical screen, all transparent with alpha, else the background colour.
void GIFLoader::Start_canvas(bool with_alpha) {
  unsigned char background[3];
  Background(background);
  canvas_ = std::make_unique<GIFDrawSurface>(width, height, background, with_alpha ? 0 : 255);
  canvas_alpha_ = with_alpha;
  last_drawn_ = -1;
}

// Disposes of the frame before, then draws the frame; false when it has no colour map or its pixels cannot
// be read.
bool GIFLoader::Draw_frame(int index) {
  GIFFrame frame(&gif_->SavedImages[index]);
  frame.ProcessHeader();
  if (index > 0) {
    GIFFrame before(&gif_->SavedImages[index - 1]);
    before.ProcessHeader();
    canvas_->NewFrame(before.disposal);
  }
  const ColorMapObject* map = frame.Map(Fallback_map());
  std::vector<uint8_t> indices;
  if (map == nullptr || !Read_indices(frame, index, indices)) return false;
  std::vector<uint8_t> rgb;
  unsigned char background[3];
  Background(background);
  frame.GetRGBData(indices, map, background, rgb);
  if (!frame.transparent) {
    canvas_->DrawImage(frame.left, frame.top, frame.width, frame.height, rgb);
    return true;
  }
  std::vector<uint8_t> alpha;
  frame.GetAlpha(indices, alpha);
  indices = {};
  canvas_->DrawImage(frame.left, frame.top, frame.width, frame.height, rgb, alpha);
  return true;
}

// Brings the canvas to the frame, drawing from the frame after the last drawn (or from a new canvas).
bool GIFLoader::Compose(int frame, bool with_alpha) {
  if (canvas_ == nullptr || frame < last_drawn_ || with_alpha != canvas_alpha_) Start_canvas(with_alpha);
  for (int i = last_drawn_ + 1; i <= frame; i++) {
    if (!Draw_frame(i)) return false;
    last_drawn_ = i;
  }
  return true;
}

bool GIFLoader::Load(unsigned char* rgb, unsigned char* alpha, int frame) {
  if (gif_ == nullptr || frame < 0 || frame >= FrameCount()) return false;
  const bool with_alpha = alpha != nullptr;
  try {
    if (!Compose(frame, with_alpha)) {
      canvas_.reset();  // the next load starts on a new canvas
      return false;
    }
  } catch (const std::bad_alloc&) {
    canvas_.reset();
    return false;
  }
  canvas_->GetData(rgb);
  if (with_alpha) canvas_->GetAlpha(alpha);
  return true;
}

}  // namespace

ImageLoader* ImageLoader::NewGIF() { return new GIFLoader(); }
