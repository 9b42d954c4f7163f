// MIME detection, file information and folder listing on the command line.
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>

#include <string>

#include "tools/probe/probe.h"
#include "tools/probe/probe-util.h"
#include "vfs/paths/dravik-vfs-enum-types.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-local-private.h"
#include "vfs/mime/dravik-vfs-mime-database.h"
#include "vfs/mime/dravik-vfs-mime-info.h"

namespace {

// Detection only needs the database; info and ls need the whole layer.
class Database {
 public:
  // The reference obtained here is held for the object's lifetime and given back by the
  // destructor, on early returns as well.
  Database() : db_(dravik_vfs_mime_database_get_default()) {}
  ~Database() { g_object_unref(db_); }
  DravikVfsMimeDatabase* get() const { return db_; }

 private:
  DravikVfsMimeDatabase* db_;
};

using Layer = kal::probe::VfsLayer;
using kal::probe::escape_field;

// Takes over the caller's reference to info and drops it after printing, so a lookup result can be
// passed in directly and must not be used afterwards.
void print_typed(const char* subject, DravikVfsMimeInfo* info) {
  printf("%s\t%s\n", escape_field(subject).c_str(), info ? dravik_vfs_mime_info_get_name(info) : "");
  dravik_vfs_mime_info_unref(info);
}

int cmd_mime(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  Database db;
  for (int i = 1; i < argc; ++i) print_typed(argv[i], dravik_vfs_mime_database_get_info_for_file(db.get(), argv[i], nullptr));
  return 0;
}

int cmd_mime_name(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  Database db;
  for (int i = 1; i < argc; ++i) {
    // The first bad name ends the command, but names before it are already printed: "a.txt"
    // followed by "b/c" gives one line of output and then status 1.
    if (*argv[i] == '\0' || strchr(argv[i], '/') != nullptr || !g_utf8_validate(argv[i], -1, nullptr)) {
      fprintf(stderr, "kalmora-probe: not a file name: %s\n", argv[i]);
      return 1;
    }
    print_typed(argv[i], dravik_vfs_mime_database_get_info_for_name(db.get(), argv[i]));
  }
  return 0;
}

int cmd_mime_data(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  Database db;
  // Unlike a bad name in cmd_mime_name, an unreadable file does not stop the loop; the rest are
  // still printed and the status stays 1.
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    gchar* contents = nullptr;
    gsize length = 0;
    kal::Error error;
    // On failure GLib leaves contents null, so the early continue has nothing to free. On success
    // the whole file is in memory, though the lookup is told of 256 bytes at most: a 10-byte file
    // passes 10, a 4096-byte file 256.
    if (!g_file_get_contents(argv[i], &contents, &length, error.out())) {
      fprintf(stderr, "kalmora-probe: %s\n", error.message());
      status = 1;
      continue;
    }
    // The database looks at no more than the first 256 bytes of a file.
    print_typed(argv[i], dravik_vfs_mime_database_get_info_for_data(db.get(), contents, MIN(length, 256)));
    g_free(contents);
  }
  return status;
}

// TYPE, canonical type, comment, icon name, parents (comma-separated).
int cmd_mime_info(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  // Without a display the icon names come from a theme object of our own.
  GtkIconTheme* theme = nullptr;
  // gtk_init_check reports a missing display, where gtk_init would end the process.
  if (gtk_init_check(nullptr, nullptr)) {
    // GTK owns the default theme, so a reference is taken here. Both branches then leave exactly
    // one reference for the unref at the end.
    theme = GTK_ICON_THEME(g_object_ref(gtk_icon_theme_get_default()));
  } else {
    theme = gtk_icon_theme_new();
    const gchar* name = g_getenv("KALMORA_PROBE_ICON_THEME");
    // Only an unset variable falls back to "gnome"; one that is set but empty is passed on as it
    // is.
    gtk_icon_theme_set_custom_theme(theme, name ? name : "gnome");
  }
  Database db;
  for (int i = 1; i < argc; ++i) {
    DravikVfsMimeInfo* info = dravik_vfs_mime_database_get_info(db.get(), argv[i]);
    GList* infos = dravik_vfs_mime_database_get_infos_for_info(db.get(), info);
    GString* parents = g_string_new(nullptr);
    // The head of the list is passed over, so the parents column is empty when the list has one
    // element. The list must have at least that one, as infos is dereferenced without a test.
    for (GList* l = infos->next; l != nullptr; l = l->next) {
      if (parents->len > 0) g_string_append_c(parents, ',');
      g_string_append(parents, dravik_vfs_mime_info_get_name(static_cast<DravikVfsMimeInfo*>(l->data)));
    }
    printf("%s\t%s\t%s\t%s\t%s\n", escape_field(argv[i]).c_str(), dravik_vfs_mime_info_get_name(info),
           escape_field(dravik_vfs_mime_info_get_comment(info)).c_str(),
           dravik_vfs_mime_info_lookup_icon_name(info, theme), parents->str);
    // The printf above reads parents->str, so the string can go only now; TRUE frees the
    // characters together with the GString.
    g_string_free(parents, TRUE);
    dravik_vfs_mime_info_list_free(infos);
    dravik_vfs_mime_info_unref(info);
  }
  g_object_unref(theme);
  return 0;
}

// NAME, display name, type, MIME type, mode, flags, owner, group, size,
// mtime, custom icon.
void print_info(const char* name, const DravikVfsInfo* info) {
  // These class references keep the value tables and the nicknames in them valid until the line is
  // printed.
  GFlagsClass* flags_class = G_FLAGS_CLASS(g_type_class_ref(dravik_vfs_file_flags_get_type()));
  GEnumClass* type_class = G_ENUM_CLASS(g_type_class_ref(dravik_vfs_file_type_get_type()));
  GString* flags = g_string_new(nullptr);
  for (guint n = 0; n < flags_class->n_values; ++n) {
    const GFlagsValue& value = flags_class->values[n];
    // All bits of a value must be set, so a nickname covering several bits is not shown for some
    // of them: with flags 2, a value of 6 gives 2 and is left out. A zero value would match any
    // flags, hence the first test.
    if (value.value != 0 && (info->flags & value.value) == value.value) {
      if (flags->len > 0) g_string_append_c(flags, ',');
      g_string_append(flags, value.value_nick);
    }
  }
  // Tested through its own constant after the loop, so it comes last in the column, with a comma
  // only when another flag precedes it.
  if ((info->flags & DRAVIK_VFS_INFO_FLAG_FAST) != 0) g_string_append(flags, flags->len > 0 ? ",fast" : "fast");
  // The lookup gives null for a number the enum type does not list, which prints as "unknown".
  GEnumValue* type = g_enum_get_value(type_class, gint(info->type));
  // The mode is octal, padded to four digits, so 420 prints as 0644. An empty flag list prints as
  // "-".
  printf("%s\t%s\t%s\t%s\t%04o\t%s\t%u\t%u\t%" G_GUINT64_FORMAT "\t%" G_GINT64_FORMAT "\t%s\n",
         escape_field(name).c_str(), escape_field(info->display_name).c_str(),
         type ? type->value_nick : "unknown", info->mime_info ? dravik_vfs_mime_info_get_name(info->mime_info) : "",
         guint(info->mode), flags->len > 0 ? flags->str : "-", info->uid, info->gid, info->size, info->mtime,
         escape_field(info->custom_icon).c_str());
  g_string_free(flags, TRUE);
  g_type_class_unref(type_class);
  g_type_class_unref(flags_class);
}

int cmd_info(int argc, char** argv) {
  if (argc < 2) return kal::probe::usage_error(argv[0]);
  Layer layer;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    // Declared inside the loop, so that each path starts with an unset error.
    kal::Error error;
    auto path = kal::adopt(dravik_vfs_path_new(argv[i], error.out()));
    // If the path cannot be made, the second call is skipped and error still holds the reason, so
    // one message below serves both steps.
    DravikVfsInfo* info = path ? dravik_vfs_info_new_for_path(path.get(), error.out()) : nullptr;
    if (info == nullptr) {
      fprintf(stderr, "kalmora-probe: %s: %s\n", argv[i], error.message());
      status = 1;
      continue;
    }
    print_info(argv[i], info);
    dravik_vfs_info_unref(info);
  }
  return status;
}

// One line per entry, sorted by name.
int cmd_ls(int argc, char** argv) {
  // The option counts only as the first argument and raises the expected argc from 2 to 3. "ls
  // --fast" alone has argc 2 and is a usage error.
  bool fast = argc > 1 && strcmp(argv[1], "--fast") == 0;
  if (argc != (fast ? 3 : 2)) return kal::probe::usage_error(argv[0]);
  const char* folder = argv[fast ? 2 : 1];
  Layer layer;
  kal::Error error;
  auto path = kal::adopt(dravik_vfs_path_new(folder, error.out()));
  GList* infos = path ? _dravik_vfs_io_local_listdir(path.get(), error.out(), fast) : nullptr;
  // The error decides, not the list: a null GList is also what an empty folder gives, and that is
  // a success without output.
  if (error) {
    fprintf(stderr, "kalmora-probe: %s: %s\n", folder, error.message());
    return 1;
  }
  // strcmp orders by bytes and not by the user's locale, so "B" comes before "a" whatever the
  // language. Sorting can change the head, so the result must be stored back.
  infos = g_list_sort(infos, [](gconstpointer a, gconstpointer b) {
    return strcmp(dravik_vfs_path_get_name(static_cast<const DravikVfsInfo*>(a)->path),
                  dravik_vfs_path_get_name(static_cast<const DravikVfsInfo*>(b)->path));
  });
  for (GList* l = infos; l != nullptr; l = l->next) {
    auto* info = static_cast<DravikVfsInfo*>(l->data);
    print_info(dravik_vfs_path_get_name(info->path), info);
  }
  // The names printed above belong to the entries, so the list is released only after the last
  // line.
  dravik_vfs_info_list_free(infos);
  return 0;
}

// The second string is the argument summary that both the help list and usage_error print after
// the command's name.
KAL_PROBE_COMMAND("mime", "FILE...", cmd_mime);
KAL_PROBE_COMMAND("info", "PATH...", cmd_info);
KAL_PROBE_COMMAND("ls", "[--fast] DIR", cmd_ls);
KAL_PROBE_COMMAND("mime-name", "NAME...", cmd_mime_name);
KAL_PROBE_COMMAND("mime-data", "FILE...", cmd_mime_data);
KAL_PROBE_COMMAND("mime-info", "TYPE...", cmd_mime_info);

}  // namespace
