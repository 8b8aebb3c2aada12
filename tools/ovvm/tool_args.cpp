// Argument handling and whole-file input and output shared by the subcommands.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "program/whole_file.h"

// Splits a subcommand's arguments into positional ones and options with a value each, and moves
// whole files into and out of memory. An option given twice keeps both values and Get returns the
// last. Failures come back as false, which callers can turn into a message and exit status 1
// through Tool_failure.
std::string ToolArgs::Get(const std::string& name, const std::string& fallback) const {
  auto found = options.find(name);
  return found == options.end() ? fallback : found->second.back();
}

bool Parse_args(const std::vector<std::string>& args, const std::vector<std::string>& names, ToolArgs* out) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A lone "-" is positional, but "-5" is taken for an option and refused unless names holds it.
    if (arg.size() < 2 || arg[0] != '-') {
      out->positional.push_back(arg);
      continue;
    }
    if (std::find(names.begin(), names.end(), arg) == names.end() || i + 1 == args.size()) return false;
    // The value is taken as it stands, even when it begins with a dash.
    out->options[arg].push_back(args[++i]);
  }
  return true;
}

int Tool_failure(const std::string& message) {
  std::fprintf(stderr, "ovvm: %s\n", message.c_str());
  return 1;
}

bool Read_whole(const std::string& path, std::string* bytes) { return slurp_file(path.c_str(), *bytes); }

bool Write_whole(const std::string& path, const std::string& bytes, unsigned mode) {
  int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (descriptor < 0) return false;
  // A file meant for its owner alone is made so even when it existed with wider permissions.
  if ((mode & 077) == 0 && fchmod(descriptor, mode) != 0) {
    close(descriptor);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(descriptor, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) break;
    done += size_t(wrote);
  }
  // close runs first, so the descriptor is released after a short write too, and an error from
  // close counts as a failure.
  return close(descriptor) == 0 && done == bytes.size();
}
