// The subcommands of ovvm and the argument handling they share.
#pragma once

#include <map>
#include <string>
#include <vector>

// The arguments after a subcommand's name: positional ones and options, each option with one value.
struct ToolArgs {
  std::vector<std::string> positional;                       // arguments that are not options
  std::map<std::string, std::vector<std::string>> options;  // option name to its values, in order

  // The option's last value, or fallback when it is absent.
  std::string Get(const std::string& name, const std::string& fallback) const;
  // Whether the option was given.
  bool Has(const std::string& name) const { return options.count(name) != 0; }
};

// Splits args into positional arguments and the named options (each of which takes a value); false for
// an unknown option or a missing value.
bool Parse_args(const std::vector<std::string>& args, const std::vector<std::string>& names, ToolArgs* out);

// Prints "ovvm: message" on standard error and returns the tool's failure status.
int Tool_failure(const std::string& message);

// Reads a whole file; false when it cannot be read.
bool Read_whole(const std::string& path, std::string* bytes);

// Writes a whole file with the given permissions (for a new file, or any file when they allow only the
// owner); false when it cannot be written.
bool Write_whole(const std::string& path, const std::string& bytes, unsigned mode = 0644);

// A subcommand: its arguments, then an exit status (engine errors end the process themselves).
using SubcommandRun = int (*)(const std::vector<std::string>& args);

int Run_pack(const std::vector<std::string>& args);
int Run_info(const std::vector<std::string>& args);
int Run_text(const std::vector<std::string>& args);
int Run_zpack(const std::vector<std::string>& args);
int Run_zunpack(const std::vector<std::string>& args);
int Run_sign(const std::vector<std::string>& args);
int Run_verify(const std::vector<std::string>& args);
int Run_keygen(const std::vector<std::string>& args);
int Run_tree(const std::vector<std::string>& args);
int Run_disasm(const std::vector<std::string>& args);

// Compresses a debug text into the debug file beside an applet (its ".ovvm" replaced by ".ovdb").
int Pack_debug_file(const std::string& applet_path, const std::string& debug_text_path);

// Prints the usage of one subcommand (or of all, for null) and returns the usage status.
int Usage(const char* name);
