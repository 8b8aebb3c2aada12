// The applet file container: header line, version and prerequisite rules, second line or build date,
// signature record, and block 2 with its tag records and the program text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

#include "program/signature.h"

struct OVVMFILE;

// The magic word that opens the header line.
extern const char* const g_ovvm_id;
// The highest interpreter version that this player runs.
constexpr long kMaxInterpreterVersion = 14;
// The header type that the writer writes, and the highest one the reader knows.
constexpr unsigned kCurrentHeaderType = 2;
// The second line of header type 2 as the writer writes it: six six-digit numbers.
constexpr int kSecondLineSize = 42;
// The most bytes of program text that a stream opened for reading delivers; past it reads fail as a data
// error, as for a damaged text. A large real text is a few MB; the tag records keep the stream's own cap.
constexpr uint64_t kMaxProgramText = uint64_t(64) << 20;

// The setting that caps the decompressed bytes of one applet's tag records and inline resources, in MiB;
// past the cap the applet is refused as incorrectly formatted.
constexpr const char* kAppletTagDataLimitSetting = "Security/AppletTagDataLimitMB";
constexpr uint64_t kDefaultAppletTagDataLimit = uint64_t(256) << 20;

// That cap in bytes: the setting when it is a whole number of MiB from 1 to 4095, else the default.
uint64_t Applet_tag_data_limit();

// The longest header line read, line break not counted: far above any header the writer makes, and a
// bound for a source that never ends, such as a device.
constexpr size_t kMaxHeaderLine = size_t(64) << 10;

// FReadLine bounded by kMaxHeaderLine: false when the file ends before a line break or the line runs past it.
bool Read_header_line(FILE* file, std::string& line);

// A component requirement: name and version.
using Requirement = std::pair<std::string, long>;

// Checks the container from its first byte to the last tag record and returns a read stream at the
// first character of the program text, which it delivers up to kMaxProgramText bytes of, or null when
// path cannot be opened. Every refusal is an error report that ends the run. name is the file name the
// reports show; when signature_out is given the signature record is copied there before it is verified.
// Close the stream with Compress_Close.
OVVMFILE* Open_ovvm_for_reading(const char* path, const char* name, const char* mode, bool reserved,
                                OVSignature* signature_out);

// Parses a header line. Refuses a wrong magic word or a missing field (type 12), versions 5 to 9 (type
// 14) and bad header tags (type 12). A header type above 2 or negative sets unsupported_type and leaves
// the other outputs unset. version_out gets the version from 10 on, else 0; requirements gets every REQ
// requirement in order, then the RUN requirement, which run also gets. Any pointer may be null.
bool ReadOVVMPrereqs(bool& unsupported_type, const std::string& header_line, long* version_out, Requirement* run,
                     std::vector<Requirement>* requirements, unsigned* header_type);

// The (key, value) items of a header line's header tags, in order (an item without "=" has an empty
// value); false when the line has fewer than four fields, a wrong magic word or an unterminated quote.
bool ReadOVVMHeaderTags(const std::string& header_line, std::vector<std::pair<std::string, std::string>>& tags);

// The six numbers of a second line for a block-2 offset and a total length, with filler bits.
void Encode_second_line(uint32_t offset, uint32_t total, uint32_t filler, unsigned numbers[6]);

// The block-2 offset and the total length hidden in six numbers.
void Decode_second_line(const unsigned numbers[6], uint32_t* offset, uint32_t* total);

// Starts a new block 2: seeds the generator, stores "bldt" from build_time and returns a write stream
// with the tag records written. The caller writes the program text and closes the stream.
OVVMFILE* Open_ovvm_for_writing(const tm* build_time, unsigned seed);

// Writes a header-type-2 file of block 2 and the signature record (null: a SHA-1 digest record). Block 2
// is released in every case. False when anything could not be written.
bool Write_ovvm_file(FILE* file, const OVSignature* signature);

// The block 2 written so far by the writer.
const std::string& GetBlock2String();

// Releases the writer's block 2, as at the start of a process.
void Init_applet_writer();
