// ovvm info, text and verify: what the player's reader makes of an applet file.
#include <cctype>
#include <cstdio>

#include "commands.h"
#include "foundation/errors.h"
#include "foundation/string_functions.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"
#include "program/compressed_stream.h"

namespace {

// Opens an applet as the player does; refusals end the process with the engine's report.
OVVMFILE* Open_applet(const std::string& path, OVSignature* signature) {
  // A null signature is allowed, as Run_text passes one when it has no use for the record.
  OVVMFILE* stream = Open_ovvm_for_reading(path.c_str(), path.c_str(), "rb", false, signature);
  if (!stream) OVError(kErrApplication, 0, __FILE__, __LINE__, "error opening file: %s\n", path.c_str());
  return stream;
}

// Text with bytes outside printable ASCII written as \xHH.
std::string Printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // The backslash is escaped too, as \x5c, so a literal one can't be mistaken for the start of
    // an escape. A newline becomes \x0a, which keeps each tag on one line. The unsigned loop
    // variable keeps bytes above 127 within the range isprint accepts.
    if (std::isprint(c) && c != '\\') {
      out += static_cast<char>(c);
    } else {
      out += string_printf("\\x%02x", c);
    }
  }
  return out;
}

// The header line's type, version and requirements, printed before the file is checked any further.
void Print_header(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  std::string line;
  Read_header_line(file, line);
  std::fclose(file);
  bool unsupported = false;
  long version = 0;
  Requirement run;
  std::vector<Requirement> requirements;
  unsigned header_type = 0;
  ReadOVVMPrereqs(unsupported, line, &version, &run, &requirements, &header_type);
  if (unsupported) return;
  // A header version of 0 falls back to the version of the run requirement.
  std::printf("header type: %u\nversion: %ld\n", header_type, version != 0 ? version : run.second);
  for (const Requirement& requirement : requirements) {
    std::printf("requires: %s %ld\n", requirement.first.c_str(), requirement.second);
  }
  // Run_info opens the applet next, which may end the process with an error report; flushing puts
  // the header lines out before it.
  std::fflush(stdout);
}

}  // namespace

int Run_info(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("info");
  Print_header(args[0]);
  OVSignature signature{};
  // Opening fills the global tag and resource tables, which are still read after the stream is
  // closed. The program text itself is never read here.
  Compress_Close(Open_applet(args[0], &signature));
  std::printf("minimum player version: %u\nrecommended player version: %u\n",
              g_AppletTagData.GetMinAbsolutePlayerVersion(), g_AppletTagData.GetMinRecommendedPlayerVersion());
  std::printf("signature: type %u, verified\n", signature.type);
  for (const auto& [tag, payload] : g_AppletTagData.Tags()) {
    std::printf("tag %s: %s\n", Printable(tag).c_str(), Printable(payload).c_str());
  }
  for (const auto& [name, bytes] : g_AppletInlineResources.Resources()) {
    std::printf("inline resource %s: %zu bytes\n", Printable(name).c_str(), bytes.size());
  }
  return 0;
}

int Run_text(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("text");
  OVVMFILE* stream = Open_applet(args[0], nullptr);
  char piece[16384];
  // Declared outside the loop because its last value tells the end of the text (0) from a read
  // error (negative).
  int got;
  while ((got = Compress_Read(stream, piece, sizeof piece)) > 0) std::fwrite(piece, 1, size_t(got), stdout);
  std::fflush(stdout);
  if (got < 0) {
    char text[80];
    COMPRESS_ERROR code;
    // The error text is fetched while the stream is still open, since closing gives the stream up.
    Compress_GetError(stream, &code, text, sizeof text);
    Compress_Close(stream);
    return Tool_failure(std::string("Compression error: ") + text);
  }
  Compress_Close(stream);
  return 0;
}

// The open does the whole check: a refusal ends the process there, so the line below is printed
// only for an applet that was accepted.
int Run_verify(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("verify");
  OVSignature signature{};
  Compress_Close(Open_applet(args[0], &signature));
  std::printf("%s: signature type %u verified\n", args[0].c_str(), signature.type);
  return 0;
}
