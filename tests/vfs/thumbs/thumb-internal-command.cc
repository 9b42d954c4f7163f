// Thumbnail generation starts the image thumbnailer as this very program
// with "--internal-command NAME ARGS", as it does the real executable. The
// test runner knows no such option, so such a call is answered here, before
// the runner starts.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/dravik-internal-commands.h"
#include "vfs/dravik-vfs-internal-commands.h"

namespace {

struct InternalCommandDispatch {
  InternalCommandDispatch() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    for (size_t start = 0; start < all.size();) {
      size_t end = all.find('\0', start);
      if (end == std::string::npos) end = all.size();
      args.push_back(all.substr(start, end - start));
      start = end + 1;
    }
    if (args.size() < 3 || args[1] != "--internal-command") return;
    dravik_internal_commands_register();
    std::vector<char*> argv;
    for (size_t i = 2; i < args.size(); ++i) argv.push_back(args[i].data());
    argv.push_back(nullptr);
    int status = dravik_vfs_run_internal_command(argv[0], int(argv.size() - 1), argv.data());
    std::exit(status == 1000 ? 1 : status);
  }
} dispatch;

}  // namespace
