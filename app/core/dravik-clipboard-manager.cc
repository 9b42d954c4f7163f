/*
 * Offers a list of files to other programs through the clipboard, and turns a list found there
 * into a copy, move or link job. own_files stores the list and the cut flag in the manager; GTK
 * calls get_data when someone wants the text, and clear_data when the content is replaced. A paste
 * packs its arguments into a PasteRequest, and contents_received later parses the text, starts the
 * job and frees the request. Separately, check_targets asks which formats are on offer, and
 * targets_received caches the answer in can_paste. Both kinds of pending request hold a reference
 * to the manager.
 */
#include "app/core/dravik-clipboard-manager.h"

#include <glib/gi18n-lib.h>

#include <cstring>

#include "app/core/dravik-application.h"
#include "app/core/dravik-dialogs.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"

G_DEFINE_TYPE(DravikClipboardManager, dravik_clipboard_manager, G_TYPE_OBJECT)

namespace {

enum { PROP_0, PROP_CAN_PASTE };
enum { CHANGED, LAST_SIGNAL };
// These numbers go into the target table and come back to get_data as info, which is how it tells
// the two formats apart.
enum { TARGET_COPIED_FILES, TARGET_UTF8_STRING };

guint manager_signals[LAST_SIGNAL];

// The clipboard carries the manager under this key as a plain pointer without a reference, so the
// entry does not keep it alive and finalize has to remove it.
const gchar kManagerKey[] = "dravik-clipboard-manager";

const GtkTargetEntry clipboard_targets[] = {
    {const_cast<gchar*>("x-special/gnome-copied-files"), 0, TARGET_COPIED_FILES},
    {const_cast<gchar*>("UTF8_STRING"), 0, TARGET_UTF8_STRING},
};

void file_destroyed(DravikFile* file, DravikClipboardManager* manager);

// The list is detached first, so that code run by an unref finds it empty and not half freed. The
// handler goes before the reference, since file_destroyed must not run for a file no longer held
// here.
void release_files(DravikClipboardManager* manager) {
  GList* files = std::exchange(manager->files, nullptr);
  for (GList* lp = files; lp; lp = lp->next) {
    g_signal_handlers_disconnect_by_func(lp->data, reinterpret_cast<gpointer>(file_destroyed), manager);
    g_object_unref(lp->data);
  }
  g_list_free(files);
}

// Takes a destroyed file out of the offer, so that get_data no longer names it; the other files
// stay on the clipboard.
void file_destroyed(DravikFile* file, DravikClipboardManager* manager) {
  GList* link = g_list_find(manager->files, file);
  if (!link) return;
  manager->files = g_list_delete_link(manager->files, link);
  g_signal_handlers_disconnect_by_func(file, reinterpret_cast<gpointer>(file_destroyed), manager);
  g_object_unref(file);
}

void targets_received(GtkClipboard*, GdkAtom* atoms, gint n_atoms, gpointer data) {
  auto* manager = DRAVIK_CLIPBOARD_MANAGER(data);
  // Starting from FALSE lets an empty clipboard or a failed request, which brings no atoms, turn
  // pasting off. Atoms are interned, so == compares their names. An owner that offers only
  // UTF8_STRING leaves this FALSE.
  manager->can_paste = FALSE;
  for (gint i = 0; i < n_atoms; ++i)
    if (atoms[i] == manager->copied_files_atom) manager->can_paste = TRUE;
  g_signal_emit(manager, manager_signals[CHANGED], 0);
  g_object_notify(G_OBJECT(manager), "can-paste");
  // This gives back the reference taken in check_targets. It comes last because a handler of the
  // two emissions above may have dropped the others.
  g_object_unref(manager);
}

void check_targets(DravikClipboardManager* manager) {
  gtk_clipboard_request_targets(manager->clipboard, targets_received, g_object_ref(manager));
}

// Where the display reports ownership changes, owner_changed already asks for the targets. Without
// such reports the manager has to ask for itself after it has set or used the clipboard.
void check_targets_without_notification(DravikClipboardManager* manager) {
  if (!gdk_display_supports_selection_notification(gtk_clipboard_get_display(manager->clipboard)))
    check_targets(manager);
}

void owner_changed(GtkClipboard*, GdkEvent*, gpointer data) { check_targets(DRAVIK_CLIPBOARD_MANAGER(data)); }

void get_data(GtkClipboard*, GtkSelectionData* selection_data, guint info, gpointer data) {
  auto* manager = DRAVIK_CLIPBOARD_MANAGER(data);
  GList* paths = dravik_file_list_to_path_list(manager->files);
  kal::GChars uris(dravik_vfs_path_list_to_string(paths));
  dravik_vfs_path_list_free(paths);
  kal::GChars text(info == TARGET_COPIED_FILES
                       ? g_strconcat(manager->files_cutted ? "cut\n" : "copy\n", uris.get(), nullptr)
                       : g_strdup(uris.get()));
  // Format 8 makes the length a count of bytes, here without the closing NUL: "cut\n" before a URI
  // list of 20 bytes gives 24.
  gtk_selection_data_set(selection_data, gtk_selection_data_get_target(selection_data), 8,
                         reinterpret_cast<const guchar*>(text.get()), gint(strlen(text.get())));
}

void clear_data(GtkClipboard*, gpointer data) { release_files(DRAVIK_CLIPBOARD_MANAGER(data)); }

void own_files(DravikClipboardManager* manager, GList* files, gboolean cut) {
  release_files(manager);
  manager->files_cutted = cut;
  for (GList* lp = files; lp; lp = lp->next) {
    manager->files = g_list_prepend(manager->files, g_object_ref(lp->data));
    g_signal_connect(lp->data, "destroy", G_CALLBACK(file_destroyed), manager);
  }
  // The files stay ours: taking the clipboard over from ourselves runs the
  // clear function of the old content first, which must not drop them.
  GList* keep = std::exchange(manager->files, nullptr);
  // No text is stored here: the manager, passed as owner, reaches get_data as its data argument,
  // and the text is built from the list as it stands at that moment.
  gtk_clipboard_set_with_owner(manager->clipboard, clipboard_targets, G_N_ELEMENTS(clipboard_targets), get_data,
                               clear_data, G_OBJECT(manager));
  release_files(manager);
  manager->files = keep;
  check_targets_without_notification(manager);
}

// Empties the clipboard whoever owns it, so that a second paste of files
// that were moved away finds nothing instead of the old list.
void clear_clipboard(DravikClipboardManager* manager) {
  GdkDisplay* display = gtk_clipboard_get_display(manager->clipboard);
  // The first call gives up content set by this process, which leads to clear_data; the second
  // leaves the selection without an owner, which also covers a list that another program put
  // there.
  gtk_clipboard_clear(manager->clipboard);
  gtk_selection_owner_set_for_display(display, nullptr, GDK_SELECTION_CLIPBOARD, GDK_CURRENT_TIME);
}

// Carries a paste from paste_files to contents_received, which deletes it. The manager, the target
// and the closure, if there is one, are held by references; the widget is only a weak pointer and
// becomes NULL if it goes away before the data arrives.
struct PasteRequest {
  DravikClipboardManager* manager;
  DravikVfsPath* target;
  GtkWidget* widget;
  GClosure* new_files;
  gboolean links;
};

void contents_received(GtkClipboard*, GtkSelectionData* selection_data, gpointer data) {
  auto* request = static_cast<PasteRequest*>(data);
  DravikClipboardManager* manager = request->manager;
  gboolean cut = FALSE;
  // Some text-only owners answer every target with their text: only data
  // of the file-list type is a file list.
  GList* paths = gtk_selection_data_get_data_type(selection_data) == manager->copied_files_atom
                     ? _dravik_clipboard_manager_parse(
                           reinterpret_cast<const gchar*>(gtk_selection_data_get_data(selection_data)),
                           gtk_selection_data_get_length(selection_data), &cut)
                     : nullptr;
  if (!paths) {
    dravik_dialogs_show_error(request->widget, nullptr, _("There is nothing on the clipboard to paste"));
  } else {
    auto application = kal::adopt(dravik_application_get());
    // Links are tested before the cut flag, so a paste that asks for links makes them even when
    // the list says "cut".
    if (request->links) {
      dravik_application_link_into(application.get(), request->widget, paths, request->target, request->new_files);
      if (cut) clear_clipboard(manager);
    } else if (cut) {
      dravik_application_move_into(application.get(), request->widget, paths, request->target, request->new_files);
      clear_clipboard(manager);
    } else {
      dravik_application_copy_into(application.get(), request->widget, paths, request->target, request->new_files);
    }
    check_targets_without_notification(manager);
  }
  dravik_vfs_path_list_free(paths);
  // The weak pointer points into the request, so it must be removed before the delete, or GLib
  // would later write NULL into freed memory. If the widget has already gone, the pointer is NULL
  // and there is nothing to remove.
  if (request->widget)
    g_object_remove_weak_pointer(G_OBJECT(request->widget), reinterpret_cast<gpointer*>(&request->widget));
  if (request->new_files) g_closure_unref(request->new_files);
  g_object_unref(manager);
  dravik_vfs_path_unref(request->target);
  delete request;
}

}  // namespace

static void dravik_clipboard_manager_init(DravikClipboardManager* manager) {
  manager->copied_files_atom = gdk_atom_intern_static_string("x-special/gnome-copied-files");
}

static void dravik_clipboard_manager_finalize(GObject* object) {
  auto* manager = DRAVIK_CLIPBOARD_MANAGER(object);
  // Our content goes with us: nobody could answer for it afterwards.
  if (manager->files && gtk_clipboard_get_owner(manager->clipboard) == object) gtk_clipboard_clear(manager->clipboard);
  release_files(manager);
  // The clipboard outlives the manager, so a handler left connected would call owner_changed with
  // a freed pointer. Clearing the key afterwards makes the next lookup create a new manager.
  g_signal_handler_disconnect(manager->clipboard, manager->owner_change_id);
  g_object_set_data(G_OBJECT(manager->clipboard), kManagerKey, nullptr);
  g_object_unref(manager->clipboard);
  G_OBJECT_CLASS(dravik_clipboard_manager_parent_class)->finalize(object);
}

static void dravik_clipboard_manager_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CAN_PASTE: g_value_set_boolean(value, DRAVIK_CLIPBOARD_MANAGER(object)->can_paste); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_clipboard_manager_class_init(DravikClipboardManagerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_clipboard_manager_finalize;
  gobject_class->get_property = dravik_clipboard_manager_get_property;
  g_object_class_install_property(gobject_class, PROP_CAN_PASTE,
                                  g_param_spec_boolean("can-paste", "can-paste", "can-paste", FALSE,
                                                       GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));
  manager_signals[CHANGED] =
      g_signal_new("changed", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST,
                   G_STRUCT_OFFSET(DravikClipboardManagerClass, changed), nullptr, nullptr,
                   g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

DravikClipboardManager* dravik_clipboard_manager_get_for_display(GdkDisplay* display) {
  kal_return_val_if_fail(GDK_IS_DISPLAY(display), NULL);
  GtkClipboard* clipboard = gtk_clipboard_get_for_display(display, GDK_SELECTION_CLIPBOARD);
  if (auto* manager = static_cast<DravikClipboardManager*>(g_object_get_data(G_OBJECT(clipboard), kManagerKey)))
    return DRAVIK_CLIPBOARD_MANAGER(g_object_ref(manager));
  auto* manager = DRAVIK_CLIPBOARD_MANAGER(g_object_new(DRAVIK_TYPE_CLIPBOARD_MANAGER, nullptr));
  manager->clipboard = GTK_CLIPBOARD(g_object_ref(clipboard));
  g_object_set_data(G_OBJECT(clipboard), kManagerKey, manager);
  manager->owner_change_id = g_signal_connect(clipboard, "owner-change", G_CALLBACK(owner_changed), manager);
  // This first look fills can_paste, which stays FALSE until the answer comes. A manager found
  // under the key is returned above without a new look.
  check_targets(manager);
  return manager;
}

gboolean dravik_clipboard_manager_get_can_paste(DravikClipboardManager* manager) {
  kal_return_val_if_fail(DRAVIK_IS_CLIPBOARD_MANAGER(manager), FALSE);
  return manager->can_paste;
}

gboolean dravik_clipboard_manager_has_cut_file(DravikClipboardManager* manager, DravikFile* file) {
  kal_return_val_if_fail(DRAVIK_IS_CLIPBOARD_MANAGER(manager), FALSE);
  kal_return_val_if_fail(DRAVIK_IS_FILE(file), FALSE);
  // The flag keeps its value after clear_data has emptied the list, so the file must also still be
  // in the list.
  return manager->files_cutted && g_list_find(manager->files, file) != nullptr;
}

void dravik_clipboard_manager_copy_files(DravikClipboardManager* manager, GList* files) {
  kal_return_if_fail(DRAVIK_IS_CLIPBOARD_MANAGER(manager));
  own_files(manager, files, FALSE);
}

void dravik_clipboard_manager_cut_files(DravikClipboardManager* manager, GList* files) {
  kal_return_if_fail(DRAVIK_IS_CLIPBOARD_MANAGER(manager));
  own_files(manager, files, TRUE);
}

void dravik_clipboard_manager_paste_files(DravikClipboardManager* manager, DravikVfsPath* target_path,
                                          GtkWidget* widget, GClosure* new_files, gboolean links) {
  kal_return_if_fail(DRAVIK_IS_CLIPBOARD_MANAGER(manager));
  kal_return_if_fail(target_path != NULL);
  kal_return_if_fail(widget == NULL || GTK_IS_WIDGET(widget));
  auto* request = new PasteRequest{DRAVIK_CLIPBOARD_MANAGER(g_object_ref(manager)), dravik_vfs_path_ref(target_path),
                                   widget, new_files, links};
  if (widget) g_object_add_weak_pointer(G_OBJECT(widget), reinterpret_cast<gpointer*>(&request->widget));
  if (new_files) {
    // The pair takes one reference whichever way the closure comes. A new, floating one goes from
    // 1 to 2 and back to 1, now owned by the request; one already sunk just gains a reference.
    g_closure_ref(new_files);
    g_closure_sink(new_files);
  }
  // The callback may run before this call returns or well after it, so the request must be
  // complete by now and must not be touched afterwards.
  gtk_clipboard_request_contents(manager->clipboard, manager->copied_files_atom, contents_received, request);
}

GList* _dravik_clipboard_manager_parse(const gchar* data, gint length, gboolean* cut) {
  *cut = FALSE;
  // GTK uses a negative length for data it could not fetch; cast to gsize below, it would become a
  // huge count.
  if (!data || length <= 0) return nullptr;
  kal::GChars text(g_strndup(data, gsize(length)));
  const gchar* list = text.get();
  gboolean is_cut = FALSE;
  struct Header {
    const gchar* word;
    gboolean cut;
  };
  for (const Header& header : {Header{"copy", FALSE}, Header{"cut", TRUE}}) {
    gsize n = strlen(header.word);
    if (g_ascii_strncasecmp(list, header.word, n) != 0) continue;
    // Programs on other systems end the header line with CR LF.
    const gchar* rest = list + n;
    if (rest[0] == '\r') ++rest;
    if (rest[0] != '\n') continue;
    list = rest + 1;
    is_cut = header.cut;
    break;
  }
  kal::Error error;
  GList* paths = dravik_vfs_path_list_from_string(list, error.out());
  // A "cut" line followed by text that yields no paths returns NULL and leaves the flag FALSE; the
  // reason in error is not passed on.
  if (paths) *cut = is_cut;
  return paths;
}
