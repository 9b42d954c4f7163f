// Probe commands of the configuration library: installation directories,
// resource look-ups, rc files and layered configuration names.
#include <glib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/extra-resource.h"
#include "config/reloc.h"
#include "config/velk-rc-private.h"
#include "config/velk-rc.h"
#include "config/velk-resource.h"
#include "tools/probe/probe.h"
#include "tools/probe/probe-util.h"

namespace {

const char* program_name = nullptr;

// The probe stands where the program would: in the programs directory.
void init_reloc() {
  reloc_init_program_path(program_name);
  reloc_init(program_name, RELOC_BINDIR);
}

// The handlers get the probe's argv from the subcommand on; the program's
// own name stands just before it.
void remember_program(char** argv) { program_name = argv[-1]; }

bool parse_type(const char* text, VelkResourceType* type) {
  static const char* const kNames[] = {"data", "config", "cache", "icons", "themes"};
  for (int i = 0; i < 5; ++i) {
    if (std::strcmp(text, kNames[i]) == 0 || (text[0] == '0' + i && text[1] == '\0')) {
      *type = VelkResourceType(i);
      return true;
    }
  }
  return false;
}

// An empty GROUP argument names the unnamed group (the entries before the
// first heading).
const char* group_arg(const char* text) { return *text == '\0' ? nullptr : text; }

void print_strv(gchar** v) {
  for (gchar** p = v; p != nullptr && *p != nullptr; ++p) std::printf("%s\n", *p);
}

int cmd_dirs(int argc, char** argv) {
  remember_program(argv);
  if (argc != 1) return kal::probe::usage_error(argv[0]);
  init_reloc();
  for (int kind = 0; kind < RELOC_N_DIRS; ++kind) std::printf("%d\t%s\n", kind, reloc_get_dir(kind));
  return 0;
}

int cmd_resource(int argc, char** argv) {
  remember_program(argv);
  VelkResourceType type;
  if (argc < 3 || !parse_type(argv[2], &type)) return kal::probe::usage_error(argv[0]);
  const char* op = argv[1];
  init_reloc();
  if (std::strcmp(op, "dirs") == 0 && argc == 3) {
    gchar** dirs = extra_resource_dirs(type);
    print_strv(dirs);
    g_strfreev(dirs);
    return 0;
  }
  if (argc != 4) return kal::probe::usage_error(argv[0]);
  if (std::strcmp(op, "lookup") == 0) {
    gchar* path = extra_resource_lookup(type, argv[3]);
    if (path == nullptr) return 1;
    std::printf("%s\n", path);
    g_free(path);
    return 0;
  }
  gchar** found = nullptr;
  if (std::strcmp(op, "lookup-all") == 0)
    found = extra_resource_lookup_all(type, argv[3]);
  else if (std::strcmp(op, "match") == 0)
    found = extra_resource_match(type, argv[3], TRUE);
  else
    return kal::probe::usage_error(argv[0]);
  bool any = found != nullptr && found[0] != nullptr;
  print_strv(found);
  g_strfreev(found);
  return any ? 0 : 1;
}

// Reads under a chosen locale: the handle is made, given the locale and
// only then parsed, because a read-only handle keeps just the translations
// its locale can use.
VelkRc* open_with_locale(const char* file, const char* locale) {
  if (!g_file_test(file, G_FILE_TEST_IS_REGULAR)) return nullptr;
  VelkRcSimple* simple = _velk_rc_simple_new(nullptr, file, TRUE);
  VelkRc* rc = reinterpret_cast<VelkRc*>(simple);
  g_free(rc->locale);
  rc->locale = (std::strcmp(locale, "C") == 0 || std::strcmp(locale, "POSIX") == 0) ? nullptr : g_strdup(locale);
  if (!_velk_rc_simple_parse(simple)) {
    velk_rc_close(rc);
    return nullptr;
  }
  return rc;
}

// Writes, flushes and tells whether the flush got everything on disk.
int write_and_close(VelkRc* rc, const char* group, const char* key, const char* value) {
  velk_rc_set_group(rc, group);
  velk_rc_write_entry(rc, key, value);
  // A refused key or group leaves the value unset.
  bool taken = g_strcmp0(velk_rc_read_entry_untranslated(rc, key, nullptr), value) == 0;
  velk_rc_flush(rc);
  bool written = taken && !velk_rc_is_dirty(rc);
  velk_rc_rollback(rc);  // a failed write is reported once, not again by close
  velk_rc_close(rc);
  return written ? 0 : 1;
}

// One record per line, whatever the value holds.
void print_escaped(const char* value) {
  std::fputs(kal::probe::escape_field(value).c_str(), stdout);
  std::putchar('\n');
}

int print_value(VelkRc* rc, const char* group, const char* key) {
  velk_rc_set_group(rc, group);
  const char* value = velk_rc_read_entry(rc, key, nullptr);
  if (value != nullptr) print_escaped(value);
  velk_rc_close(rc);
  return value != nullptr ? 0 : 1;
}

int cmd_rc(int argc, char** argv) {
  if (argc < 3) return kal::probe::usage_error(argv[0]);
  const char* op = argv[1];
  const char* file = argv[2];
  if (std::strcmp(op, "get") == 0 && (argc == 5 || argc == 6)) {
    VelkRc* rc = argc == 6 ? open_with_locale(file, argv[5]) : velk_rc_simple_open(file, TRUE);
    if (rc == nullptr) {
      std::fprintf(stderr, "kalmora-probe: cannot read %s\n", file);
      return 1;
    }
    return print_value(rc, group_arg(argv[3]), argv[4]);
  }
  if (std::strcmp(op, "set") == 0 && argc == 6) {
    VelkRc* rc = velk_rc_simple_open(file, FALSE);
    if (rc == nullptr) {
      std::fprintf(stderr, "kalmora-probe: cannot read %s\n", file);
      return 1;
    }
    return write_and_close(rc, group_arg(argv[3]), argv[4], argv[5]);
  }
  if ((std::strcmp(op, "groups") == 0 && argc == 3) || (std::strcmp(op, "keys") == 0 && argc == 4)) {
    VelkRc* rc = velk_rc_simple_open(file, TRUE);
    if (rc == nullptr) {
      std::fprintf(stderr, "kalmora-probe: cannot read %s\n", file);
      return 1;
    }
    gchar** names = argc == 3 ? velk_rc_get_groups(rc) : velk_rc_get_entries(rc, group_arg(argv[3]));
    int status = names != nullptr ? 0 : 1;
    print_strv(names);
    g_strfreev(names);
    velk_rc_close(rc);
    return status;
  }
  return kal::probe::usage_error(argv[0]);
}

int cmd_config(int argc, char** argv) {
  remember_program(argv);
  if (argc < 5) return kal::probe::usage_error(argv[0]);
  const char* op = argv[1];
  init_reloc();
  if (std::strcmp(op, "get") == 0 && argc == 5) {
    VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, argv[2], TRUE);
    if (rc == nullptr) return 1;
    return print_value(rc, group_arg(argv[3]), argv[4]);
  }
  if (std::strcmp(op, "set") == 0 && argc == 6) {
    VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, argv[2], FALSE);
    if (rc == nullptr) return 1;
    return write_and_close(rc, group_arg(argv[3]), argv[4], argv[5]);
  }
  return kal::probe::usage_error(argv[0]);
}

}  // namespace

KAL_PROBE_COMMAND("dirs", "", cmd_dirs);
KAL_PROBE_COMMAND("resource", "lookup|lookup-all|match|dirs TYPE [NAME-OR-PATTERN]", cmd_resource);
KAL_PROBE_COMMAND("rc", "get FILE GROUP KEY [LOCALE] | set FILE GROUP KEY VALUE | groups FILE | keys FILE GROUP",
                  cmd_rc);
KAL_PROBE_COMMAND("config", "get|set NAME GROUP KEY [VALUE]", cmd_config);
