// ovvm pack and ovvm sign: program texts into applet files, with a chosen signature.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "commands.h"
#include "foundation/string_functions.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"
#include "program/compressed_stream.h"
#include "signing.h"

namespace {

// The tags that --tag may not set: they have meanings of their own in block 2.
bool Reserved_tag(const std::string& tag) { return tag == "endt" || tag == "tags" || tag == "ires"; }

// Splits "key=value" at its first '='; false without one.
bool Split_pair(const std::string& item, std::string* key, std::string* value) {
  size_t equals = item.find('=');
  if (equals == std::string::npos) return false;
  *key = item.substr(0, equals);
  *value = item.substr(equals + 1);
  return true;
}

unsigned Fresh_seed() { return std::random_device()(); }

tm Now() {
  time_t now = std::time(nullptr);
  tm local{};
  localtime_r(&now, &local);
  return local;
}

void Write_text(OVVMFILE* stream, const std::string& text) {
  for (size_t at = 0; at < text.size();) {
    int wrote = Compress_Write(stream, text.data() + at, unsigned(std::min<size_t>(text.size() - at, 1 << 20)));
    if (wrote <= 0) break;
    at += size_t(wrote);
  }
}

// Writes the file through a temporary file beside it, so that a failure leaves no half-written file.
template <typename Writer>
bool Write_atomically(const std::string& path, Writer write) {
  std::string temporary = path + ".XXXXXX";
  int descriptor = mkstemp(temporary.data());
  if (descriptor < 0) return false;
  fchmod(descriptor, 0644);
  FILE* file = fdopen(descriptor, "wb");
  bool written = file && write(file);
  written = file && std::fclose(file) == 0 && written;
  if (!file) close(descriptor);
  if (written && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  unlink(temporary.c_str());
  return false;
}

// The signature record the --sig choice asks for; false when it cannot be made. Null record: SHA-1.
bool Make_record(const std::string& choice, OVSignature* record, const OVSignature** chosen, std::string* error) {
  *chosen = nullptr;
  if (choice == "sha1") return true;
  *record = OVSignature{};
  *chosen = record;
  if (choice == "none") {
    record->type = kSignatureAccept;
    return true;
  }
  if (choice.rfind("key=", 0) != 0) {
    *error = "unknown signature choice " + choice;
    return false;
  }
  std::string key;
  if (!Read_whole(choice.substr(4), &key)) {
    *error = "cannot read " + choice.substr(4);
    return false;
  }
  unsigned char digest[kSha1Size];
  const std::string& block = GetBlock2String();
  Sha1_digest(block.data(), block.size(), digest);
  if (Sign_digest(key, digest, record)) return true;
  *error = choice.substr(4) + " is not a private key";
  return false;
}

// Block 2 of the current tags around text, then the header-type-2 file with the chosen signature.
int Write_type2(const std::string& path, const std::string& text, const tm& built, const std::string& sig) {
  OVVMFILE* stream = Open_ovvm_for_writing(&built, Fresh_seed());
  if (!stream) return Tool_failure("cannot start block 2");
  Write_text(stream, text);
  Compress_Close(stream);
  OVSignature record;
  const OVSignature* chosen = nullptr;
  std::string error;
  if (!Make_record(sig, &record, &chosen, &error)) {
    Init_applet_writer();
    return Tool_failure(error);
  }
  if (!Write_atomically(path, [&](FILE* file) { return Write_ovvm_file(file, chosen); })) {
    return Tool_failure("cannot write " + path);
  }
  return 0;
}

// A header-type-1 file: header line, build date, 512 signature bytes (never all zero), then the text
// as one compressed stream without tag records.
int Write_type1(const std::string& path, const std::string& text, const tm& built) {
  std::string block;
  OVVMFILE* stream = Compress_Open_String(&block, "w");
  Write_text(stream, text);
  Compress_Close(stream);
  std::string file = string_printf("%s 1 %ld 0 %s\n", g_ovvm_id, g_ovvm_def_comp_version, g_AppletHeaderTags.Write().c_str());
  file += string_printf("%d %d %d %d %d %d", built.tm_year, built.tm_mon, built.tm_mday, built.tm_hour, built.tm_min,
                        built.tm_sec);
  std::mt19937 random(Fresh_seed());
  std::string signature(kSignatureDataSize, '\0');
  for (char& byte : signature) byte = static_cast<char>(random() | 1);
  signature[0] = static_cast<char>(signature[0] | 0x80);  // a digit here would lengthen the date's last number
  file += signature + block;
  if (!Write_atomically(path, [&](FILE* out) { return std::fwrite(file.data(), 1, file.size(), out) == file.size(); })) {
    return Tool_failure("cannot write " + path);
  }
  return 0;
}

// Applies --tag and --ires; false (with a message printed) when one cannot be applied.
bool Apply_tags(const ToolArgs& args, int* status) {
  auto tags = args.options.find("--tag");
  for (const std::string& item : tags == args.options.end() ? std::vector<std::string>() : tags->second) {
    std::string tag, value;
    if (!Split_pair(item, &tag, &value) || tag.empty() || tag.size() > 4 || Reserved_tag(tag)) {
      *status = Tool_failure("a tag is TAG=VALUE with a TAG of 1 to 4 characters other than endt, tags and ires");
      return false;
    }
    g_AppletTagData.SetTagData(tag.c_str(), value.data(), unsigned(value.size()));
  }
  auto resources = args.options.find("--ires");
  for (const std::string& item : resources == args.options.end() ? std::vector<std::string>() : resources->second) {
    std::string name, file;
    if (!Split_pair(item, &name, &file) || name.empty()) {
      *status = Tool_failure("an inline resource is NAME=PATH");
      return false;
    }
    if (!g_AppletInlineResources.Insert(name, OVFile(file))) {
      *status = Tool_failure("cannot read " + file);
      return false;
    }
  }
  return true;
}

// The reader records the file's interpreter requirement no lower than the writer's own; the file keeps its own.
void Keep_run_requirement(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return;
  std::string line;
  bool read = Read_header_line(file, line);
  std::fclose(file);
  bool unsupported = false;
  Requirement run;
  if (read && ReadOVVMPrereqs(unsupported, line, nullptr, &run, nullptr, nullptr) && !unsupported) {
    g_AppletHeaderTags.SetReq(run.first, run.second);
  }
}

}  // namespace

int Run_pack(const std::vector<std::string>& list) {
  ToolArgs args;
  if (!Parse_args(list, {"-o", "--ires", "--tag", "--sig", "--header-type", "--debug"}, &args) ||
      args.positional.size() != 1 || !args.Has("-o")) {
    return Usage("pack");
  }
  std::string header_type = args.Get("--header-type", "2");
  bool old_form = header_type == "1";
  if (!old_form && header_type != "2") return Usage("pack");
  std::string sig = args.Get("--sig", old_form ? "none" : "sha1");
  if (old_form && (sig != "none" || args.Has("--tag") || args.Has("--ires"))) {
    return Tool_failure("header type 1 has no signature check, tags or inline resources");
  }
  std::string text;
  if (!Read_whole(args.positional[0], &text)) return Tool_failure("cannot read " + args.positional[0]);
  int status = 0;
  if (!Apply_tags(args, &status)) return status;
  tm built = Now();
  status = old_form ? Write_type1(args.Get("-o", ""), text, built) : Write_type2(args.Get("-o", ""), text, built, sig);
  if (status == 0 && args.Has("--debug")) status = Pack_debug_file(args.Get("-o", ""), args.Get("--debug", ""));
  return status;
}

int Run_sign(const std::vector<std::string>& list) {
  ToolArgs args;
  if (!Parse_args(list, {"-o", "--key"}, &args) || args.positional.size() != 1 || !args.Has("--key")) {
    return Usage("sign");
  }
  const std::string& path = args.positional[0];
  OVVMFILE* stream = Open_ovvm_for_reading(path.c_str(), path.c_str(), "rb", false, nullptr);
  if (!stream) return Tool_failure("cannot open " + path);
  Keep_run_requirement(path);
  std::string text;
  char piece[16384];
  int got;
  while ((got = Compress_Read(stream, piece, sizeof piece)) > 0) text.append(piece, size_t(got));
  Compress_Close(stream);
  if (got < 0) return Tool_failure("the program text of " + path + " cannot be read");
  tm built{};
  g_AppletTagData.GetCompileTime(&built);
  return Write_type2(args.Get("-o", path), text, built, "key=" + args.Get("--key", ""));
}
