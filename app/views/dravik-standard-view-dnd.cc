// Drag and drop of the folder views: every view drags its selection out as
// a URI list and takes drops of URI lists, of documents saved by dragging
// (the X direct-save protocol) and of web links, which become link files.
#include <fcntl.h>
#include <glib/gi18n-lib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-dnd.h"
#include "app/core/dravik-folder.h"
#include "app/core/dravik-icon-factory.h"
#include "app/views/dravik-list-model.h"
#include "app/views/dravik-standard-view-private.h"
#include "config/kal-holders.h"
#include "config/velk-rc.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// Takes drops into a folder view and drags its selection out. While a drag hovers, motion handlers
// find the target under the pointer, fetch the URI list once and report a status to the source.
// GTK sends a leave before the drop, which clears that state, so the drop requests its data again
// and sets drop_occurred; drag_data_received reads that flag to tell a request for hovering from
// one for the drop. Each drop request that gets an answer ends in gtk_drag_finish and
// drop_cleanup, except a web link, which needs one more request. Outgoing drags run from button
// press through the motion threshold to drag_begin, which copies the selection into drag_paths.
enum { TARGET_URI_LIST, TARGET_XDND_DIRECT_SAVE0, TARGET_NETSCAPE_URL };

// The order is a preference: gtk_drag_dest_find_target walks this list and returns the first entry
// the source also offers. A source offering both a URI list and a web link is therefore asked for
// the URI list first, which is why is_link_drop exists.
const GtkTargetEntry drop_targets[] = {
    {const_cast<gchar*>("text/uri-list"), 0, TARGET_URI_LIST},
    {const_cast<gchar*>("XdndDirectSave0"), 0, TARGET_XDND_DIRECT_SAVE0},
    {const_cast<gchar*>("_NETSCAPE_URL"), 0, TARGET_NETSCAPE_URL},
};
const GtkTargetEntry drag_targets[] = {{const_cast<gchar*>("text/uri-list"), 0, TARGET_URI_LIST}};

constexpr GdkDragAction kActions =
    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_ASK);
// Width in pixels of the band along each side of the child in which a hovering drag scrolls.
constexpr gint kAutoscrollEdge = 40;
// Limit in bytes for reading the proposed name. It lies well above the 255 bytes accepted, so an
// overlong name is still read and can be reported as invalid.
constexpr gsize kXdsNameMax = 1024;

GtkWidget* child_of(DravikStandardView* view) { return gtk_bin_get_child(GTK_BIN(view)); }

DravikFile* current_directory(DravikStandardView* view) {
  // Before the view has a model there is no folder, and callers get null. The file is borrowed: a
  // caller that keeps it takes its own reference.
  DravikFolder* folder = view->model ? dravik_list_model_get_folder(view->model) : nullptr;
  return folder ? dravik_folder_get_corresponding_file(folder) : nullptr;
}

// Where a drop would go. A path comes with a file; a file without a path means the view's folder,
// and both empty means there is no target. The struct owns both, and copying is disabled because
// two copies would free the same path.
struct DropTarget {
  kal::Ref<DravikFile> file;
  GtkTreePath* path = nullptr;  // the item, or none for the current folder
  DropTarget() = default;
  DropTarget(const DropTarget&) = delete;
  DropTarget& operator=(const DropTarget&) = delete;
  ~DropTarget() {
    if (path) gtk_tree_path_free(path);
  }
};

// The item under the point when a drop can go into it (a folder or a
// program), else the view's folder.
void find_drop_target(DravikStandardView* view, gint x, gint y, DropTarget* target) {
  // The path belongs to this function until it is handed to the target; the early return below
  // skips the free for that reason.
  GtkTreePath* path = DRAVIK_STANDARD_VIEW_GET_CLASS(view)->get_path_at_pos(view, x, y);
  if (path) {
    GtkTreeIter iter;
    if (gtk_tree_model_get_iter(GTK_TREE_MODEL(view->model), &iter, path)) {
      auto file = kal::adopt(dravik_list_model_get_file(view->model, &iter));
      if (dravik_file_is_directory(file.get()) || dravik_file_is_executable(file.get())) {
        target->file = std::move(file);
        target->path = path;
        return;
      }
    }
    gtk_tree_path_free(path);
  }
  // Reached for free space and for items that take no drop, such as a plain document: the drop
  // then goes to the folder that shows them. With no folder the target stays empty.
  if (DravikFile* directory = current_directory(view)) target->file = kal::ref(directory);
}

void set_drop_highlight(DravikStandardView* view, gboolean on) {
  DravikStandardViewPrivate* priv = view->priv;
  // A gboolean is an int, so any nonzero value is reduced to 1 before the comparison; otherwise a
  // 2 would look like a change from a stored 1 and redraw for nothing.
  on = !!on;
  if (priv->drop_highlight == on) return;
  priv->drop_highlight = on;
  gtk_widget_queue_draw(GTK_WIDGET(view));
}

void show_drop_target(DravikStandardView* view, DravikFile* file, GtkTreePath* path) {
  g_object_set(view->icon_renderer, "drop-file", file, nullptr);
  // The frame around the whole view stands for its folder, the highlighted path for a single item.
  // At most one of them shows, and a null file clears both.
  set_drop_highlight(view, file && !path);
  DRAVIK_STANDARD_VIEW_GET_CLASS(view)->highlight_path(view, path);
}

gboolean is_trash(DravikFile* file) {
  return dravik_vfs_path_get_scheme(file->info->path) == DRAVIK_VFS_PATH_SCHEME_TRASH;
}

// A folder that a saved document or a link file can go into.
gboolean takes_new_files(DravikFile* file) {
  // Accepts null, so a target that was not found can be passed straight in.
  return file && dravik_file_is_directory(file) && !is_trash(file) &&
         (file->info->flags & DRAVIK_VFS_FILE_FLAGS_WRITABLE) != 0;
}

// The received paths against the target under the point: which actions it
// accepts, its suggestion shown and reported as the drag's status.
GdkDragAction evaluate(DravikStandardView* view, GdkDragContext* context, gint x, gint y, guint time,
                       DropTarget* target) {
  DravikStandardViewPrivate* priv = view->priv;
  find_drop_target(view, x, y, target);
  GdkDragAction suggested = GdkDragAction(0);
  // The return value holds the actions the target could take, for the ask menu later; SUGGESTED is
  // the single one reported to the source while hovering.
  GdkDragAction accepted = target->file
                               ? dravik_file_accepts_drop(target->file.get(), priv->drop_paths, context, &suggested)
                               : GdkDragAction(0);
  // Without a suggestion the item must not light up, so its path goes. The file stays in the
  // target, and callers therefore judge by the returned actions, not by whether a file is set.
  if (suggested == 0 && target->path) {
    gtk_tree_path_free(target->path);
    target->path = nullptr;
  }
  g_object_set(view->icon_renderer, "drop-file", suggested ? target->file.get() : nullptr, nullptr);
  set_drop_highlight(view, suggested != 0 && !target->path);
  DRAVIK_STANDARD_VIEW_GET_CLASS(view)->highlight_path(view, target->path);
  gdk_drag_status(context, suggested, time);
  return accepted;
}

gboolean offers_target(GdkDragContext* context, const gchar* name) {
  GdkAtom atom = gdk_atom_intern_static_string(name);
  for (GList* lp = gdk_drag_context_list_targets(context); lp; lp = lp->next)
    if (GDK_POINTER_TO_ATOM(lp->data) == atom) return TRUE;
  return FALSE;
}

// Browsers offer a link as a URI list of web addresses beside
// "_NETSCAPE_URL": without a path of ours in the list it is a link drop.
gboolean is_link_drop(DravikStandardView* view, GdkDragContext* context) {
  // False until the URI list has been received, because before that an empty drop_paths only means
  // that nothing has been asked yet.
  return view->priv->drop_data_ready && !view->priv->drop_paths && offers_target(context, "_NETSCAPE_URL");
}

gboolean autoscroll_timer(gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  // GLib runs timeouts outside the GDK lock, so the callback takes it before touching widgets and
  // releases it on its single way out.
  gdk_threads_enter();
  GtkWidget* child = child_of(view);
  if (child && ruk_widget_is_realized(child)) {
    GdkWindow* window = ruk_widget_get_window(child);
    gint x = 0, y = 0, w = 0, h = 0;
    gdk_window_get_pointer(window, &x, &y, nullptr);
    gdk_drawable_get_size(GDK_DRAWABLE(window), &w, &h);
    // The speed grows with the depth into the edge band. In a child 400 high, a pointer at y 10
    // gives 10 - 40 = -30 and moves the value by -60 per tick; at y 390 it gives 390 - 360 = 30
    // and moves it by +60. Between 40 and 360 the offset is 0 and nothing moves. Beyond the
    // window's edge the offset keeps growing.
    auto scroll = [](GtkAdjustment* adjustment, gint position, gint size) {
      gint offset = position <= kAutoscrollEdge ? position - kAutoscrollEdge
                                                : MAX(0, position - (size - kAutoscrollEdge));
      if (offset == 0 || !adjustment) return;
      gdouble value = ruk_adjustment_get_value(adjustment) + 2 * offset;
      // Content shorter than the page leaves nothing to scroll: the top
      // stays the lower bound (a negative offset would draw the items
      // away from where the pointer drops onto them).
      gdouble lower = ruk_adjustment_get_lower(adjustment);
      // The highest useful value is the one that shows the last page, so the page size is taken
      // off the upper end.
      gdouble upper = MAX(lower, ruk_adjustment_get_upper(adjustment) - ruk_adjustment_get_page_size(adjustment));
      ruk_adjustment_set_value(adjustment, CLAMP(value, lower, upper));
    };
    scroll(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(view)), y, h);
    scroll(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(view)), x, w);
  }
  gdk_threads_leave();
  // TRUE keeps the timer running; it ends through stop_autoscroll.
  return TRUE;
}

void stop_autoscroll(DravikStandardView* view) {
  if (view->priv->autoscroll_id) g_source_remove(view->priv->autoscroll_id);
  // The zero marks the timer as stopped: a second call then removes nothing, and the next motion
  // may start a new one.
  view->priv->autoscroll_id = 0;
}

// Returns the view to the state before any drag came in. It leaves drop_occurred alone, since that
// flag belongs to the request in flight and is cleared when its data arrives.
void drop_cleanup(DravikStandardView* view) {
  DravikStandardViewPrivate* priv = view->priv;
  g_object_set(view->icon_renderer, "drop-file", nullptr, nullptr);
  stop_autoscroll(view);
  set_drop_highlight(view, FALSE);
  dravik_vfs_path_list_free(priv->drop_paths);
  priv->drop_paths = nullptr;
  // Both flags go together with the paths: the next drag, or this one coming back, has to ask for
  // its own list.
  priv->drop_data_ready = FALSE;
  priv->drop_data_requested = FALSE;
  DRAVIK_STANDARD_VIEW_GET_CLASS(view)->highlight_path(view, nullptr);
}

// What a drag over the point may do, reported to the source.
gboolean answer_motion(DravikStandardView* view, GtkWidget* child, GdkDragContext* context, gint x, gint y,
                       guint time) {
  DravikStandardViewPrivate* priv = view->priv;
  // With a null list GTK matches against the targets registered on the child in
  // _dravik_standard_view_dnd_init.
  GdkAtom target = gtk_drag_dest_find_target(child, context, nullptr);
  if (target == GDK_NONE) {
    gdk_drag_status(context, GdkDragAction(0), time);
    return FALSE;
  }
  gboolean direct = target == gdk_atom_intern_static_string("XdndDirectSave0") ||
                    target == gdk_atom_intern_static_string("_NETSCAPE_URL") || is_link_drop(view, context);
  // These drops create a new file, so the target folder alone decides and there are no paths to
  // evaluate. A program under the pointer is refused here, although it can take a drop of files.
  if (direct) {
    DropTarget drop;
    find_drop_target(view, x, y, &drop);
    GdkDragAction action = takes_new_files(drop.file.get()) ? ruk_drag_context_get_suggested_action(context)
                                                             : GdkDragAction(0);
    // A refused point clears the highlight left by the previous motion.
    show_drop_target(view, action ? drop.file.get() : nullptr, action ? drop.path : nullptr);
    gdk_drag_status(context, action, time);
  } else if (priv->drop_data_ready) {
    DropTarget drop;
    evaluate(view, context, x, y, time, &drop);
  } else {
    // The list comes once per drag: asking at every motion would make the
    // source build it again and again.
    if (!priv->drop_data_requested) {
      // Set before the request, so that motions arriving while the source is still answering do
      // not ask again. The reply comes to drag_data_received, which calls this function once more
      // with the list ready.
      priv->drop_data_requested = TRUE;
      gtk_drag_get_data(child, context, target, time);
    }
    // Refused for the moment only: the real answer follows as soon as the list is in.
    gdk_drag_status(context, GdkDragAction(0), time);
  }
  // TRUE even when the status is a refusal, because the child remains the drag's destination and
  // must keep getting its motions and its leave.
  return TRUE;
}

gboolean drag_motion(GtkWidget* child, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  if (!answer_motion(view, child, context, x, y, time)) return FALSE;
  // One timer serves the whole hover. It runs every 50 milliseconds, so scrolling goes on while
  // the pointer rests in the edge band and sends no motions.
  if (!view->priv->autoscroll_id)
    view->priv->autoscroll_id = g_timeout_add_full(G_PRIORITY_LOW, 50, autoscroll_timer, view, nullptr);
  return TRUE;
}

void drag_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) { drop_cleanup(DRAVIK_STANDARD_VIEW(data)); }

// The name a direct-save source proposes, read from its window whatever
// its type; NULL when it cannot be read. *VALID tells whether it is 8-bit
// text naming one new file of a folder (not the folder itself, nor its
// parent, nor anything cut short at a NUL).
gchar* read_xds_name(GdkDragContext* context, gboolean* valid) {
  *valid = FALSE;
  GdkAtom type = GDK_NONE;
  gint format = 0;
  gint length = 0;
  guchar* bytes = nullptr;
  // GDK_NONE as the type accepts a property of any type, and FALSE leaves the property in place,
  // as it is overwritten later with the destination.
  if (!gdk_property_get(ruk_drag_context_get_source_window(context), gdk_atom_intern_static_string("XdndDirectSave0"),
                        GDK_NONE, 0, kXdsNameMax, FALSE, &type, &format, &length,
                        &bytes))
    return nullptr;
  kal::GChars raw(reinterpret_cast<gchar*>(bytes));
  if (length <= 0 || !raw) return nullptr;
  // Copying stops at the first NUL, so the name may come out shorter than LENGTH. The validity
  // test compares the two: "a", NUL, "b" has length 3 but a string length of 1, and is refused.
  gchar* name = g_strndup(raw.get(), gsize(length));
  *valid = type == gdk_atom_intern_static_string("text/plain") && format == 8 &&
           std::strlen(name) == gsize(length) && length <= 255 && std::strchr(name, '/') == nullptr &&
           std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
  return name;
}

// Replaces the source window's property. In the direct-save exchange it first holds the proposed
// name; the drop writes the full URI over it, and an empty text withdraws that destination.
void set_xds_property(GdkDragContext* context, const gchar* text) {
  gdk_property_change(ruk_drag_context_get_source_window(context), gdk_atom_intern_static_string("XdndDirectSave0"),
                      gdk_atom_intern_static_string("text/plain"), 8, GDK_PROP_MODE_REPLACE,
                      reinterpret_cast<const guchar*>(text), gint(std::strlen(text)));
}

// Whether the user lets a document being saved replace FILE_NAME's file.
gboolean ask_replace(DravikStandardView* view, const gchar* name) {
  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // File names need not be UTF-8, which GTK requires for its labels, so a converted copy is shown.
  kal::GChars display(g_filename_display_name(name));
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr,
                                             GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             _("A file named \"%s\" already exists in this folder."), display.get());
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog),
                                           _("Do you want to replace it with the document being saved?"));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL, _("_Replace"), GTK_RESPONSE_YES,
                         nullptr);
  // Cancel is the default, so pressing Enter by reflex does not replace a file.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  gint response = gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
  // Closing the dialog gives another response than YES and so counts as a refusal.
  return response == GTK_RESPONSE_YES;
}

// Ends a drop that will not be carried out. The source is waiting for an answer, so every early
// way out of an accepted drop signal must still finish the drag.
void refuse_drop(DravikStandardView* view, GdkDragContext* context, guint time) {
  gtk_drag_finish(context, FALSE, FALSE, time);
  drop_cleanup(view);
}

gboolean drag_drop(GtkWidget* child, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  GdkAtom target = gtk_drag_dest_find_target(child, context, nullptr);
  // Nothing in common with the source: FALSE tells GTK that this is no drop site, and no finish is
  // owed.
  if (target == GDK_NONE) return FALSE;
  // A direct save needs its destination before the data request: the name is read from the source
  // window, joined to the folder and written back as a URI. The request further down then makes
  // the source save the file and answer with a status letter.
  if (target == gdk_atom_intern_static_string("XdndDirectSave0")) {
    DropTarget drop;
    find_drop_target(view, x, y, &drop);
    if (!takes_new_files(drop.file.get())) {
      refuse_drop(view, context, time);
      return TRUE;
    }
    gboolean valid = FALSE;
    kal::GChars name(read_xds_name(context, &valid));
    // No name could be read at all, so the drop ends silently; a name that was read but is
    // unusable gets a message below.
    if (!name) {
      refuse_drop(view, context, time);
      return TRUE;
    }
    if (!valid) {
      dravik_dialogs_show_error(view, nullptr, _("Invalid filename provided by XDS drag site"));
      refuse_drop(view, context, time);
      return TRUE;
    }
    auto path = kal::adopt(dravik_vfs_path_relative(drop.file->info->path, name.get()));
    kal::GChars local(dravik_vfs_path_dup_string(path.get()));
    struct stat st;
    // lstat looks at the entry itself, so a symbolic link whose target is gone also counts as an
    // existing file and brings up the question.
    if (g_lstat(local.get(), &st) == 0 && !ask_replace(view, name.get())) {
      refuse_drop(view, context, time);
      return TRUE;
    }
    kal::GChars uri(dravik_vfs_path_dup_uri(path.get()));
    set_xds_property(context, uri.get());
  }
  // Set before the request, so that drag_data_received carries out the drop instead of answering
  // it as one more motion.
  view->priv->drop_occurred = TRUE;
  gtk_drag_get_data(child, context, target, time);
  return TRUE;
}

// A link file for URL named NAME in DIR, by the desktop-item editor when
// there is one, else written here; FALSE when none could be made.
gboolean create_link(DravikStandardView* view, const gchar* dir, const gchar* url, const gchar* name) {
  // The name becomes part of a file name, and a slash would lead it into another directory. The
  // caller reports the failure.
  if (std::strchr(name, '/') != nullptr) return FALSE;
  if (kal::GChars editor{g_find_program_in_path("ruk-desktop-item-edit")}) {
    const gchar* argv[] = {"ruk-desktop-item-edit", "--type=Link", "--url", url, "--name", name, "--create-new",
                           dir, nullptr};
    GPid pid = 0;
    kal::Error error;
    // TRUE from here on means that the editor was started, not that a link was made: the user may
    // still cancel in it.
    if (!gdk_spawn_on_screen(gtk_widget_get_screen(GTK_WIDGET(view)), dir, const_cast<gchar**>(argv), nullptr,
                             GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr, &pid,
                             error.out()))
      return FALSE;
    // G_SPAWN_DO_NOT_REAP_CHILD leaves the child to the caller; without this watch it would remain
    // a zombie after it exits.
    g_child_watch_add(pid, [](GPid child, gint, gpointer) { g_spawn_close_pid(child); }, nullptr);
    return TRUE;
  }
  // Each name is taken by exclusive creation, so a file made meanwhile or
  // a symbolic link planted there is never overwritten or followed.
  for (gint n = -1; n < 100; ++n) {
    kal::GChars file_name(n < 0 ? g_strdup_printf("%s.desktop", name) : g_strdup_printf("%s%d.desktop", name, n));
    kal::GChars path(g_build_filename(dir, file_name.get(), nullptr));
    kal::Fd fd(open(path.get(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
      // Only a taken name is worth another try. Other errors, such as a directory without write
      // permission, would repeat for every number.
      if (errno == EEXIST) continue;
      return FALSE;
    }
    // The descriptor served just to claim the name; the settings writer opens the file again by
    // its path.
    fd.close();
    VelkRc* rc = velk_rc_simple_open(path.get(), FALSE);
    if (!rc) {
      // The empty file made above is removed, so a failure leaves no useless entry in the folder.
      g_unlink(path.get());
      return FALSE;
    }
    velk_rc_set_group(rc, "Desktop Entry");
    velk_rc_write_entry(rc, "Version", "1.0");
    velk_rc_write_entry(rc, "Type", "Link");
    velk_rc_write_entry(rc, "Name", name);
    velk_rc_write_entry(rc, "Icon", "gnome-fs-bookmark");
    velk_rc_write_entry(rc, "URL", url);
    velk_rc_close(rc);
    struct stat st;
    // Checks the outcome on disk after the writer has closed: an entry that is missing, empty or
    // no regular file counts as a failure and is removed.
    if (g_lstat(path.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) {
      g_unlink(path.get());
      return FALSE;
    }
    return TRUE;
  }
  return FALSE;
}

gboolean drop_link(DravikStandardView* view, gint x, gint y, const gchar* text) {
  kal::GStrv parts(g_strsplit(text, "\n", -1));
  // The data is the address, a newline and the title. Exactly two parts are taken: a lone address
  // gives one, a trailing newline gives three, and both are refused without a message.
  if (g_strv_length(parts.get()) != 2) return FALSE;
  DropTarget drop;
  find_drop_target(view, x, y, &drop);
  if (!drop.file) return FALSE;
  kal::GChars dir(dravik_vfs_path_dup_string(drop.file->info->path));
  const gchar* url = parts.get()[0];
  if (create_link(view, dir.get(), url, parts.get()[1])) return TRUE;
  dravik_dialogs_show_error(view, nullptr, _("Failed to create a link for the URL \"%s\""), url);
  return FALSE;
}

void drag_data_received(GtkWidget* child, GdkDragContext* context, gint x, gint y, GtkSelectionData* selection_data,
                        guint info, guint time, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikStandardViewPrivate* priv = view->priv;
  const auto* bytes = reinterpret_cast<const gchar*>(gtk_selection_data_get_data(selection_data));
  gint length = gtk_selection_data_get_length(selection_data);
  gint format = gtk_selection_data_get_format(selection_data);
  // The first reply since the last cleanup decides drop_paths. It is marked ready even if it held
  // no usable list, or the view would go on refusing while it waits for another.
  if (!priv->drop_data_ready) {
    if (info == TARGET_URI_LIST && format == 8 && length > 0) {
      kal::GChars text(g_strndup(bytes, gsize(length)));
      kal::Error error;
      priv->drop_paths = dravik_vfs_path_list_from_string(text.get(), error.out());
    }
    priv->drop_data_ready = TRUE;
  }
  if (!priv->drop_occurred) {
    // Answer now rather than at the next motion: a pointer that stays
    // still until the release would otherwise drop onto a refusal.
    answer_motion(view, child, context, x, y, time);
    return;
  }
  // Cleared at once, since the cleanup does not do it; left set, the first reply of the next drag
  // would be taken for a drop.
  priv->drop_occurred = FALSE;

  gboolean success = FALSE;
  if (info == TARGET_URI_LIST && is_link_drop(view, context)) {
    // What a browser drags: the link comes in its own target.
    priv->drop_occurred = TRUE;
    // Returns without finishing the drag: the second reply arrives here with the link's own
    // target, and drop_occurred was set again so that it is treated as the drop.
    gtk_drag_get_data(child, context, gdk_atom_intern_static_string("_NETSCAPE_URL"), time);
    return;
  }
  if (info == TARGET_URI_LIST) {
    DropTarget drop;
    // Evaluated anew at the drop point, because the leave before the drop has cleared what the
    // hovering found.
    GdkDragAction accepted = evaluate(view, context, x, y, time, &drop);
    if ((accepted & (GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK)) != 0) {
      GdkDragAction action = gdk_drag_context_get_selected_action(context);
      // The user picks among the accepted actions. A result of 0 means none was chosen; the drag
      // then finishes without success.
      if (action == GDK_ACTION_ASK)
        action = dravik_dnd_ask(GTK_WIDGET(view), drop.file.get(), priv->drop_paths, time, accepted);
      if (action != 0) {
        // The closure lets the view select the new files once the job has made them. The reference
        // obtained here is released after the job has been handed the closure.
        GClosure* closure = dravik_standard_view_new_files_closure(view);
        success = dravik_dnd_perform(GTK_WIDGET(view), drop.file.get(), priv->drop_paths, action, closure);
        g_closure_unref(closure);
      }
    }
  } else if (info == TARGET_XDND_DIRECT_SAVE0) {
    if (format == 8 && length == 1 && bytes[0] == 'F') {
      // The source reports that it could not save to the URI; the property is emptied so that the
      // destination no longer stands.
      set_xds_property(context, "");
    } else if (format == 8 && length == 1 && bytes[0] == 'S') {
      DropTarget drop;
      find_drop_target(view, x, y, &drop);
      if (drop.file && dravik_file_is_directory(drop.file.get())) {
        auto folder = kal::adopt(dravik_folder_get_for_file(drop.file.get()));
        // The source wrote the file itself, so the folder is read again to show it.
        if (folder) dravik_folder_reload(folder.get());
      }
    }
    success = TRUE;
  } else if (info == TARGET_NETSCAPE_URL) {
    if (format == 8 && length > 0) {
      kal::GChars text(g_strndup(bytes, gsize(length)));
      success = drop_link(view, x, y, text.get());
    }
  }
  // The second FALSE tells the source not to delete its data, even after a move: the job started
  // above does the moving.
  gtk_drag_finish(context, success, FALSE, time);
  drop_cleanup(view);
}

void drag_begin(GtkWidget*, GdkDragContext* context, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikStandardViewPrivate* priv = view->priv;
  dravik_vfs_path_list_free(priv->drag_paths);
  // A copy of the selection as it is when the drag starts. drag_data_get serves this list, so a
  // selection that changes during the drag does not change what is dropped.
  priv->drag_paths = dravik_file_list_to_path_list(view->selected_files);
  if (!view->selected_files || !view->icon_factory) return;
  gint size = 0;
  g_object_get(view->icon_renderer, "size", &size, nullptr);
  // With several files selected, the icon of the first stands for all of them, in the size the
  // view currently draws.
  auto icon = kal::adopt(dravik_icon_factory_load_file_icon(
      view->icon_factory, DRAVIK_FILE(view->selected_files->data), DRAVIK_FILE_ICON_STATE_DEFAULT, size));
  gtk_drag_set_icon_pixbuf(context, icon.get(), 0, 0);
}

void drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* selection_data, guint, guint, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  kal::GChars uris(dravik_vfs_path_list_to_string(view->priv->drag_paths));
  if (uris)
    gtk_selection_data_set(selection_data, gtk_selection_data_get_target(selection_data), 8,
                           reinterpret_cast<const guchar*>(uris.get()), gint(std::strlen(uris.get())));
}

void drag_end(GtkWidget*, GdkDragContext*, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  stop_autoscroll(view);
  dravik_vfs_path_list_free(view->priv->drag_paths);
  view->priv->drag_paths = nullptr;
}

// Drags start from a button-1 press on an item only: a press on the free
// space between the items belongs to the rubber band.
gboolean press_for_drag(GtkWidget*, GdkEventButton* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikStandardViewPrivate* priv = view->priv;
  // Forgets an earlier press first, so a double click, another button or a press on free space
  // cannot leave an old one armed.
  priv->drag_press_button = 0;
  if (event->type != GDK_BUTTON_PRESS || event->button != 1) return FALSE;
  GtkTreePath* path = DRAVIK_STANDARD_VIEW_GET_CLASS(view)->get_path_at_pos(view, gint(event->x), gint(event->y));
  if (!path) return FALSE;
  gtk_tree_path_free(path);
  priv->drag_press_button = 1;
  priv->drag_press_x = gint(event->x);
  priv->drag_press_y = gint(event->y);
  // The press is only noted; FALSE lets the child handle it too, for instance to select the item.
  return FALSE;
}

gboolean release_for_drag(GtkWidget*, GdkEventButton*, gpointer data) {
  DRAVIK_STANDARD_VIEW(data)->priv->drag_press_button = 0;
  return FALSE;
}

gboolean motion_for_drag(GtkWidget* child, GdkEventMotion* event, gpointer data) {
  auto* view = DRAVIK_STANDARD_VIEW(data);
  DravikStandardViewPrivate* priv = view->priv;
  // The button state is checked as well, in case the release went elsewhere and release_for_drag
  // did not run.
  if (priv->drag_press_button == 0 || (event->state & GDK_BUTTON1_MASK) == 0) return FALSE;
  if (!gtk_drag_check_threshold(child, priv->drag_press_x, priv->drag_press_y, gint(event->x), gint(event->y)))
    return FALSE;
  // Disarmed before the drag starts: one press leads to at most one drag, and further motions do
  // not begin another.
  priv->drag_press_button = 0;
  if (!view->selected_files) return FALSE;
  _dravik_standard_view_begin_drag(view, 1, reinterpret_cast<GdkEvent*>(event));
  return TRUE;
}

gboolean expose_highlight(GtkWidget* widget, GdkEventExpose*, gpointer) {
  // This handler is connected to the view and not to its child, so the widget is the view itself
  // and no user data is passed.
  auto* view = DRAVIK_STANDARD_VIEW(widget);
  if (!view->priv->drop_highlight) return FALSE;
  GtkAllocation a;
  ruk_widget_get_allocation(widget, &a);
  GdkWindow* window = ruk_widget_get_window(widget);
  gtk_paint_shadow(ruk_widget_get_style(widget), window, GTK_STATE_NORMAL, GTK_SHADOW_OUT, nullptr, widget, "dnd", a.x,
                   a.y, a.width, a.height);
  cairo_t* cr = gdk_cairo_create(window);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  // Cairo centres a line on its path. The half pixel puts the one-pixel line exactly on a pixel
  // row instead of blurring it over two, and the size shrinks by 1 to keep it inside the
  // allocation.
  cairo_rectangle(cr, a.x + 0.5, a.y + 0.5, a.width - 1, a.height - 1);
  cairo_stroke(cr);
  cairo_destroy(cr);
  return FALSE;
}

}  // namespace

void _dravik_standard_view_begin_drag(DravikStandardView* view, gint button, GdkEvent* event) {
  GtkTargetList* targets = gtk_target_list_new(drag_targets, G_N_ELEMENTS(drag_targets));
  gtk_drag_begin(child_of(view), targets, kActions, button, event);
  // gtk_drag_begin holds its own reference to the list for the length of the drag.
  gtk_target_list_unref(targets);
}

void _dravik_standard_view_dnd_init(DravikStandardView* view) {
  GtkWidget* child = child_of(view);
  // No default behaviour is requested, so GTK neither reports a status nor fetches data nor
  // finishes the drop: the handlers below must do all of it.
  gtk_drag_dest_set(child, GtkDestDefaults(0), drop_targets, G_N_ELEMENTS(drop_targets), kActions);
  g_signal_connect(child, "drag-motion", G_CALLBACK(drag_motion), view);
  g_signal_connect(child, "drag-leave", G_CALLBACK(drag_leave), view);
  g_signal_connect(child, "drag-drop", G_CALLBACK(drag_drop), view);
  g_signal_connect(child, "drag-data-received", G_CALLBACK(drag_data_received), view);
  g_signal_connect(child, "button-press-event", G_CALLBACK(press_for_drag), view);
  g_signal_connect(child, "button-release-event", G_CALLBACK(release_for_drag), view);
  g_signal_connect(child, "motion-notify-event", G_CALLBACK(motion_for_drag), view);
  // Connected after the class handler, so that an icon set by the child's own drag-begin does not
  // replace the one chosen here.
  g_signal_connect_after(child, "drag-begin", G_CALLBACK(drag_begin), view);
  g_signal_connect(child, "drag-data-get", G_CALLBACK(drag_data_get), view);
  g_signal_connect(child, "drag-data-delete", G_CALLBACK(+[](GtkWidget* widget, GdkDragContext*, gpointer) {
                     // The receiving side's job moves the files; nothing is
                     // deleted here.
                     g_signal_stop_emission_by_name(widget, "drag-data-delete");
                   }),
                   nullptr);
  g_signal_connect(child, "drag-end", G_CALLBACK(drag_end), view);
  // Runs after the view has drawn itself, so the frame lies on top.
  g_signal_connect_after(view, "expose-event", G_CALLBACK(expose_highlight), nullptr);
}

void _dravik_standard_view_dnd_dispose(DravikStandardView* view) {
  // The timer holds a plain pointer to the view and must be gone before the view is. Dispose can
  // run more than once, which stop_autoscroll allows.
  stop_autoscroll(view);
}

void _dravik_standard_view_dnd_finalize(DravikStandardView* view) {
  // Covers a view destroyed in the middle of a drag; otherwise drag_end and drop_cleanup have
  // already emptied both lists.
  dravik_vfs_path_list_free(view->priv->drag_paths);
  dravik_vfs_path_list_free(view->priv->drop_paths);
}
