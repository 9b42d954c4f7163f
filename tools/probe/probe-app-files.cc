// Probe commands of the application's file objects: a folder's files as
// the views see them, in natural order with their presentation texts.
#include <glib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/core/dravik-util.h"
#include "config/kal-holders.h"
#include "tools/probe/probe-util.h"
#include "tools/probe/probe.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

namespace {

std::string emblem_field(DravikFile* file) {
  GList* emblems = dravik_file_get_emblem_names(file);
  std::string field;
  for (GList* l = emblems; l != nullptr; l = l->next) {
    if (!field.empty()) field += ",";
    field += static_cast<const char*>(l->data);
  }
  g_list_free(emblems);
  return field.empty() ? "-" : kal::probe::escape_field(field.c_str());
}

// [--case-sensitive] DIR: NAME MODE SIZE SIMPLE SHORT LONG ISO EMBLEMS per
// file, the dates being the modification time in each date style.
int cmd_files(int argc, char** argv) {
  bool case_sensitive = false;
  int first = 1;
  if (argc > 1 && std::strcmp(argv[1], "--case-sensitive") == 0) {
    case_sensitive = true;
    first = 2;
  }
  if (argc != first + 1) return kal::probe::usage_error(argv[0]);

  kal::probe::VfsLayer layer;
  kal::Error error;
  // A relative name is taken from the current folder, as a shell user means it.
  const char* dir = argv[first];
  kal::GChars absolute(dravik_util_has_uri_scheme(dir) || g_path_is_absolute(dir) ? g_strdup(dir)
                                                                                  : g_canonicalize_filename(dir, nullptr));
  auto folder = kal::adopt(dravik_file_get_for_uri(absolute.get(), error.out()));
  if (!folder) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  if (!dravik_file_is_directory(folder.get())) {
    std::fprintf(stderr, "kalmora-probe: %s is not a folder\n", argv[first]);
    return 1;
  }

  // As a folder loads: stubs from the directory entries, completed for
  // what is shown.
  GList* infos = dravik_vfs_list_directory_fast(folder->info->path, error.out());
  if (infos == nullptr && error) {
    std::fprintf(stderr, "kalmora-probe: %s\n", error.message());
    return 1;
  }
  std::vector<DravikFile*> files;
  for (GList* l = infos; l != nullptr; l = l->next)
    files.push_back(dravik_file_get_for_info(static_cast<DravikVfsInfo*>(l->data)));
  dravik_vfs_info_list_free(infos);
  for (DravikFile* file : files) dravik_file_refresh_if_stale(file);

  std::stable_sort(files.begin(), files.end(), [case_sensitive](DravikFile* a, DravikFile* b) {
    return dravik_file_compare_by_name(a, b, case_sensitive) < 0;
  });

  for (DravikFile* file : files) {
    kal::GChars mode(dravik_file_get_mode_string(file));
    kal::GChars size(dravik_file_get_size_string(file));
    std::string line = kal::probe::escape_field(file->info->display_name) + "\t" + mode.get() + "\t" + size.get();
    for (DravikDateStyle style : {DRAVIK_DATE_STYLE_SIMPLE, DRAVIK_DATE_STYLE_SHORT, DRAVIK_DATE_STYLE_LONG,
                                  DRAVIK_DATE_STYLE_ISO}) {
      kal::GChars date(dravik_file_get_date_string(file, DRAVIK_FILE_DATE_MODIFIED, style));
      line += "\t" + kal::probe::escape_field(date.get());
    }
    line += "\t" + emblem_field(file);
    std::printf("%s\n", line.c_str());
  }
  for (DravikFile* file : files) g_object_unref(file);
  return 0;
}

}  // namespace

KAL_PROBE_COMMAND("files", "[--case-sensitive] DIR", cmd_files);
