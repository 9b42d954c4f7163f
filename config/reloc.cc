/*
 * Works out where the installation really lies and maps each built-in directory to its place
 * there. The folder of the running executable, or a substitute from the environment, becomes the
 * base; relocate() then swaps the part of a built-in path that differs from the base's own
 * built-in path. Results are cached under state_lock and exported as environment variables.
 * reloc_init() should come before the first directory request, because the base is detected once
 * and depends on the executable kind given there.
 */
#include "config/reloc.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <optional>
#include <string>

#include "config/extra-resource.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/reloc-private.h"
#include "config/velk-resource.h"

namespace {

struct BuiltIn {
  const char* path;
  const char* variable;
};

// Indexed directly by directory kind, so the rows must stay in the order of the RELOC_ values.
constexpr BuiltIn kBuiltIn[RELOC_N_DIRS] = {
    {"/usr", "KALMORA_PREFIXDIR"},
    {"/usr/bin", "KALMORA_BINDIR"},
    {"/usr/lib", "KALMORA_LIBDIR"},
    {"/usr/lib/rpm", "KALMORA_LIBEXECDIR"},
    {"/usr/share", "KALMORA_DATADIR"},
    {"/etc", "KALMORA_SYSCONFDIR"},
    {"/usr/share/locale", "KALMORA_LOCALEDIR"},
    {"/usr/lib/kalmorax-1", "KALMORA_DRAVIKXDIR"},
};

// Process-wide, computed once and never freed. Worker threads may ask for
// a directory first (the thumbnailer, the MIME database), so everything is
// guarded by one lock.
GMutex state_lock;
gchar* program_path = nullptr;
bool program_path_done = false;
gchar* program_name = nullptr;
int exe_kind = 0;
bool init_done = false;
bool base_done = false;
std::string* base = nullptr;
// The kind whose built-in path corresponds to base; 0 means that base is the prefix itself.
int base_kind = 0;
gchar* normalized[RELOC_N_DIRS];
gchar* dirs[RELOC_N_DIRS];

// The target of /proc/self/exe, whatever its length.
std::optional<std::string> read_self_exe() {
  constexpr size_t kMax = 131072;
  size_t size = 256;
  for (;;) {
    std::string buffer(size + 1, '\0');
    ssize_t n = readlink("/proc/self/exe", buffer.data(), size);
    if (n < 0) return std::nullopt;
    // readlink() cuts a long target silently, so only a result shorter than the buffer is known to
    // be whole; otherwise the size doubles, from 256 up to kMax.
    if (size_t(n) < size) {
      buffer.resize(n);
      return buffer;
    }
    if (size >= kMax) _exit(1);
    size *= 2;
  }
}

std::string cut_at_last_slash(const std::string& path) {
  size_t at = path.rfind('/');
  return at == std::string::npos ? path : path.substr(0, at);
}

// The empty part before a leading '/' counts too: "/usr/bin" has 3 components.
int components(const std::string& s) {
  int n = 1;
  for (char c : s) n += c == '/';
  return n;
}

// Works on the text alone and resolves no links: "/usr//lib/../bin/" becomes "/usr/bin", "/"
// becomes the empty string, and an empty path becomes ".".
std::string normalize(const std::string& path) {
  std::string result;
  bool kept = false;
  size_t i = 0;
  if (!path.empty() && path[0] == '/') {
    kept = true;  // the empty component before the leading '/'
    i = 1;
  }
  while (i <= path.size()) {
    size_t end = path.find('/', i);
    if (end == std::string::npos) end = path.size();
    std::string component = path.substr(i, end - i);
    i = end + 1;
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      size_t at = result.rfind('/');
      if (at != std::string::npos) {
        result.erase(at);
      } else {
        result.clear();
        kept = false;
      }
      continue;
    }
    if (kept) result += '/';
    result += component;
    kept = true;
  }
  return kept ? result : std::string(".");
}

// Caller holds state_lock.
const char* normalized_builtin(int kind) {
  if (normalized[kind] == nullptr) normalized[kind] = g_strdup(normalize(kBuiltIn[kind].path).c_str());
  return normalized[kind];
}

// Caller holds state_lock.
void detect_base() {
  if (base_done) return;
  base_done = true;
  std::optional<std::string> found;
  const char* prefix = g_getenv("KALMORA_PREFIX");
  if (prefix == nullptr) {
    base_kind = exe_kind;
    if (auto exe = read_self_exe()) found = cut_at_last_slash(*exe);
  }
  // Fallbacks in order: KALMORA_PREFIX, a program name with a slash, the "_" variable, then
  // "/usr". "_" may be inherited from another program, so it counts only when its last component
  // matches the program name.
  if (!found) {
    base_kind = 0;
    const char* underscore = g_getenv("_");
    if (prefix != nullptr) {
      found = std::string(prefix);
    } else if (program_name != nullptr && strchr(program_name, '/') != nullptr) {
      base_kind = exe_kind;
      found = cut_at_last_slash(program_name);
    } else if (underscore != nullptr && strchr(underscore, '/') != nullptr && program_name != nullptr &&
               strcmp(strrchr(underscore, '/') + 1,
                      strrchr(program_name, '/') ? strrchr(program_name, '/') + 1 : program_name) == 0) {
      base_kind = exe_kind;
      found = cut_at_last_slash(underscore);
    } else {
      found = std::string("/usr");
    }
  }
  base = new std::string(normalize(*found));
}

// Caller holds state_lock.
std::string relocate(int kind) {
  // Example: with the executable kind at "/usr/bin" and base "/opt/k/bin", "/usr/share" has 2
  // components in common with "/usr/bin". So up is 1, down is 1 and keep is 4 - 1 = 3; head
  // becomes "/opt/k", tail "share", and the result "/opt/k/share".
  const std::string e = normalized_builtin(base_kind);
  const std::string t = normalized_builtin(kind);

  size_t i = 0;
  while (i < t.size() && i < e.size() && t[i] == e[i]) ++i;
  int common = 1;
  for (size_t j = 0; j < i; ++j) common += t[j] == '/';
  // A match that stops inside a component does not count: "/usr/bin" and "/usr/share" agree up to
  // "/usr/", which gives 3 before the correction and 2 after it.
  auto boundary = [](const std::string& s, size_t at) { return at >= s.size() || s[at] == '/'; };
  if (!(boundary(t, i) && boundary(e, i))) --common;

  int up = components(e) - common;
  int down = components(t) - common;
  int keep = components(*base) - up;

  std::string head;
  // When the base has too few components to climb, head stays empty and the result starts at the
  // root.
  if (keep > 0 && !base->empty()) {
    size_t at = std::string::npos;
    int seen = 0;
    for (size_t j = 0; j < base->size(); ++j) {
      if ((*base)[j] == '/' && ++seen == keep) {
        at = j;
        break;
      }
    }
    head = at == std::string::npos ? *base : base->substr(0, at);
    if (!head.empty() && head.back() == '/') head.pop_back();
  }

  std::string tail;
  if (down > 0) {
    size_t at = t.size();
    for (int n = 0; n < down && at != std::string::npos && at > 0; ++n) at = t.rfind('/', at - 1);
    tail = at == std::string::npos ? t : t.substr(at + 1);
  }
  // The prefix keeps its final '/' (its tail is always empty); the base
  // kind's own directory is the base itself, without one.
  if (tail.empty() && kind != RELOC_PREFIXDIR && !head.empty()) return head;
  return head + "/" + tail;
}

// Caller holds state_lock.
const char* dir_locked(int kind) {
  detect_base();
  if (dirs[kind] == nullptr) {
    dirs[kind] = g_strdup(relocate(kind).c_str());
    // Overwrites any value already set, so child processes inherit the computed directory.
    g_setenv(kBuiltIn[kind].variable, dirs[kind], TRUE);
  }
  return dirs[kind];
}

}  // namespace

bool velk::reloc_initialized() {
  kal::MutexLock lock(&state_lock);
  return init_done;
}

// Only the first call counts; name is used just when /proc/self/exe cannot be read.
void reloc_init_program_path(const gchar* name) {
  kal::MutexLock lock(&state_lock);
  if (!program_path_done) {
    program_path_done = true;
    if (auto exe = read_self_exe())
      program_path = g_strdup(exe->c_str());
    else
      program_path = g_strdup(name != nullptr ? name : "Kalmora");
  }
}

const gchar* reloc_get_program_path(void) {
  kal::MutexLock lock(&state_lock);
  return program_path;
}

void reloc_init(const gchar* name, gint kind) {
  std::string prefix, data, sysconf;
  {
    kal::MutexLock lock(&state_lock);
    if (init_done) return;
    init_done = true;
    program_name = g_strdup(name);
    exe_kind = (kind >= 0 && kind < RELOC_N_DIRS) ? kind : 0;
    // detect_base() runs inside this loop and reads program_name and exe_kind once, so both must
    // be set before it.
    for (int k = 0; k < RELOC_N_DIRS; ++k) dir_locked(k);
    // Copies let the rest run without state_lock; a GMutex is not recursive, so asking for a
    // directory under it would deadlock.
    prefix = dirs[RELOC_PREFIXDIR];
    data = dirs[RELOC_DATADIR];
    sysconf = dirs[RELOC_SYSCONFDIR];
  }

  if (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  if (prefix == "/usr") return;

  struct Extra {
    VelkResourceType type;
    std::string system;
  };
  const Extra extras[] = {
      {VELK_RESOURCE_DATA, data},
      {VELK_RESOURCE_CONFIG, sysconf + "/xdg"},
      {VELK_RESOURCE_ICONS, data + "/icons"},
      {VELK_RESOURCE_THEMES, data + "/themes"},
  };
  for (const auto& extra : extras) {
    // The user's own location goes in ahead of the installation's; extra paths are searched first,
    // so otherwise installed files would hide the user's.
    kal::GChars user(velk_resource_save_location(extra.type, nullptr, FALSE));
    if (user) extra_resource_push_path(extra.type, user.get());
    extra_resource_push_path(extra.type, extra.system.c_str());
  }
}

// The string stays owned by this module and is never freed or replaced, so it remains valid after
// the lock is released.
const gchar* reloc_get_dir(gint kind) {
  kal_return_val_if_fail(kind >= 0 && kind < RELOC_N_DIRS, NULL);
  kal::MutexLock lock(&state_lock);
  return dir_locked(kind);
}
