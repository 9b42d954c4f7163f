/*
 * Keeps the text of an entry, the file it names and the folder whose files complete it in step. An
 * edit raises "changed", which parses the text into a file and a folder; the folder fills the
 * model that serves both the popup and the inline completion. Setting a file goes the other way
 * but ends in the same parse, since it just writes the text. While a completion is being written
 * the parse is held back, and it runs once the cursor or selection next moves. A child window
 * beside the text shows the file's icon and starts drags or asks for the folder menu.
 */
#include "app/window/dravik-path-entry.h"

#include <gdk/gdkkeysyms.h>
#include <glib/gi18n-lib.h>

#include <algorithm>
#include <cstring>

#include "app/core/dravik-folder.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-util.h"
#include "app/window/dravik-window-seams.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "vfs/dravik-vfs-init.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

enum { PROP_0, PROP_CURRENT_FILE };

enum { DELETE_SLASH_WORD, DELETE_ATOM, DELETE_LINE_TO, POPUP_FOLDER_MENU, LAST_SIGNAL };

guint path_entry_signals[LAST_SIGNAL];

constexpr const char* URI_LIST_TARGET = "text/uri-list";

// GtkEntry's own GtkEditable methods, stored when the interface is set up. The insertion override
// calls through it, so it must be set before any text goes in.
GtkEditableClass* parent_editable_iface = nullptr;

}  // namespace

struct _DravikPathEntryClass {
  GtkEntryClass parent_class;

  // Default handlers of the key-bound signals. Returning TRUE marks the key as handled and ends
  // the emission.
  gboolean (*delete_slash_word)(DravikPathEntry* path_entry);
  gboolean (*delete_atom)(DravikPathEntry* path_entry);
  gboolean (*delete_line_to)(DravikPathEntry* path_entry);
};

struct _DravikPathEntry {
  GtkEntry parent;

  // May be null, as when the text is empty; the completion list is then empty too. It can be the
  // same object as current_file, when the text names a whole directory.
  DravikFile* current_folder;  // whose files complete the text; one reference
  DravikFile* current_file;    // named by the text; one reference, "changed" followed
  GdkWindow* icon_area;        // while realized
  gint drag_button;            // 0: no drag may start
  // Where the button went down, in the icon window's coordinates. It is meaningful only while
  // drag_button is not 0.
  gint drag_x;
  gint drag_y;
  // Set around the delete and insert of an inline completion. It also stops that insertion from
  // queueing another completion.
  guint in_change : 1;       // the entry replaces text itself: do not parse
  // While this is set, current_file still belongs to the typed part of the text. Clearing it goes
  // together with a new parse.
  guint has_completion : 1;  // an inline completion is shown selected
  // Source id of the queued completion, 0 when none is queued. The source holds no reference to
  // the entry, so finalize has to remove it.
  guint completion_idle;
  GtkTreeModel* model;  // the completion list
};

static void dravik_path_entry_editable_init(GtkEditableClass* iface);

G_DEFINE_TYPE_WITH_CODE(DravikPathEntry, dravik_path_entry, GTK_TYPE_ENTRY,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_EDITABLE, dravik_path_entry_editable_init))

// ---- Text and files --------------------------------------------------------

static gint icon_size_of(DravikPathEntry* path_entry) {
  gint icon_size = 16;
  gtk_widget_style_get(GTK_WIDGET(path_entry), "icon-size", &icon_size, nullptr);
  return icon_size;
}

// A change of the file, such as a new path, rewrites the text. The parse that follows normally
// finds the same file again and stops in set_current_file_only, so no second notification goes
// out.
static void on_current_file_changed(DravikFile* file, DravikPathEntry* path_entry) {
  dravik_path_entry_set_current_file(path_entry, file);
}

static void set_completion_folder(DravikPathEntry* path_entry, DravikFile* folder) {
  // Typing on within one folder ends here, which spares the list from being rebuilt at each key.
  if (folder == path_entry->current_folder) return;
  if (path_entry->current_folder != nullptr) g_object_unref(path_entry->current_folder);
  path_entry->current_folder = folder != nullptr ? DRAVIK_FILE(g_object_ref(folder)) : nullptr;

  // Detached while the rows change, so that the completion does not follow
  // each of them.
  GtkEntryCompletion* completion = gtk_entry_get_completion(GTK_ENTRY(path_entry));
  gtk_entry_completion_set_model(completion, nullptr);
  // Stays empty for null or for something that is not a directory, and the model is then given no
  // folder at all.
  kal::Ref<DravikFolder> listed;
  if (folder != nullptr && dravik_file_is_directory(folder)) listed = kal::adopt(dravik_folder_get_for_file(folder));
  _dravik_seam_completion_model_set_folder(path_entry->model, listed.get());
  gtk_entry_completion_set_model(completion, path_entry->model);
}

// Changes the field and its signal connection but leaves the text alone, which is why the parse
// uses it and not the public setter: that one would rewrite what the user is typing.
static void set_current_file_only(DravikPathEntry* path_entry, DravikFile* file) {
  if (file == path_entry->current_file) return;
  if (path_entry->current_file != nullptr) {
    // Disconnected before the reference goes: the file may live on elsewhere, and its "changed"
    // would then still call into this entry.
    g_signal_handlers_disconnect_by_func(path_entry->current_file, gpointer(on_current_file_changed), path_entry);
    g_object_unref(path_entry->current_file);
  }
  path_entry->current_file = file != nullptr ? DRAVIK_FILE(g_object_ref(file)) : nullptr;
  if (file != nullptr) g_signal_connect(file, "changed", G_CALLBACK(on_current_file_changed), path_entry);
  // Sent last, when the field and the handler are both in place. As the parse sets the folder
  // first, a listener sees the new folder as well.
  g_object_notify(G_OBJECT(path_entry), "current-file");
}

// Takes the null that a failed path conversion gives, so the parse can chain the two steps without
// a test between them. The result is a reference the caller owns.
static DravikFile* existing_file(DravikVfsPath* path) {
  return path != nullptr ? dravik_file_get_for_path(path, nullptr) : nullptr;
}

// What the text names: the folder whose files complete it and the file.
static void parse_text(DravikPathEntry* path_entry) {
  // The string belongs to the entry and is valid only until the next edit. Nothing before its last
  // use here changes the text.
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(path_entry));
  kal::Ref<DravikFile> folder;
  kal::Ref<DravikFile> file;

  // A URI gives a file but no folder, so no completions are offered while one is typed.
  if (dravik_util_has_uri_scheme(text)) {
    auto path = kal::adopt(dravik_vfs_path_new(text, nullptr));
    file = kal::adopt(existing_file(path.get()));
  } else {
    // The whole text is tried first, so that "/usr" without a final slash names the directory
    // itself, and not an entry "usr" to be completed in "/". Relative text skips this and is split
    // below.
    auto whole = kal::adopt(g_path_is_absolute(text) ? dravik_vfs_path_new(text, nullptr) : nullptr);
    auto whole_file = kal::adopt(existing_file(whole.get()));
    if (whole_file && whole_file->info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY) {
      folder = whole_file;
      file = whole_file;
    } else if (kal::GChars expanded{*text != '\0' ? dravik_vfs_expand_filename(text, nullptr) : nullptr}) {
      const gchar* slash = strrchr(expanded.get(), '/');
      kal::GChars folder_part;
      const gchar* name_part;
      if (slash == nullptr) {
        folder_part.reset(g_strdup(g_get_home_dir()));
        name_part = expanded.get();
      } else if (slash == expanded.get()) {
        folder_part.reset(g_strdup("/"));
        name_part = slash + 1;
      } else {
        folder_part.reset(g_strndup(expanded.get(), slash - expanded.get()));
        name_part = slash + 1;
      }
      // The entry holds UTF-8, while names on disk may use another encoding. If either part cannot
      // be converted, the text names nothing.
      kal::GChars folder_name(g_filename_from_utf8(folder_part.get(), -1, nullptr, nullptr, nullptr));
      kal::GChars file_name(g_filename_from_utf8(name_part, -1, nullptr, nullptr, nullptr));
      if (folder_name && file_name) {
        // A relative folder is taken from the home folder, never from the
        // folder shown.
        if (!g_path_is_absolute(folder_name.get()))
          folder_name.reset(g_build_filename(g_get_home_dir(), folder_name.get(), nullptr));
        auto folder_path = kal::adopt(dravik_vfs_path_new(folder_name.get(), nullptr));
        if (folder_path) {
          // Nothing after the slash means that the folder itself is the file named.
          auto file_path = *file_name == '\0' ? folder_path
                                              : kal::adopt(dravik_vfs_path_relative(folder_path.get(), file_name.get()));
          folder = kal::adopt(existing_file(folder_path.get()));
          file = kal::adopt(existing_file(file_path.get()));
        }
      }
    }
  }

  // What the icon stands for at present. It is read before the two setters below, which replace
  // both fields, and is afterwards compared by address only.
  DravikFile* shown = path_entry->current_file != nullptr ? path_entry->current_file : path_entry->current_folder;
  set_completion_folder(path_entry, folder.get());
  set_current_file_only(path_entry, file.get());
  // The icon is of the file named, else of its folder: it follows typing.
  if (path_entry->icon_area != nullptr && (file ? file.get() : folder.get()) != shown)
    gdk_window_invalidate_rect(path_entry->icon_area, nullptr, FALSE);
}

// ---- Inline completion -----------------------------------------------------

// Bytes of the longest common prefix of A and B, ending on a whole
// character.
static gsize common_prefix(const gchar* a, const gchar* b) {
  gsize n = 0;
  for (const gchar* p = a; *p != '\0';) {
    const gchar* next = g_utf8_next_char(p);
    gsize length = next - p;
    // Compares whole characters, not bytes: "é" and "è" share their first UTF-8 byte, so "ré" and
    // "rè" have a common prefix of 1 byte, not 2. If B ends first, its terminating null differs
    // from the character and the loop stops there.
    if (strncmp(p, b + (p - a), length) != 0) break;
    n += length;
    p = next;
  }
  return n;
}

// Extends the last component by what all matching rows have in common. With "/home/ann/do" and the
// single row "documents", a directory, the text becomes "/home/ann/documents/". With "downloads"
// listed too, the common part is just "do" and nothing changes. SELECT leaves the added part
// selected, so that the next key typed replaces it.
void _dravik_path_entry_complete_inline(DravikPathEntry* path_entry, gboolean select) {
  GtkEditable* editable = GTK_EDITABLE(path_entry);
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(path_entry));
  const gchar* slash = strrchr(text, '/');
  const gchar* key = slash != nullptr ? slash + 1 : text;
  // With nothing typed after the slash each named row would match, and a name could be put in that
  // the user has not begun.
  if (slash != nullptr && *key == '\0') return;

  std::string completion;
  kal::Ref<DravikFile> only_file;
  gint matches = 0;
  gsize key_length = strlen(key);
  GtkTreeIter iter;
  for (gboolean valid = gtk_tree_model_get_iter_first(path_entry->model, &iter); valid;
       valid = gtk_tree_model_iter_next(path_entry->model, &iter)) {
    gchar* name = nullptr;
    DravikFile* file = nullptr;
    // The model hands out a copy of the name and a new reference to the file; the two holders
    // below release them on each path, the continue included.
    gtk_tree_model_get(path_entry->model, &iter, DRAVIK_COLUMN_FILE_NAME, &name, DRAVIK_COLUMN_FILE, &file, -1);
    kal::GChars hold_name(name);
    auto hold_file = kal::adopt(file);
    // A plain byte comparison, so case counts here. It also ensures that the completion starts
    // with the typed key.
    if (name == nullptr || strncmp(name, key, key_length) != 0) continue;
    if (matches++ == 0) {
      completion = name;
      only_file = hold_file;
    } else {
      // Each further match can only shorten the prefix, down to the key at the least. The file is
      // dropped because a slash is right only for a single match.
      completion.resize(common_prefix(completion.c_str(), name));
      only_file.reset();
    }
  }
  if (matches == 0) return;
  // A folder that the text already names gets no slash by itself.
  if (matches == 1 && only_file && dravik_file_is_directory(only_file.get()) &&
      only_file.get() != path_entry->current_file)
    completion += '/';

  glong typed = g_utf8_strlen(key, -1);
  glong completed = g_utf8_strlen(completion.c_str(), -1);
  if (completed <= typed) return;

  // Positions in a GtkEditable count characters, while the length given to the insertion counts
  // bytes. For "/home/ann/do" start is 10 and old_end 12. Both are worked out before the deletion,
  // after which TEXT and KEY must no longer be read.
  gint start = gint(g_utf8_strlen(text, key - text));
  gint old_end = start + gint(typed);
  path_entry->in_change = TRUE;
  gtk_editable_delete_text(editable, start, old_end);
  gint position = start;
  gtk_editable_insert_text(editable, completion.c_str(), gint(completion.size()), &position);
  path_entry->in_change = FALSE;
  if (select) {
    // Selects from the end of the typed part to the end of the insertion, 12 to 20 in the example,
    // with the cursor at the far end.
    gtk_editable_select_region(editable, old_end, position);
    // Set after the selection is made: selecting notifies the cursor and the bound, and
    // on_position_notify would clear the flag at once.
    path_entry->has_completion = TRUE;
  }
}

static gboolean completion_idle(gpointer data) {
  auto* path_entry = DRAVIK_PATH_ENTRY(data);
  // GLib runs idle functions without the GDK lock, so it is taken here before any widget call.
  gdk_threads_enter();
  // Cleared first, so that a later insertion can queue a new source and finalize does not remove
  // one that has already ended.
  path_entry->completion_idle = 0;
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(path_entry));
  if (*text != '\0' && !g_str_has_suffix(text, "/")) _dravik_path_entry_complete_inline(path_entry, TRUE);
  gdk_threads_leave();
  return FALSE;
}

// ---- Completion popup ------------------------------------------------------

static gboolean completion_match(GtkEntryCompletion* completion, const gchar*, GtkTreeIter* iter, gpointer) {
  GtkWidget* entry = gtk_entry_completion_get_entry(completion);
  kal::GChars text(g_utf8_normalize(gtk_entry_get_text(GTK_ENTRY(entry)), -1, G_NORMALIZE_ALL));
  if (!text) return FALSE;
  // Right after a slash the whole folder is offered.
  if (g_str_has_suffix(text.get(), "/")) return TRUE;
  const gchar* slash = strrchr(text.get(), '/');
  const gchar* key = slash != nullptr ? slash + 1 : text.get();

  gchar* name = nullptr;
  gtk_tree_model_get(gtk_entry_completion_get_model(completion), iter, DRAVIK_COLUMN_FILE_NAME, &name, -1);
  kal::GChars hold(name);
  if (name == nullptr) return FALSE;
  kal::GChars normalized(g_utf8_normalize(name, -1, G_NORMALIZE_ALL));
  return normalized && g_str_has_prefix(normalized.get(), key);
}

// Puts the chosen row in place of the last component and keeps the folder before it:
// "/home/ann/do" with "documents" becomes "/home/ann/documents/". Returning TRUE keeps GTK's
// default handler from replacing the whole text with the row.
static gboolean on_match_selected(GtkEntryCompletion*, GtkTreeModel* model, GtkTreeIter* iter,
                                  DravikPathEntry* path_entry) {
  gchar* name = nullptr;
  DravikFile* file = nullptr;
  gtk_tree_model_get(model, iter, DRAVIK_COLUMN_FILE_NAME, &name, DRAVIK_COLUMN_FILE, &file, -1);
  kal::GChars hold_name(name);
  auto hold_file = kal::adopt(file);
  if (name == nullptr) return TRUE;
  // The slash after a directory makes the next parse list its contents, so the user can go on
  // choosing downwards.
  kal::GChars inserted(file != nullptr && dravik_file_is_directory(file) ? g_strconcat(name, "/", nullptr)
                                                                          : g_strdup(name));

  GtkEditable* editable = GTK_EDITABLE(path_entry);
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(path_entry));
  const gchar* slash = strrchr(text, '/');
  gint start = slash != nullptr ? gint(g_utf8_strlen(text, slash + 1 - text)) : 0;
  // in_change is not set here, unlike in the inline completion, so these edits are parsed in the
  // normal way.
  gtk_editable_delete_text(editable, start, -1);
  gtk_editable_insert_text(editable, inserted.get(), -1, &start);
  gtk_editable_set_position(editable, -1);
  return TRUE;
}

// ---- Deletions ---------------------------------------------------------------

// The start of the component before POSITION: back over the slashes right
// before it, then over the other characters.
static gint slash_word_start(const gchar* text, gint position) {
  // With "/home/ann/" and position 10, p first steps back over the slash to 9, then over "ann" to
  // 6, which leaves "/home/". The slash test may look at single bytes, as no byte of a longer
  // UTF-8 character equals '/'.
  const gchar* p = g_utf8_offset_to_pointer(text, position);
  while (p > text && p[-1] == '/') --p;
  while (p > text) {
    const gchar* prev = g_utf8_prev_char(p);
    if (*prev == '/') break;
    p = prev;
  }
  return gint(g_utf8_pointer_to_offset(text, p));
}

// Without a selection both ends are the cursor, so callers can treat the two cases alike.
static void selection_or_cursor(GtkEditable* editable, gint* start, gint* end) {
  if (!gtk_editable_get_selection_bounds(editable, start, end)) *start = *end = gtk_editable_get_position(editable);
}

// Deletes from the start of the component before the selection to the selection's end. In
// "/home/ann/docs" with the cursor at 14 it removes 10 to 14.
static gboolean delete_slash_word(DravikPathEntry* path_entry) {
  GtkEditable* editable = GTK_EDITABLE(path_entry);
  gint start, end;
  selection_or_cursor(editable, &start, &end);
  gtk_editable_delete_text(editable, slash_word_start(gtk_entry_get_text(GTK_ENTRY(path_entry)), start), end);
  return TRUE;
}

static gboolean delete_atom(DravikPathEntry* path_entry) {
  GtkEditable* editable = GTK_EDITABLE(path_entry);
  gint start, end;
  // A selection goes alone, whatever the preference says. This is also how BackSpace takes away a
  // suggested completion.
  if (gtk_editable_get_selection_bounds(editable, &start, &end)) {
    gtk_editable_delete_text(editable, start, end);
    return TRUE;
  }
  gint position = gtk_editable_get_position(editable);
  if (position == 0) return TRUE;
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(path_entry));
  const gchar* before = g_utf8_offset_to_pointer(text, position - 1);
  // Only a slash before the cursor, with the preference on, takes its component along:
  // "/home/ann/" becomes "/home/". In other cases one character goes.
  if (*before != '/' || !dravik_preferences_get_boolean("rox-backspace"))
    gtk_editable_delete_text(editable, position - 1, position);
  else
    gtk_editable_delete_text(editable, slash_word_start(text, position), position);
  return TRUE;
}

static gboolean delete_line_to(DravikPathEntry* path_entry) {
  GtkEditable* editable = GTK_EDITABLE(path_entry);
  gint start, end;
  selection_or_cursor(editable, &start, &end);
  // A selection is included up to its end, and the text behind it stays.
  gtk_editable_delete_text(editable, 0, end);
  return TRUE;
}

// ---- Editable ------------------------------------------------------------------

static void path_entry_changed(GtkEditable* editable) {
  auto* path_entry = DRAVIK_PATH_ENTRY(editable);
  if (!path_entry->in_change) parse_text(path_entry);
}

// Inserts first and completes later, from an idle source, when the insertion and the cursor move
// that follows it are done. Deletions queue nothing, otherwise BackSpace would have its suggestion
// put right back.
static void path_entry_do_insert_text(GtkEditable* editable, const gchar* text, gint length, gint* position) {
  auto* path_entry = DRAVIK_PATH_ENTRY(editable);
  parent_editable_iface->do_insert_text(editable, text, length, position);
  // One source is enough for several insertions, since it reads the text only when it runs. Its
  // negative priority puts it ahead of sources of default priority.
  if (!path_entry->in_change && path_entry->completion_idle == 0)
    path_entry->completion_idle = g_idle_add_full(-100, completion_idle, path_entry, nullptr);
}

static void dravik_path_entry_editable_init(GtkEditableClass* iface) {
  // The new table starts as a copy of GtkEntry's, so the methods not replaced here keep working as
  // before.
  parent_editable_iface = static_cast<GtkEditableClass*>(g_type_interface_peek_parent(iface));
  iface->changed = path_entry_changed;
  iface->do_insert_text = path_entry_do_insert_text;
}

// ---- Keys and focus --------------------------------------------------------------

// Tab completes the common prefix without selecting it and moves to the end.
static void complete_for_tab(DravikPathEntry* path_entry) {
  GtkEditable* editable = GTK_EDITABLE(path_entry);
  gint length = gint(ruk_entry_get_text_length(GTK_ENTRY(path_entry)));
  // If a suggestion is already shown, moving the cursor to the end below is enough to accept it.
  // With the cursor inside the text nothing is completed, as the last component may not be the one
  // being edited.
  if (!path_entry->has_completion && gtk_editable_get_position(editable) == length)
    _dravik_path_entry_complete_inline(path_entry, FALSE);
  gtk_editable_set_position(editable, -1);
}

static gboolean on_key_press(GtkWidget* widget, GdkEventKey* event, gpointer) {
  // Control+Tab is passed on, which leaves a way to move the focus out by keyboard.
  if ((event->keyval == GDK_Tab || event->keyval == GDK_KP_Tab) && (event->state & GDK_CONTROL_MASK) == 0) {
    complete_for_tab(DRAVIK_PATH_ENTRY(widget));
    // The completion was written with in_change set and so was not parsed. This signal makes up
    // for it now that the flag is clear.
    g_signal_emit_by_name(widget, "changed");
    return TRUE;
  }
  return FALSE;
}

// A move of the cursor or the selection means that the suggestion was accepted, replaced or left.
// The text is then parsed as it stands, which was put off while it was only suggested.
static void on_position_notify(DravikPathEntry* path_entry) {
  if (!path_entry->has_completion) return;
  path_entry->has_completion = FALSE;
  parse_text(path_entry);
}

static gboolean path_entry_focus(GtkWidget* widget, GtkDirectionType direction) {
  GdkModifierType state = GdkModifierType(0);
  // There may be no current event, when the focus is moved by code; that counts as Control not
  // being held.
  gboolean control = gtk_get_current_event_state(&state) && (state & GDK_CONTROL_MASK) != 0;
  if (direction == GTK_DIR_TAB_FORWARD && ruk_widget_has_focus(widget) && !control) {
    complete_for_tab(DRAVIK_PATH_ENTRY(widget));
    return TRUE;
  }
  return GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->focus(widget, direction);
}

static void path_entry_activate(GtkEntry* entry) {
  auto* path_entry = DRAVIK_PATH_ENTRY(entry);
  // Pressing Enter accepts a shown suggestion. The move clears the selection and triggers the
  // parse, so "activate" handlers already find the completed file in "current-file".
  if (path_entry->has_completion) gtk_editable_set_position(GTK_EDITABLE(entry), -1);
  GTK_ENTRY_CLASS(dravik_path_entry_parent_class)->activate(entry);
}

// ---- Geometry ------------------------------------------------------------------------

static void get_borders(DravikPathEntry* path_entry, gint* xborder, gint* yborder) {
  GtkWidget* widget = GTK_WIDGET(path_entry);
  gboolean interior_focus = TRUE;
  gint focus_width = 0;
  gtk_widget_style_get(widget, "interior-focus", &interior_focus, "focus-line-width", &focus_width, nullptr);
  GtkStyle* style = ruk_widget_get_style(widget);
  *xborder = gtk_entry_get_has_frame(GTK_ENTRY(path_entry)) ? style->xthickness : 0;
  *yborder = gtk_entry_get_has_frame(GTK_ENTRY(path_entry)) ? style->ythickness : 0;
  if (!interior_focus) {
    *xborder += focus_width;
    *yborder += focus_width;
  }
}

// Widens GtkEntry's request by the icon cell, which is the icon plus 4 pixels. With an icon of 16,
// borders of 2 and a parent height of 21, the text needs 17, the cell 20, and the height becomes
// 24.
static void path_entry_size_request(GtkWidget* widget, GtkRequisition* requisition) {
  auto* path_entry = DRAVIK_PATH_ENTRY(widget);
  GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->size_request(widget, requisition);
  gint xborder, yborder;
  get_borders(path_entry, &xborder, &yborder);
  gint icon_size = icon_size_of(path_entry);
  gint text_height = requisition->height - 2 * yborder;
  requisition->width += icon_size + xborder + 4;
  requisition->height = 2 * yborder + std::max(icon_size + 4, text_height);
}

static void place_areas(DravikPathEntry* path_entry, const GtkAllocation* allocation) {
  GtkWidget* widget = GTK_WIDGET(path_entry);
  GtkRequisition requisition;
  gtk_widget_get_child_requisition(widget, &requisition);
  gint xborder, yborder;
  get_borders(path_entry, &xborder, &yborder);
  gint icon_size = icon_size_of(path_entry);
  gint text_height = requisition.height - 2 * yborder;
  // At width 200 with an icon of 16 and a border of 2 this gives 176. Left to right, the icon cell
  // then starts at 2 and the text at 22. The lower limit of 1 is there because a GDK window cannot
  // have an empty size.
  gint text_width = std::max(allocation->width - icon_size - 2 * xborder - 4, 1);
  gint icon_width = icon_size + 4;
  gint icon_height = std::max(icon_width, text_height);
  gint text_x, icon_x;
  if (gtk_widget_get_direction(widget) == GTK_TEXT_DIR_RTL) {
    text_x = xborder;
    icon_x = allocation->width - icon_width - xborder - 4;
  } else {
    icon_x = xborder;
    text_x = allocation->width - text_width - xborder;
  }
  if (GdkWindow* text_area = ruk_entry_get_text_area(GTK_ENTRY(path_entry)))
    gdk_window_move_resize(text_area, text_x, yborder, text_width, std::max(text_height, 1));
  if (path_entry->icon_area != nullptr)
    gdk_window_move_resize(path_entry->icon_area, icon_x, yborder, icon_width, icon_height);
}

static void path_entry_size_allocate(GtkWidget* widget, GtkAllocation* allocation) {
  // The parent places the text area over the full width, so the division into icon and text must
  // come after it.
  GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->size_allocate(widget, allocation);
  if (ruk_widget_is_realized(widget)) place_areas(DRAVIK_PATH_ENTRY(widget), allocation);
}

static void path_entry_realize(GtkWidget* widget) {
  auto* path_entry = DRAVIK_PATH_ENTRY(widget);
  // The parent creates the widget's window, in which the icon window is made a child.
  GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->realize(widget);

  GdkWindowAttr attributes = {};
  attributes.x = 0;
  attributes.y = 0;
  attributes.width = icon_size_of(path_entry) + 4;
  attributes.height = attributes.width;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.visual = gtk_widget_get_visual(widget);
  attributes.colormap = gtk_widget_get_colormap(widget);
  attributes.event_mask = gtk_widget_get_events(widget) | GDK_EXPOSURE_MASK | GDK_POINTER_MOTION_MASK |
                          GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_ENTER_NOTIFY_MASK |
                          GDK_LEAVE_NOTIFY_MASK;
  path_entry->icon_area = gdk_window_new(ruk_widget_get_window(widget), &attributes,
                                         GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL | GDK_WA_COLORMAP);
  // Ties the window to the widget, so that GTK delivers its events here; the handlers tell it
  // apart by event->window.
  gdk_window_set_user_data(path_entry->icon_area, widget);
  GtkStyle* style = ruk_widget_get_style(widget);
  gdk_window_set_background(path_entry->icon_area, &style->base[ruk_widget_get_state(widget)]);
  gdk_window_show(path_entry->icon_area);
  // The window was created at 0, 0 as a start; the allocation this asks for moves it to its place.
  gtk_widget_queue_resize(widget);
}

static void path_entry_unrealize(GtkWidget* widget) {
  auto* path_entry = DRAVIK_PATH_ENTRY(widget);
  if (path_entry->icon_area != nullptr) {
    gdk_window_set_user_data(path_entry->icon_area, nullptr);
    gdk_window_destroy(path_entry->icon_area);
    // The parse and the placing test this pointer and can run while the entry is not realized. The
    // window goes before the parent unrealizes, as that destroys the window it lies in.
    path_entry->icon_area = nullptr;
  }
  GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->unrealize(widget);
}

// Returns a reference for the caller to release, or null when the text names neither a file nor a
// folder.
static GdkPixbuf* icon_of(DravikPathEntry* path_entry, gint size) {
  DravikFile* file = path_entry->current_file != nullptr ? path_entry->current_file : path_entry->current_folder;
  GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(path_entry));
  if (file != nullptr) return _dravik_seam_file_icon(screen, file, DRAVIK_FILE_ICON_STATE_DEFAULT, size);
  return nullptr;
}

static gboolean path_entry_expose(GtkWidget* widget, GdkEventExpose* event) {
  auto* path_entry = DRAVIK_PATH_ENTRY(widget);
  if (event->window != path_entry->icon_area)
    return GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->expose_event(widget, event);

  gint width, height;
  ruk_drawable_get_size(path_entry->icon_area, &width, &height);
  gtk_paint_flat_box(ruk_widget_get_style(widget), path_entry->icon_area, ruk_widget_get_state(widget),
                     GTK_SHADOW_NONE, &event->area, widget, "entry_bg", 0, 0, width, height);
  auto icon = kal::adopt(icon_of(path_entry, icon_size_of(path_entry)));
  // Text that names nothing gets the error icon, which tells the user so while typing. This can
  // fail too, and then only the background is painted.
  if (!icon)
    icon = kal::adopt(gtk_widget_render_icon(widget, GTK_STOCK_DIALOG_ERROR, GTK_ICON_SIZE_SMALL_TOOLBAR,
                                             "path_entry"));
  if (icon) {
    gint icon_width = gdk_pixbuf_get_width(icon.get());
    gint icon_height = gdk_pixbuf_get_height(icon.get());
    gdk_draw_pixbuf(path_entry->icon_area, ruk_widget_get_style(widget)->black_gc, icon.get(), 0, 0,
                    (width - icon_width) / 2, (height - icon_height) / 2, icon_width, icon_height,
                    GDK_RGB_DITHER_NORMAL, 0, 0);
  }
  return TRUE;
}

// ---- Mouse ---------------------------------------------------------------------------

// Control+click: the text up to the end of the component clicked (or, on
// the icon, the root), then activation.
static void cut_at_component(DravikPathEntry* path_entry, gboolean on_icon) {
  const gchar* text = gtk_entry_get_text(GTK_ENTRY(path_entry));
  // The click has already moved the cursor, because the parent handles the press before this is
  // called.
  gint position = on_icon ? 0 : gtk_editable_get_position(GTK_EDITABLE(path_entry));
  // In "/usr/share/doc" a click within "share", at position 6, finds the slash at 10, and the text
  // becomes "/usr/share/".
  const gchar* slash = strchr(g_utf8_offset_to_pointer(text, position), '/');
  if (slash == nullptr) return;
  // The leading slash is the root itself, so the cut must come after it and not before.
  if (slash == text) ++slash;
  if (*slash == '\0') return;
  gboolean only_slashes = TRUE;
  for (const gchar* p = slash + 1; *p != '\0'; ++p) only_slashes = only_slashes && *p == '/';
  // The component clicked is already the last one, so there is nothing to cut and no activation.
  if (only_slashes) return;
  // Built as a separate string, since setting the text ends the life of the one it is cut from.
  kal::GChars cut(g_strdup_printf("%.*s/", int(slash - text), text));
  gtk_entry_set_text(GTK_ENTRY(path_entry), cut.get());
  gtk_editable_set_position(GTK_EDITABLE(path_entry), -1);
  gtk_widget_activate(GTK_WIDGET(path_entry));
}

static gboolean path_entry_button_press(GtkWidget* widget, GdkEventButton* event) {
  auto* path_entry = DRAVIK_PATH_ENTRY(widget);
  gboolean on_icon = event->window == path_entry->icon_area;
  gboolean control = (event->state & GDK_CONTROL_MASK) != 0;
  // Only notes a possible drag. It begins when the pointer moves far enough, and a release before
  // that cancels it.
  if (on_icon && event->type == GDK_BUTTON_PRESS && !control && (event->button == 1 || event->button == 3)) {
    path_entry->drag_button = gint(event->button);
    path_entry->drag_x = gint(event->x);
    path_entry->drag_y = gint(event->y);
    return TRUE;
  }
  gboolean handled = GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->button_press_event(widget, event);
  if (event->type == GDK_BUTTON_PRESS && event->button == 1 && control) {
    cut_at_component(path_entry, on_icon);
    return TRUE;
  }
  return handled;
}

static gboolean path_entry_button_release(GtkWidget* widget, GdkEventButton* event) {
  auto* path_entry = DRAVIK_PATH_ENTRY(widget);
  if (event->window == path_entry->icon_area) {
    gboolean handled = FALSE;
    // The menu comes on release and not on press, so that button 3 can also start a drag.
    if (event->button == 3 && (event->state & GDK_CONTROL_MASK) == 0) {
      g_signal_emit(path_entry, path_entry_signals[POPUP_FOLDER_MENU], 0);
      handled = TRUE;
    }
    // Releasing some other button leaves the pending drag alone.
    if (gint(event->button) == path_entry->drag_button) {
      path_entry->drag_button = 0;
      handled = TRUE;
    }
    if (handled) return TRUE;
  }
  return GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->button_release_event(widget, event);
}

static gboolean path_entry_motion_notify(GtkWidget* widget, GdkEventMotion* event) {
  auto* path_entry = DRAVIK_PATH_ENTRY(widget);
  // Without a file there would be nothing to hand over, so no drag starts even if the folder's
  // icon is shown.
  if (event->window == path_entry->icon_area && path_entry->drag_button != 0 && path_entry->current_file != nullptr &&
      gtk_drag_check_threshold(widget, path_entry->drag_x, path_entry->drag_y, gint(event->x), gint(event->y))) {
    GtkTargetList* targets = gtk_target_list_new(nullptr, 0);
    gtk_target_list_add(targets, gdk_atom_intern_static_string(URI_LIST_TARGET), 0, 0);
    GdkDragContext* context =
        gtk_drag_begin(widget, targets, GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK |
                                                      GDK_ACTION_ASK),
                       path_entry->drag_button, reinterpret_cast<GdkEvent*>(event));
    // The drag keeps its own reference to the target list.
    gtk_target_list_unref(targets);
    auto icon = kal::adopt(_dravik_seam_file_icon(gtk_widget_get_screen(widget), path_entry->current_file,
                                                  DRAVIK_FILE_ICON_STATE_DEFAULT,
                                                  std::max(icon_size_of(path_entry), 24)));
    // The negative hot spot puts the icon 2 pixels below and to the right of the pointer.
    if (icon) gtk_drag_set_icon_pixbuf(context, icon.get(), -2, -2);
    // Further motion must not begin a second drag for the same press.
    path_entry->drag_button = 0;
    return TRUE;
  }
  return GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->motion_notify_event(widget, event);
}

static void path_entry_drag_data_get(GtkWidget* widget, GdkDragContext* context, GtkSelectionData* data, guint info,
                                     guint time) {
  auto* path_entry = DRAVIK_PATH_ENTRY(widget);
  // Other targets belong to GtkEntry, which lets selected text be dragged.
  if (ruk_selection_data_get_target(data) != gdk_atom_intern_static_string(URI_LIST_TARGET)) {
    GTK_WIDGET_CLASS(dravik_path_entry_parent_class)->drag_data_get(widget, context, data, info, time);
    return;
  }
  if (path_entry->current_file == nullptr) return;
  // A list of one element on the stack, so there is nothing to free. The file is the one named
  // when the data is asked for, not when the drag began.
  GList list = {path_entry->current_file->info->path, nullptr, nullptr};
  kal::GChars uris(dravik_vfs_path_list_to_string(&list));
  gtk_selection_data_set(data, ruk_selection_data_get_target(data), 8, reinterpret_cast<const guchar*>(uris.get()),
                         gint(strlen(uris.get())));
}

// ---- Object ----------------------------------------------------------------------------

static void dravik_path_entry_init(DravikPathEntry* path_entry) {
  path_entry->model = _dravik_seam_completion_model_new();

  GtkEntryCompletion* completion = gtk_entry_completion_new();
  gtk_entry_completion_set_model(completion, path_entry->model);
  _dravik_seam_pack_file_icon_cell(GTK_CELL_LAYOUT(completion), 16);
  GtkCellRenderer* text_cell = gtk_cell_renderer_text_new();
  gtk_cell_layout_pack_start(GTK_CELL_LAYOUT(completion), text_cell, TRUE);
  gtk_cell_layout_add_attribute(GTK_CELL_LAYOUT(completion), text_cell, "text", DRAVIK_COLUMN_NAME);
  // GTK's own matching compares the start of the whole text with a text column, which would not
  // fit a path whose last component alone is to match.
  gtk_entry_completion_set_match_func(completion, completion_match, nullptr, nullptr);
  g_signal_connect(completion, "match-selected", G_CALLBACK(on_match_selected), path_entry);
  gtk_entry_set_completion(GTK_ENTRY(path_entry), completion);
  // The entry has taken its own reference to the completion.
  g_object_unref(completion);

  g_signal_connect(path_entry, "key-press-event", G_CALLBACK(on_key_press), nullptr);
  g_signal_connect(path_entry, "notify::cursor-position", G_CALLBACK(on_position_notify), nullptr);
  // Both properties are needed: a suggestion leaves the cursor at the end, so accepting it moves
  // only the selection bound.
  g_signal_connect(path_entry, "notify::selection-bound", G_CALLBACK(on_position_notify), nullptr);
}

static void dravik_path_entry_finalize(GObject* object) {
  auto* path_entry = DRAVIK_PATH_ENTRY(object);
  if (path_entry->completion_idle != 0) g_source_remove(path_entry->completion_idle);
  if (path_entry->current_folder != nullptr) g_object_unref(path_entry->current_folder);
  if (path_entry->current_file != nullptr) {
    g_signal_handlers_disconnect_by_func(path_entry->current_file, gpointer(on_current_file_changed), path_entry);
    g_object_unref(path_entry->current_file);
  }
  // The folder is let go before the reference, as the model may live on with another holder.
  _dravik_seam_completion_model_set_folder(path_entry->model, nullptr);
  g_object_unref(path_entry->model);
  G_OBJECT_CLASS(dravik_path_entry_parent_class)->finalize(object);
}

static void dravik_path_entry_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CURRENT_FILE: g_value_set_object(value, DRAVIK_PATH_ENTRY(object)->current_file); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_path_entry_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CURRENT_FILE:
      // A null value is allowed and empties the text.
      dravik_path_entry_set_current_file(DRAVIK_PATH_ENTRY(object), DRAVIK_FILE(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// G_SIGNAL_ACTION lets key bindings emit the signal. With RUN_LAST, connected handlers come before
// the class's own, and the accumulator stops at the first TRUE, so a handler can replace the
// default deletion.
static guint new_action_signal(DravikPathEntryClass* klass, const gchar* name, glong offset) {
  return g_signal_new(name, G_TYPE_FROM_CLASS(klass), GSignalFlags(G_SIGNAL_RUN_LAST | G_SIGNAL_ACTION), offset,
                      g_signal_accumulator_true_handled, nullptr, nullptr, G_TYPE_BOOLEAN, 0);
}

static void dravik_path_entry_class_init(DravikPathEntryClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_path_entry_finalize;
  gobject_class->get_property = dravik_path_entry_get_property;
  gobject_class->set_property = dravik_path_entry_set_property;

  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = path_entry_realize;
  widget_class->unrealize = path_entry_unrealize;
  widget_class->size_request = path_entry_size_request;
  widget_class->size_allocate = path_entry_size_allocate;
  widget_class->focus = path_entry_focus;
  widget_class->expose_event = path_entry_expose;
  widget_class->button_press_event = path_entry_button_press;
  widget_class->button_release_event = path_entry_button_release;
  widget_class->motion_notify_event = path_entry_motion_notify;
  widget_class->drag_data_get = path_entry_drag_data_get;

  GTK_ENTRY_CLASS(klass)->activate = path_entry_activate;

  klass->delete_slash_word = delete_slash_word;
  klass->delete_atom = delete_atom;
  klass->delete_line_to = delete_line_to;

  g_object_class_install_property(
      gobject_class, PROP_CURRENT_FILE,
      g_param_spec_object("current-file", "current-file", "current-file", DRAVIK_TYPE_FILE,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  gtk_widget_class_install_style_property(
      widget_class, g_param_spec_int("icon-size", _("Icon size"), _("The icon size for the path entry"), 1,
                                     G_MAXINT, 16, GParamFlags(G_PARAM_READABLE | G_PARAM_STATIC_STRINGS)));

  path_entry_signals[DELETE_SLASH_WORD] =
      new_action_signal(klass, "delete-slash-word", G_STRUCT_OFFSET(DravikPathEntryClass, delete_slash_word));
  path_entry_signals[DELETE_ATOM] =
      new_action_signal(klass, "delete-atom", G_STRUCT_OFFSET(DravikPathEntryClass, delete_atom));
  path_entry_signals[DELETE_LINE_TO] =
      new_action_signal(klass, "delete-line-to", G_STRUCT_OFFSET(DravikPathEntryClass, delete_line_to));
  // Has no default handler: the entry only reports the request, and showing a menu is up to
  // whoever connects.
  path_entry_signals[POPUP_FOLDER_MENU] = g_signal_new("popup-folder-menu", G_TYPE_FROM_CLASS(klass),
                                                       G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                                                       g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);

  GtkBindingSet* binding_set = gtk_binding_set_by_class(klass);
  // Bindings of this class are looked up before those of GtkEntry, so these keys get the deletions
  // above and not the inherited ones.
  gtk_binding_entry_add_signal(binding_set, GDK_w, GDK_CONTROL_MASK, "delete-slash-word", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_BackSpace, GdkModifierType(0), "delete-atom", 0);
  gtk_binding_entry_add_signal(binding_set, GDK_u, GDK_CONTROL_MASK, "delete-line-to", 0);
}

GtkWidget* dravik_path_entry_new(void) { return GTK_WIDGET(g_object_new(DRAVIK_TYPE_PATH_ENTRY, nullptr)); }

// The reference stays with the entry. A caller that keeps the file past the next change of the
// text must take its own.
DravikFile* dravik_path_entry_get_current_file(DravikPathEntry* path_entry) {
  kal_return_val_if_fail(DRAVIK_IS_PATH_ENTRY(path_entry), NULL);
  return path_entry->current_file;
}

// Writes the text for the file and stores nothing itself: the "changed" that follows parses the
// text and sets file and folder. So "current-file" ends up as what the text resolves to. Null, or
// a file without a path, empties the entry.
void dravik_path_entry_set_current_file(DravikPathEntry* path_entry, DravikFile* current_file) {
  kal_return_if_fail(DRAVIK_IS_PATH_ENTRY(path_entry));
  kal_return_if_fail(current_file == NULL || DRAVIK_IS_FILE(current_file));
  kal::GChars text;
  DravikVfsPath* path = current_file != nullptr ? current_file->info->path : nullptr;
  if (path == nullptr) {
    text.reset(g_strdup(""));
  } else if (dravik_vfs_path_get_scheme(path) == DRAVIK_VFS_PATH_SCHEME_TRASH) {
    text.reset(dravik_vfs_path_dup_uri(path));
  } else {
    text.reset(dravik_vfs_path_dup_string(path));
    // GtkEntry accepts only UTF-8, and a file name may be any bytes. The URI is used instead, and
    // the parse recognizes it by its scheme.
    if (!g_utf8_validate(text.get(), -1, nullptr)) {
      text.reset(dravik_vfs_path_dup_uri(path));
    } else if (!g_str_has_suffix(text.get(), "/")) {
      // The type is read afresh for the path, so a directory gets its final slash whatever the
      // file's stored information says. The slash also keeps the queued completion from adding
      // anything.
      auto info = kal::adopt(dravik_vfs_info_new_for_path(path, nullptr));
      if (info && info->type == DRAVIK_VFS_FILE_TYPE_DIRECTORY) text.reset(g_strconcat(text.get(), "/", nullptr));
    }
  }
  gtk_entry_set_text(GTK_ENTRY(path_entry), text.get());
  gtk_editable_set_position(GTK_EDITABLE(path_entry), -1);
  // Setting the same text again raises no "changed", but the file's icon may be different by now.
  gtk_widget_queue_draw(GTK_WIDGET(path_entry));
}

// The reference stays with the entry, and the result is null when the text gives no folder.
DravikFile* _dravik_path_entry_get_current_folder(DravikPathEntry* path_entry) {
  return path_entry->current_folder;
}

GtkTreeModel* _dravik_path_entry_get_completion_model(DravikPathEntry* path_entry) { return path_entry->model; }
