/*
 * Runs one command per process: main makes the registrations the commands rely on, looks argv[1]
 * up in a shared table and returns the handler's result as the exit status. Entries come in
 * through register_command and have to be there before main does its lookup. A missing or unknown
 * command, like a wrong use of one, ends with status 2.
 */
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>

#include "commands/dravik-internal-commands.h"
#include "extensions/dravik-builtin-extensions.h"
#include "tools/probe/probe.h"

namespace kal::probe {
namespace {

// A function-local static is built on first use, so a registration made during static
// initialization finds the table ready whatever the order of the source files.
std::vector<Command>& commands() {
  static std::vector<Command> all;
  return all;
}

// The result points into the vector, so a later register_command can invalidate it. Of two
// commands with the same name, the one registered first is found.
const Command* find(const char* name) {
  for (const auto& c : commands())
    if (std::strcmp(c.name, name) == 0) return &c;
  return nullptr;
}

void print_help(FILE* out) {
  std::vector<Command> sorted = commands();
  std::sort(sorted.begin(), sorted.end(),
            [](const Command& a, const Command& b) { return std::strcmp(a.name, b.name) < 0; });
  std::fprintf(out, "usage: kalmora-probe COMMAND [ARGS...]\n");
  for (const auto& c : sorted) std::fprintf(out, "  %s %s\n", c.name, c.usage);
}

}  // namespace

bool register_command(const Command& command) {
  commands().push_back(command);
  return true;
}

int usage_error(const char* name) {
  const Command* c = find(name);
  std::fprintf(stderr, "usage: kalmora-probe %s %s\n", name, c ? c->usage : "");
  return 2;
}

}  // namespace kal::probe

int main(int argc, char** argv) {
  setlocale(LC_ALL, "");
  // Thumbnail commands start the image thumbnailer through this executable.
  dravik_internal_commands_register();
  // Its extension commands see the program's own extensions first.
  dravik_builtin_extensions_register();
  if (argc < 2 || std::strcmp(argv[1], "help") == 0 || std::strcmp(argv[1], "--help") == 0) {
    kal::probe::print_help(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  const kal::probe::Command* command = kal::probe::find(argv[1]);
  if (!command) {
    std::fprintf(stderr, "kalmora-probe: unknown command '%s'\n", argv[1]);
    kal::probe::print_help(stderr);
    return 2;
  }
  // The handler gets its own name as argv[0]: "kalmora-probe md5 a" arrives as argc 2 with "md5"
  // and "a".
  return command->handler(argc - 1, argv + 1);
}
