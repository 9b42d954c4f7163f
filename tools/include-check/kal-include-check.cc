// kal-include-check ROOT: holds every project include of the tree below
// ROOT to the layering of the libraries, so a reach upwards or into another
// library's private header fails the build instead of waiting for review.
//
//  - The libraries stand in layers: config, widgets, vfs, extensions-api,
//    then the application's (app, extensions, commands). A library's files
//    include headers of their own library and of the layers below; the
//    application's libraries do not include each other, nor does any
//    library include tests/, tools/ or bench/.
//  - A library's "*-private.h" headers are for that library, the tests
//    (tests/, which look inside the layers, and fake a layer's insides when
//    they test one above it) and the developer probe (tools/probe/), which
//    drives each layer from the inside. No other library, program, tool or
//    benchmark includes one.
//  - Programs (a main.cc, tests, tools, benchmarks) include any public
//    header.
//
// Prints one line per broken rule ("file:line: ...") and exits with 1 when
// there is any, 2 when ROOT cannot be read.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Library {
  const char* folder;
  int layer;
};

// The application's libraries share the top layer.
const Library kLibraries[] = {
    {"config", 0}, {"widgets", 1}, {"vfs", 2}, {"extensions-api", 3},
    {"app", 4},    {"extensions", 4}, {"commands", 4},
};
const char* const kPrograms[] = {"tests", "tools", "bench"};

// The library a path below the root belongs to, or NULL.
const Library* library_of(const std::string& relative) {
  for (const Library& library : kLibraries) {
    std::string prefix = std::string(library.folder) + "/";
    if (relative.compare(0, prefix.size(), prefix) == 0) return &library;
  }
  return nullptr;
}

bool starts_with(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

bool ends_with(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The quoted name of an "#include" line, or "".
std::string included(const std::string& line) {
  size_t p = line.find_first_not_of(" \t");
  if (p == std::string::npos || line[p] != '#') return "";
  p = line.find_first_not_of(" \t", p + 1);
  if (p == std::string::npos || line.compare(p, 7, "include") != 0) return "";
  size_t open = line.find('"', p + 7);
  if (open == std::string::npos) return "";
  size_t close = line.find('"', open + 1);
  return close == std::string::npos ? "" : line.substr(open + 1, close - open - 1);
}

// Why FILE may not include HEADER, or "" when it may.
std::string broken_rule(const std::string& file, const std::string& header) {
  const Library* from = library_of(file);
  const Library* to = library_of(header);
  bool program = from == nullptr || ends_with(file, "/main.cc");

  if (to != nullptr && ends_with(header, "-private.h")) {
    bool allowed = (from == to && !program) || starts_with(file, "tests/") || starts_with(file, "tools/probe/");
    if (!allowed) return std::string("a private header of ") + to->folder + "/";
  }
  if (program) return "";
  if (to == nullptr) {
    for (const char* folder : kPrograms)
      if (starts_with(header, std::string(folder) + "/")) return std::string("a program's header (") + folder + "/)";
    return "";
  }
  if (to == from) return "";
  if (to->layer > from->layer) return std::string("a library above ") + from->folder + "/ (" + to->folder + "/)";
  if (to->layer == from->layer) return std::string("another application library (") + to->folder + "/)";
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kal-include-check ROOT\n");
    return 2;
  }
  const fs::path root = argv[1];
  std::error_code error;
  std::vector<std::string> folders;
  for (const Library& library : kLibraries) folders.push_back(library.folder);
  for (const char* folder : kPrograms) folders.push_back(folder);

  int broken = 0;
  bool any = false;
  for (const std::string& folder : folders) {
    fs::path top = root / folder;
    if (!fs::is_directory(top, error)) continue;
    any = true;
    for (fs::recursive_directory_iterator it(top, error), end; !error && it != end; it.increment(error)) {
      const fs::path& path = it->path();
      std::string extension = path.extension().string();
      if (extension != ".cc" && extension != ".h") continue;
      if (!it->is_regular_file(error)) continue;
      std::string relative = path.lexically_relative(root).generic_string();
      std::ifstream in(path);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::string header = included(line);
        if (header.empty()) continue;
        std::string why = broken_rule(relative, header);
        if (why.empty()) continue;
        std::printf("%s:%d: includes \"%s\": %s\n", relative.c_str(), number, header.c_str(), why.c_str());
        ++broken;
      }
    }
    if (error) {
      std::fprintf(stderr, "kal-include-check: %s: %s\n", top.c_str(), error.message().c_str());
      return 2;
    }
  }
  if (!any) {
    std::fprintf(stderr, "kal-include-check: no project folders below %s\n", root.c_str());
    return 2;
  }
  return broken > 0 ? 1 : 0;
}
