// kalmora-probe: the layers' functions on the command line, for end-to-end
// checks. One record per line, fields separated by tabs.
//
// Each area registers its subcommands from a file of its own
// (tools/probe/probe-<area>.cc) with KAL_PROBE_COMMAND, so areas never edit
// each other's files.
#pragma once

namespace kal::probe {

// argv[0] is the subcommand's name; returns the exit status.
using Handler = int (*)(int argc, char** argv);

struct Command {
  const char* name;
  const char* usage;  // arguments, shown by "kalmora-probe help"
  Handler handler;
};

bool register_command(const Command& command);

// Prints "usage: kalmora-probe NAME USAGE" on standard error and returns 2.
int usage_error(const char* name);

}  // namespace kal::probe

#define KAL_PROBE_CONCAT2(a, b) a##b
#define KAL_PROBE_CONCAT(a, b) KAL_PROBE_CONCAT2(a, b)
#define KAL_PROBE_COMMAND(name, usage, handler)                                     \
  static const bool KAL_PROBE_CONCAT(kal_probe_registered_, __LINE__) =             \
      ::kal::probe::register_command({name, usage, handler})
