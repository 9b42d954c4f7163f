#include "vfs/apps/dravik-vfs-mime-application.h"

#include <string.h>

#include <string>

#include "config/extra-resource.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-rc.h"
#include "vfs/apps/dravik-vfs-mime-action-private.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/dravik-vfs-internal-commands.h"
#include "widgets/ruk-utils.h"

namespace {

GObjectClass* parent_class = nullptr;

void dravik_vfs_mime_application_finalize(GObject* object) {
  DravikVfsMimeApplication* application = DRAVIK_VFS_MIME_APPLICATION(object);
  g_list_free_full(application->actions, g_object_unref);
  g_strfreev(application->mime_types);
  g_free(application->desktop_id);
  parent_class->finalize(object);
}

void dravik_vfs_mime_application_class_init(DravikVfsMimeApplicationClass* klass) {
  parent_class = G_OBJECT_CLASS(g_type_class_peek_parent(klass));
  G_OBJECT_CLASS(klass)->finalize = dravik_vfs_mime_application_finalize;
}

bool has_code(const gchar* command, const gchar* codes) {
  for (const gchar* c = codes; *c != '\0'; ++c) {
    const gchar code[] = {'%', *c, '\0'};
    if (strstr(command, code) != nullptr) return true;
  }
  return false;
}

// "$NAME", "${NAME}" and backslash escapes of a program word, as the
// command line itself would expand them when run.
std::string expand_word(const gchar* word) {
  std::string out;
  for (const gchar* p = word; *p != '\0'; ++p) {
    if (*p == '$') {
      const gchar* q = p + 1;
      bool brace = *q == '{';
      if (brace) ++q;
      const gchar* start = q;
      while (g_ascii_isalnum(*q) || *q == '_') ++q;
      std::string name(start, size_t(q - start));
      const gchar* value = name.empty() ? nullptr : g_getenv(name.c_str());
      if (value != nullptr) out += value;
      if (brace && *q == '}') ++q;
      p = q - 1;
    } else if (*p == '\\') {
      if (p[1] == '\0') break;
      out += *++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// Whether the program a desktop file's TryExec (or command) starts with is
// there, after its variables are expanded: an internal command, an existing
// file, or a program found in PATH. A test that is no command line passes;
// a missing program is logged.
bool desktop_program_found_or_warn(const gchar* path, const gchar* test) {
  kal::GStrv words;
  if (!g_shell_parse_argv(test, nullptr, kal::out(words), nullptr)) return true;
  std::string word = expand_word(words.get()[0]);
  if (dravik_vfs_is_internal_command(word.c_str())) return true;
  if (g_file_test(word.c_str(), G_FILE_TEST_EXISTS)) return true;
  kal::GChars found(g_find_program_in_path(word.c_str()));
  if (found) return true;
  g_warning("Desktop file \"%s\" points to inexistent executable name \"%s\". Desktop file ignored.", path,
            word.c_str());
  return false;
}

gchar** filter_mime_types(gchar** types) {
  if (types == nullptr) return nullptr;
  GPtrArray* kept = g_ptr_array_new();
  for (gchar** t = types; *t != nullptr; ++t) {
    if (**t == '\0' || strcmp(*t, "x-directory/gnome-default-handler") == 0 || g_str_has_prefix(*t, "print/")) {
      g_free(*t);
      continue;
    }
    g_ptr_array_add(kept, *t);
  }
  g_free(types);  // the strings moved or went
  if (kept->len == 0) {
    g_ptr_array_free(kept, TRUE);
    return nullptr;
  }
  g_ptr_array_add(kept, nullptr);
  return reinterpret_cast<gchar**>(g_ptr_array_free(kept, FALSE));
}

DravikVfsMimeHandlerFlags action_flags(DravikVfsMimeHandlerFlags flags, const gchar* exec) {
  guint f = flags;
  if (has_code(exec, "FU"))
    f |= DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI;
  else
    f &= ~guint(DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI);
  if (has_code(exec, "uU"))
    f |= DRAVIK_VFS_MIME_HANDLER_SUPPORTS_URIS;
  else
    f &= ~guint(DRAVIK_VFS_MIME_HANDLER_SUPPORTS_URIS);
  f &= ~guint(DRAVIK_VFS_MIME_HANDLER_SUPPORTS_STARTUP_NOTIFY);
  return DravikVfsMimeHandlerFlags(f);
}

GList* read_actions(VelkRc* rc, const gchar* application_icon, DravikVfsMimeHandlerFlags flags) {
  kal::GStrv names(velk_rc_read_list_entry(rc, "Actions", ";"));
  GList* actions = nullptr;
  for (gchar** n = names.get(); n != nullptr && *n != nullptr; ++n) {
    if (**n == '\0') continue;
    kal::GChars group(g_strconcat("Desktop Action ", *n, nullptr));
    if (!velk_rc_has_group(rc, group.get())) continue;
    velk_rc_set_group(rc, group.get());
    const gchar* name = velk_rc_read_entry(rc, "Name", nullptr);
    const gchar* exec = velk_rc_read_entry_untranslated(rc, "Exec", nullptr);
    const gchar* icon = velk_rc_read_entry(rc, "Icon", nullptr);
    if (exec == nullptr || name == nullptr || !g_utf8_validate(name, -1, nullptr)) continue;
    DravikVfsMimeAction* action =
        _dravik_vfs_mime_action_new(exec, name, icon != nullptr ? icon : application_icon, action_flags(flags, exec));
    if (action != nullptr) actions = g_list_append(actions, action);
  }
  return actions;
}

}  // namespace

GType dravik_vfs_mime_application_get_type(void) {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    GType t = dravik_vfs_type_register_simple(
        DRAVIK_VFS_TYPE_MIME_HANDLER, "DravikVfsMimeApplication", sizeof(DravikVfsMimeApplicationClass),
        reinterpret_cast<gpointer>(dravik_vfs_mime_application_class_init), sizeof(DravikVfsMimeApplication),
        nullptr);
    g_once_init_leave(&type, t);
  }
  return type;
}

DravikVfsMimeApplication* dravik_vfs_mime_application_new_from_file_virtual(const gchar* path,
                                                                            const gchar* desktop_id,
                                                                            const DravikVfsMimeDesktopFile* mdf) {
  kal_return_val_if_fail((!path) || g_path_is_absolute (path), NULL);
  kal_return_val_if_fail(desktop_id != NULL && *desktop_id != '\0', NULL);
  kal_return_val_if_fail(path || mdf, NULL);

  VelkRc* rc = nullptr;
  const gchar* name;
  const gchar* command;
  const gchar* icon;
  if (mdf != nullptr) {
    name = mdf->name;
    command = mdf->command;
    icon = mdf->icon;
  } else {
    rc = velk_rc_simple_open(path, TRUE);
    if (rc == nullptr) return nullptr;
    velk_rc_set_group(rc, "Desktop Entry");
    name = velk_rc_read_entry(rc, "Name", nullptr);
    command = velk_rc_read_entry_untranslated(rc, "X-Kalmora-Command-Exec", nullptr);
    if (command == nullptr) command = velk_rc_read_entry_untranslated(rc, "X-Kalmora-Env-Exec", nullptr);
    if (command == nullptr) command = velk_rc_read_entry_untranslated(rc, "Exec", nullptr);
    icon = velk_rc_read_entry(rc, "Icon", nullptr);

    const gchar* test = velk_rc_read_entry_untranslated(rc, "TryExec", nullptr);
    if (test == nullptr) test = command;
    if (test != nullptr && !desktop_program_found_or_warn(path, test)) {
      velk_rc_close(rc);
      return nullptr;
    }
  }

  if (command == nullptr || name == nullptr || !g_utf8_validate(name, -1, nullptr)) {
    if (rc != nullptr) velk_rc_close(rc);
    return nullptr;
  }

  kal::GChars stored(has_code(command, "fFuU") ? g_strdup(command) : g_strconcat(command, " %f", nullptr));

  guint flags = 0;
  if (rc != nullptr) {
    if (velk_rc_read_bool_entry(rc, "Terminal", FALSE)) flags |= DRAVIK_VFS_MIME_HANDLER_REQUIRES_TERMINAL;
    if (velk_rc_read_bool_entry(rc, "Hidden", FALSE) || velk_rc_read_bool_entry(rc, "NoDisplay", FALSE))
      flags |= DRAVIK_VFS_MIME_HANDLER_HIDDEN;
    if (velk_rc_read_bool_entry(rc, "StartupNotify", FALSE) || velk_rc_read_bool_entry(rc, "X-KDE-StartupNotify", FALSE))
      flags |= DRAVIK_VFS_MIME_HANDLER_SUPPORTS_STARTUP_NOTIFY;
  }
  // Also for a record: the built-in send-to entry must get all the files
  // in one run, not one mail per file.
  if (has_code(stored.get(), "FU")) flags |= DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI;
  if (has_code(stored.get(), "uU")) flags |= DRAVIK_VFS_MIME_HANDLER_SUPPORTS_URIS;

  // Menus and dialogs show the name; one of megabytes would be measured
  // on the main thread each time.
  kal::GChars short_name(ruk_str_ellipsize(name, RUK_NAME_MAX_CHARS));
  auto* application = static_cast<DravikVfsMimeApplication*>(
      g_object_new(DRAVIK_VFS_TYPE_MIME_APPLICATION, "command", stored.get(), "flags", flags, "icon", icon, "name",
                   short_name ? short_name.get() : name, nullptr));
  application->desktop_id = g_strdup(desktop_id);

  if (rc != nullptr) {
    application->mime_types = filter_mime_types(velk_rc_read_list_entry(rc, "MimeType", ";"));
    application->actions =
        read_actions(rc, DRAVIK_VFS_MIME_HANDLER(application)->icon, DravikVfsMimeHandlerFlags(flags));
    velk_rc_close(rc);
  } else if (mdf->mime_types != nullptr) {
    application->mime_types = filter_mime_types(g_strsplit(mdf->mime_types, ";", -1));
  }
  return application;
}

DravikVfsMimeApplication* dravik_vfs_mime_application_new_from_file(const gchar* path, const gchar* desktop_id) {
  return dravik_vfs_mime_application_new_from_file_virtual(path, desktop_id, nullptr);
}

DravikVfsMimeApplication* dravik_vfs_mime_application_new_from_desktop_id(const gchar* desktop_id) {
  kal_return_val_if_fail(desktop_id != NULL, NULL);
  const gsize prefix = strlen("applications/");
  kal::GChars relative(g_strconcat("applications/", desktop_id, nullptr));
  for (gchar* from = relative.get() + prefix;;) {
    kal::GChars path(extra_resource_lookup(VELK_RESOURCE_DATA, relative.get()));
    if (path) return dravik_vfs_mime_application_new_from_file(path.get(), desktop_id);
    gchar* dash = strchr(from, '-');
    if (dash == nullptr) return nullptr;
    *dash = '/';
    from = dash + 1;
  }
}

gboolean dravik_vfs_mime_application_is_usercreated(const DravikVfsMimeApplication* mime_application) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_APPLICATION (mime_application), FALSE);
  return mime_application->desktop_id != nullptr && strstr(mime_application->desktop_id, "-usercreated") != nullptr;
}

GList* dravik_vfs_mime_application_get_actions(DravikVfsMimeApplication* mime_application) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_APPLICATION (mime_application), NULL);
  return g_list_copy_deep(mime_application->actions, [](gconstpointer a, gpointer) { return g_object_ref(const_cast<gpointer>(a)); }, nullptr);
}

const gchar* dravik_vfs_mime_application_get_desktop_id(const DravikVfsMimeApplication* mime_application) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_APPLICATION (mime_application), NULL);
  return mime_application->desktop_id;
}

const gchar* const* dravik_vfs_mime_application_get_mime_types(const DravikVfsMimeApplication* mime_application) {
  kal_return_val_if_fail(DRAVIK_VFS_IS_MIME_APPLICATION (mime_application), NULL);
  return const_cast<const gchar* const*>(mime_application->mime_types);
}

guint dravik_vfs_mime_application_hash(gconstpointer mime_application) {
  const gchar* id = static_cast<const DravikVfsMimeApplication*>(mime_application)->desktop_id;
  return id != nullptr ? g_str_hash(id) : 0;
}

gboolean dravik_vfs_mime_application_equal(gconstpointer a, gconstpointer b) {
  const gchar* x = static_cast<const DravikVfsMimeApplication*>(a)->desktop_id;
  const gchar* y = static_cast<const DravikVfsMimeApplication*>(b)->desktop_id;
  if (x == nullptr || y == nullptr) return x == y;
  return strcmp(x, y) == 0;
}
