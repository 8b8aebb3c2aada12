// ovvm: the applet tool. Each subcommand is a row of one table.
#include <cstdio>
#include <cstring>

#include "commands.h"

namespace {

constexpr int kUsageStatus = 1;

// One subcommand.
struct Subcommand {
  const char* name;   // the word after "ovvm"
  const char* usage;  // its arguments
  SubcommandRun run;  // what it does
};

// Both the dispatch in main and the usage text are read from this table, so a new subcommand needs
// only its row here and its declaration in commands.h.
const Subcommand kSubcommands[] = {
    {"pack", "TEXT -o FILE.ovvm [--ires NAME=PATH]... [--tag TAG=VALUE]... [--sig none|sha1|key=PRIVATE.der] "
             "[--header-type 1] [--debug DEBUG.txt]",
     Run_pack},
    {"info", "FILE.ovvm", Run_info},
    {"text", "FILE.ovvm", Run_text},
    {"zpack", "IN OUT", Run_zpack},
    {"zunpack", "IN OUT", Run_zunpack},
    {"sign", "FILE.ovvm --key PRIVATE.der [-o OUT.ovvm]", Run_sign},
    {"verify", "FILE.ovvm", Run_verify},
    {"keygen", "PRIVATE.der PUBLIC.der [--bits PBITS/QBITS]", Run_keygen},
    {"tree", "FILE.ovvm [--debug] [--implicit-frees]", Run_tree},
    {"disasm", "FILE.ovvm", Run_disasm},
};

}  // namespace

// A null name prints every row. A name that matches no row prints the heading alone, so callers
// pass their table name exactly.
int Usage(const char* name) {
  std::fprintf(stderr, "usage:\n");
  for (const Subcommand& command : kSubcommands) {
    if (!name || std::strcmp(name, command.name) == 0) std::fprintf(stderr, "  ovvm %s %s\n", command.name, command.usage);
  }
  return kUsageStatus;
}

int main(int argc, char** argv) {
  if (argc < 2) return Usage(nullptr);
  for (const Subcommand& command : kSubcommands) {
    // The handler gets only what follows its name; "ovvm info" with nothing more passes an empty
    // list, which the handler must check itself.
    if (std::strcmp(argv[1], command.name) == 0) return command.run(std::vector<std::string>(argv + 2, argv + argc));
  }
  return Usage(nullptr);
}
