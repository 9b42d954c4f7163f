/*
 * Implements a toggle button that stands for one folder, showing its name, its icon or both. The
 * button itself holds the state, while the inner toggle receives the mouse and drag events and
 * shares the "active" property through a mutual binding. Changes of the file, the style or the
 * drop highlight all end in update(), which rebuilds label and icon. A hovering drag is handled in
 * two stages: motion asks for the dragged paths, and once they arrive they are kept and decide
 * whether a drop is accepted. Opening the folder is left to whoever listens to "clicked"; only a
 * middle click opens a window from here.
 */
#include "app/window/dravik-location-button.h"

#include <glib/gi18n-lib.h>

#include <algorithm>

#include "app/core/dravik-util.h"
#include "app/window/dravik-window-seams.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-binding.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

// PROP_0 only takes up the value zero, which GObject does not allow as a property id.
enum { PROP_0, PROP_ACTIVE, PROP_FILE };

enum { CLICKED, CONTEXT_MENU, GONE, LAST_SIGNAL };

guint location_button_signals[LAST_SIGNAL];

// One target serves both directions: the button offers its own folder as a URI list and accepts
// the same format from others.
const GtkTargetEntry uri_list_targets[] = {{const_cast<gchar*>("text/uri-list"), 0, 0}};

enum {
  // The paths have been asked for and answered, even if the answer was empty or unusable, so
  // motion does not ask again.
  FLAG_DROP_DATA_READY = 1 << 0,
  // The user has released the drag, so the next data to arrive is acted upon instead of only
  // updating the highlight.
  FLAG_DROP_OCCURRED = 1 << 1,
  // Lives in the same word as the drop flags but is independent of them; forget_drop() masks out
  // only the other two.
  FLAG_ACTIVE = 1 << 2,
};

}  // namespace

struct _DravikLocationButtonClass {
  GtkAlignmentClass parent_class;
};

struct _DravikLocationButton {
  GtkAlignment parent;

  // The three child widgets are borrowed pointers: the container hierarchy built in init owns
  // them.
  GtkWidget* toggle;
  GtkWidget* image;
  GtkWidget* label;
  gboolean drop_highlight;  // a hovering drag would be accepted
  // Source id of the pending hover timeout, 0 when none is pending.
  guint hover_timer;
  // An owned list, freed in forget_drop(); null until data has arrived.
  GList* drop_paths;  // of the hovering drag
  guint flags;
  // Holds a reference and a watch while set, both taken and given back in
  // dravik_location_button_set_file(); may be null.
  DravikFile* file;
};

G_DEFINE_TYPE(DravikLocationButton, dravik_location_button, GTK_TYPE_ALIGNMENT)

// ---- Label and icon ----------------------------------------------------------

static gboolean is_root(DravikFile* file) { return dravik_vfs_path_is_root(file->info->path); }

// The trash is a root too, but is excluded here so that it keeps its name next to the icon.
static gboolean is_file_system_root(DravikFile* file) {
  return is_root(file) && dravik_vfs_path_get_scheme(file->info->path) != DRAVIK_VFS_PATH_SCHEME_TRASH;
}

// Measures the same layout twice, first plain and then bold, and requests the larger value in each
// direction. A text of 60x17 pixels that grows to 66x17 in bold gets a request of 66x17.
static void update_label_size(DravikLocationButton* location_button) {
  // As wide as the text in bold, so that the button keeps its size when it
  // becomes active.
  GtkLabel* label = GTK_LABEL(location_button->label);
  PangoLayout* layout = gtk_widget_create_pango_layout(location_button->label, gtk_label_get_text(label));
  gint width, height;
  pango_layout_get_pixel_size(layout, &width, &height);
  PangoAttrList* bold = dravik_pango_attr_list_bold();
  pango_layout_set_attributes(layout, bold);
  gint bold_width, bold_height;
  pango_layout_get_pixel_size(layout, &bold_width, &bold_height);
  g_object_unref(layout);
  gtk_widget_set_size_request(location_button->label, std::max(width, bold_width), std::max(height, bold_height));
}

// Does nothing without a file. Home shows icon and name, a root other than the trash only the
// icon, the trash root both, and an ordinary folder only the name. A hidden label always comes
// with a visible image, because the test for the image includes every root.
static void update(DravikLocationButton* location_button) {
  DravikFile* file = location_button->file;
  if (file == nullptr) return;
  gtk_label_set_text(GTK_LABEL(location_button->label), file->info->display_name);
  gtk_widget_set_visible(location_button->label, !is_file_system_root(file));
  update_label_size(location_button);

  gboolean with_image = dravik_vfs_path_is_home(file->info->path) || dravik_file_is_desktop_folder(file) ||
                        is_root(file);
  if (with_image) {
    GdkScreen* screen = gtk_widget_get_screen(GTK_WIDGET(location_button));
    gint width = 16, height = 16;
    // The lookup may give a size that is not square, and the larger side is used for the icon:
    // 16x20 asks for 20. A failed lookup falls back to 16.
    if (!gtk_icon_size_lookup_for_settings(gtk_settings_get_for_screen(screen), GTK_ICON_SIZE_MENU, &width, &height))
      width = height = 16;
    // The icon depends on the drop highlight, which is why set_drop_highlight() runs a full
    // update. The holder gives up its reference at the end of the block; the image keeps its own.
    auto icon = kal::adopt(_dravik_seam_file_icon(
        screen, file, location_button->drop_highlight ? DRAVIK_FILE_ICON_STATE_DROP : DRAVIK_FILE_ICON_STATE_DEFAULT,
        std::max(width, height)));
    gtk_image_set_from_pixbuf(GTK_IMAGE(location_button->image), icon.get());
  }
  gtk_widget_set_visible(location_button->image, with_image);
}

static void set_drop_highlight(DravikLocationButton* location_button, gboolean drop_highlight) {
  // Motion events come in quick succession, so an unchanged state must not rebuild the icon each
  // time.
  if (location_button->drop_highlight == drop_highlight) return;
  location_button->drop_highlight = drop_highlight;
  update(location_button);
}

// ---- Mouse --------------------------------------------------------------------

static gboolean on_button_press(GtkWidget* toggle, GdkEventButton* event, DravikLocationButton* location_button) {
  // Double and triple clicks arrive as extra events of other types after the plain presses; they
  // are ignored so that one press is not handled twice.
  if (event->type != GDK_BUTTON_PRESS) return FALSE;
  if (event->button == 2) {
    // The inconsistent state doubles as the mark that a middle press began on this button;
    // on_button_release() looks for it.
    gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(toggle), TRUE);
  } else if (event->button == 3) {
    g_signal_emit(location_button, location_button_signals[CONTEXT_MENU], 0, event);
    // Stops the event here, so the toggle does not see the right click. The other buttons fall
    // through to its normal handling.
    return TRUE;
  }
  return FALSE;
}

// Opens the folder only when the matching press was seen, and clears the mark first so that one
// press opens at most one window.
static gboolean on_button_release(GtkWidget* toggle, GdkEventButton* event, DravikLocationButton* location_button) {
  if (event->button != 2 || !gtk_toggle_button_get_inconsistent(GTK_TOGGLE_BUTTON(toggle))) return FALSE;
  gtk_toggle_button_set_inconsistent(GTK_TOGGLE_BUTTON(toggle), FALSE);
  if (location_button->file != nullptr) _dravik_seam_open_window(location_button->file, gtk_widget_get_screen(toggle));
  return FALSE;
}

// ---- Drag and drop -------------------------------------------------------------

static void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint, guint,
                             DravikLocationButton* location_button) {
  if (location_button->file == nullptr) return;
  // A one-element list on the stack that borrows the file's path; neither the node nor the path
  // may be freed here.
  GList list = {location_button->file->info->path, nullptr, nullptr};
  kal::GChars uris(dravik_vfs_path_list_to_string(&list));
  gtk_selection_data_set(data, ruk_selection_data_get_target(data), 8, reinterpret_cast<const guchar*>(uris.get()),
                         gint(strlen(uris.get())));
}

// Returns the button to the state before a drag: no highlight, no paths, no drop flags and no
// timer. It can be called repeatedly, and FLAG_ACTIVE survives it.
static void forget_drop(DravikLocationButton* location_button) {
  set_drop_highlight(location_button, FALSE);
  dravik_vfs_path_list_free(location_button->drop_paths);
  location_button->drop_paths = nullptr;
  location_button->flags &= ~(FLAG_DROP_DATA_READY | FLAG_DROP_OCCURRED);
  if (location_button->hover_timer != 0) {
    g_source_remove(location_button->hover_timer);
    location_button->hover_timer = 0;
  }
}

// Lets a drag that rests on the button enter the folder, by emitting the same signal as a click.
// GLib timeouts run without the GDK lock, so it is taken around the emission.
static gboolean on_hover_timeout(gpointer data) {
  auto* location_button = DRAVIK_LOCATION_BUTTON(data);
  gdk_threads_enter();
  // Cleared before the emission, since a handler may lead to forget_drop(), which would otherwise
  // remove the source that is running now. Returning FALSE ends the source.
  location_button->hover_timer = 0;
  g_signal_emit(location_button, location_button_signals[CLICKED], 0);
  gdk_threads_leave();
  return FALSE;
}

// The return value is the full set of possible actions, while SUGGESTED receives the one to carry
// out. SUGGESTED is set to none first, so callers can read it even when there is no file.
static GdkDragAction accepted_actions(DravikLocationButton* location_button, GdkDragContext* context,
                                      GdkDragAction* suggested) {
  *suggested = GdkDragAction(0);
  if (location_button->file == nullptr) return GdkDragAction(0);
  return dravik_file_accepts_drop(location_button->file, location_button->drop_paths, context, suggested);
}

static gboolean on_drag_motion(GtkWidget* toggle, GdkDragContext* context, gint, gint, guint time,
                               DravikLocationButton* location_button) {
  // Starts the timer only early in a drag. Once the data is there, a timer that has fired is not
  // started again, so resting on the button does not click it over and over.
  if (location_button->hover_timer == 0 && (location_button->flags & FLAG_DROP_DATA_READY) == 0 &&
      location_button->drop_paths == nullptr) {
    gint delay = 225;
    g_object_get(gtk_settings_get_for_screen(gtk_widget_get_screen(toggle)), "gtk-menu-popdown-delay", &delay,
                 nullptr);
    location_button->hover_timer = g_timeout_add(guint(delay), on_hover_timeout, location_button);
  }
  // The request is answered asynchronously in on_drag_data_received(). Until then the status is
  // "no action", as it is not yet known whether the folder takes the paths, but TRUE still claims
  // the drag for this widget.
  if ((location_button->flags & FLAG_DROP_DATA_READY) == 0) {
    gtk_drag_get_data(toggle, context, gdk_atom_intern_static_string("text/uri-list"), time);
    gdk_drag_status(context, GdkDragAction(0), time);
    return TRUE;
  }
  GdkDragAction suggested;
  GdkDragAction actions = accepted_actions(location_button, context, &suggested);
  gdk_drag_status(context, suggested, time);
  set_drop_highlight(location_button, actions != 0);
  return TRUE;
}

// Marks the drop and asks for the data again, so it works whether or not the paths from the hover
// are still held. The work itself happens in on_drag_data_received().
static gboolean on_drag_drop(GtkWidget* toggle, GdkDragContext* context, gint, gint, guint time,
                             DravikLocationButton* location_button) {
  GdkAtom target = gtk_drag_dest_find_target(toggle, context, nullptr);
  if (target != gdk_atom_intern_static_string("text/uri-list")) return FALSE;
  location_button->flags |= FLAG_DROP_OCCURRED;
  gtk_drag_get_data(toggle, context, target, time);
  return TRUE;
}

// Serves both the request made while hovering and the one made by the drop; FLAG_DROP_OCCURRED
// tells them apart. The paths are stored only when none were received before, so the list is not
// overwritten and leaked.
static void on_drag_data_received(GtkWidget* toggle, GdkDragContext* context, gint, gint, GtkSelectionData* data,
                                  guint, guint time, DravikLocationButton* location_button) {
  if ((location_button->flags & FLAG_DROP_DATA_READY) == 0) {
    if (ruk_selection_data_get_format(data) == 8 && ruk_selection_data_get_length(data) > 0) {
      // Selection data is counted by length, so a terminated copy is made before parsing.
      kal::GChars text(g_strndup(reinterpret_cast<const gchar*>(ruk_selection_data_get_data(data)),
                                 ruk_selection_data_get_length(data)));
      location_button->drop_paths = dravik_vfs_path_list_from_string(text.get(), nullptr);
    }
    // Set even when nothing usable came, otherwise each motion would request the same data again.
    location_button->flags |= FLAG_DROP_DATA_READY;
  }
  if ((location_button->flags & FLAG_DROP_OCCURRED) == 0) {
    GdkDragAction suggested;
    set_drop_highlight(location_button, accepted_actions(location_button, context, &suggested) != 0);
    return;
  }

  gboolean success = FALSE;
  GdkDragAction suggested;
  GdkDragAction actions = accepted_actions(location_button, context, &suggested);
  if ((actions & (GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK)) != 0) {
    GdkDragAction action = suggested;
    // "Ask" is no operation in itself, so the user picks one of the real ones. If copy, move and
    // ask are possible (2 + 4 + 32 = 38), the mask of 14 leaves copy and move (6) to choose from.
    // An answer of 0 performs nothing and the drop ends as unsuccessful.
    if (action == GDK_ACTION_ASK)
      action = _dravik_seam_dnd_ask(toggle, location_button->file, location_button->drop_paths, time,
                                    GdkDragAction(actions & (GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK)));
    if (action != 0)
      success = _dravik_seam_dnd_perform(toggle, location_button->file, location_button->drop_paths, action);
  }
  // The drag source waits for this call, so it is made on failure too. The FALSE for deletion
  // means the source is not told to remove its data, even after a move.
  gtk_drag_finish(context, success, FALSE, time);
  forget_drop(location_button);
}

// Once a drop is marked, the cleanup belongs to on_drag_data_received(), which ends with
// forget_drop().
static void on_drag_leave(GtkWidget*, GdkDragContext*, guint, DravikLocationButton* location_button) {
  // The drop that follows a leave still needs the data.
  if ((location_button->flags & FLAG_DROP_OCCURRED) == 0) forget_drop(location_button);
}

// ---- File ------------------------------------------------------------------------

static void on_file_changed(DravikFile*, DravikLocationButton* location_button) {
  // Changes before realization can be skipped, because the "realize" handler runs update() anyway.
  if (ruk_widget_is_realized(GTK_WIDGET(location_button))) update(location_button);
}

// Only reports the loss. The button keeps its file and reference until
// dravik_location_button_set_file() is called.
static void on_file_destroy(DravikFile*, DravikLocationButton* location_button) {
  g_signal_emit(location_button, location_button_signals[GONE], 0);
}

// ---- Object ------------------------------------------------------------------------

static void dravik_location_button_init(DravikLocationButton* location_button) {
  location_button->toggle = gtk_toggle_button_new();
  ruk_widget_set_can_focus(location_button->toggle, FALSE);
  gtk_container_add(GTK_CONTAINER(location_button), location_button->toggle);
  gtk_widget_show(location_button->toggle);
  // Keeps the two "active" properties equal in both directions. GtkToggleButton also emits
  // "clicked" when its state is changed from code, so activating this button by property reaches
  // the "clicked" handler below as well.
  ruk_mutual_binding_new(location_button, "active", location_button->toggle, "active");
  g_signal_connect_swapped(location_button->toggle, "clicked", G_CALLBACK(+[](DravikLocationButton* self) {
                             g_signal_emit(self, location_button_signals[CLICKED], 0);
                           }),
                           location_button);
  g_signal_connect(location_button->toggle, "button-press-event", G_CALLBACK(on_button_press), location_button);
  g_signal_connect(location_button->toggle, "button-release-event", G_CALLBACK(on_button_release),
                   location_button);

  // Only the first button starts a drag, which leaves the middle and right buttons to the press
  // handlers. The folder is offered as a link only.
  gtk_drag_source_set(location_button->toggle, GDK_BUTTON1_MASK, uri_list_targets, 1, GDK_ACTION_LINK);
  g_signal_connect(location_button->toggle, "drag-data-get", G_CALLBACK(on_drag_data_get), location_button);
  // The default for drops is left out, so on_drag_drop() must fetch the data and
  // on_drag_data_received() must finish the drag.
  gtk_drag_dest_set(location_button->toggle, GtkDestDefaults(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_HIGHLIGHT),
                    uri_list_targets, 1,
                    GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK | GDK_ACTION_ASK));
  g_signal_connect(location_button->toggle, "drag-motion", G_CALLBACK(on_drag_motion), location_button);
  g_signal_connect(location_button->toggle, "drag-drop", G_CALLBACK(on_drag_drop), location_button);
  g_signal_connect(location_button->toggle, "drag-data-received", G_CALLBACK(on_drag_data_received),
                   location_button);
  g_signal_connect(location_button->toggle, "drag-leave", G_CALLBACK(on_drag_leave), location_button);

  GtkWidget* hbox = gtk_hbox_new(FALSE, 2);
  gtk_container_add(GTK_CONTAINER(location_button->toggle), hbox);
  gtk_widget_show(hbox);

  // Not shown here, unlike the other children: update() decides whether there is an image.
  location_button->image = gtk_image_new();
  gtk_box_pack_start(GTK_BOX(hbox), location_button->image, TRUE, FALSE, 0);

  GtkWidget* alignment = gtk_alignment_new(0.5f, 0.5f, 1.0f, 1.0f);
  gtk_box_pack_start(GTK_BOX(hbox), alignment, TRUE, TRUE, 0);
  gtk_widget_show(alignment);

  location_button->label = gtk_label_new(nullptr);
  gtk_container_add(GTK_CONTAINER(alignment), location_button->label);
  gtk_widget_show(location_button->label);

  // Brings label and icon up to date for a file that was set before the widget was realized.
  g_signal_connect(location_button, "realize", G_CALLBACK(update), nullptr);
  // A new style can change the font, and with it the bold width reserved for the label.
  g_signal_connect(location_button, "style-set", G_CALLBACK(+[](DravikLocationButton* self, GtkStyle*) {
                     update(self);
                   }),
                   nullptr);
}

// The hover timer and the file's signal handlers hold plain pointers to this object, so both are
// removed before the memory goes.
static void dravik_location_button_finalize(GObject* object) {
  auto* location_button = DRAVIK_LOCATION_BUTTON(object);
  forget_drop(location_button);
  dravik_location_button_set_file(location_button, nullptr);
  G_OBJECT_CLASS(dravik_location_button_parent_class)->finalize(object);
}

static void dravik_location_button_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  auto* location_button = DRAVIK_LOCATION_BUTTON(object);
  switch (id) {
    case PROP_ACTIVE: g_value_set_boolean(value, dravik_location_button_get_active(location_button)); break;
    case PROP_FILE: g_value_set_object(value, location_button->file); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_location_button_set_property(GObject* object, guint id, const GValue* value,
                                                GParamSpec* pspec) {
  auto* location_button = DRAVIK_LOCATION_BUTTON(object);
  switch (id) {
    case PROP_ACTIVE: dravik_location_button_set_active(location_button, g_value_get_boolean(value)); break;
    case PROP_FILE: dravik_location_button_set_file(location_button, DRAVIK_FILE(g_value_get_object(value))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

// The signals have no default handler in the class (offset 0); what a click or a context menu does
// is up to the connected handlers.
static void dravik_location_button_class_init(DravikLocationButtonClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = dravik_location_button_finalize;
  gobject_class->get_property = dravik_location_button_get_property;
  gobject_class->set_property = dravik_location_button_set_property;

  g_object_class_install_property(gobject_class, PROP_ACTIVE,
                                  g_param_spec_boolean("active", "active", "active", FALSE,
                                                       GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
  g_object_class_install_property(
      gobject_class, PROP_FILE,
      g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));

  location_button_signals[CLICKED] = g_signal_new("clicked", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                                  nullptr, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
  // Carries the button event that asked for the menu, passed on from on_button_press().
  location_button_signals[CONTEXT_MENU] =
      g_signal_new("context-menu", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr, nullptr,
                   g_cclosure_marshal_VOID__BOXED, G_TYPE_NONE, 1, GDK_TYPE_EVENT);
  location_button_signals[GONE] = g_signal_new("gone", G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_LAST, 0, nullptr,
                                               nullptr, g_cclosure_marshal_VOID__VOID, G_TYPE_NONE, 0);
}

GtkWidget* dravik_location_button_new(void) {
  return GTK_WIDGET(g_object_new(DRAVIK_TYPE_LOCATION_BUTTON, nullptr));
}

gboolean dravik_location_button_get_active(DravikLocationButton* location_button) {
  kal_return_val_if_fail(DRAVIK_IS_LOCATION_BUTTON(location_button), FALSE);
  return (location_button->flags & FLAG_ACTIVE) != 0;
}

void dravik_location_button_set_active(DravikLocationButton* location_button, gboolean active) {
  kal_return_if_fail(DRAVIK_IS_LOCATION_BUTTON(location_button));
  // The double negation turns any nonzero value into 1 to match the getter: 2 becomes 1, equal to
  // an already active state. Stopping at an unchanged value also keeps the mutual binding from
  // notifying back and forth.
  if (dravik_location_button_get_active(location_button) == !!active) return;
  if (active)
    location_button->flags |= FLAG_ACTIVE;
  else
    location_button->flags &= ~FLAG_ACTIVE;
  // Bold marks the active button. The width does not jump, because update_label_size() has already
  // reserved room for the bold text.
  gtk_label_set_attributes(GTK_LABEL(location_button->label), active ? dravik_pango_attr_list_bold() : nullptr);
  g_object_notify(G_OBJECT(location_button), "active");
}

// The returned file is borrowed; a caller that wants to keep it takes its own reference.
DravikFile* dravik_location_button_get_file(DravikLocationButton* location_button) {
  kal_return_val_if_fail(DRAVIK_IS_LOCATION_BUTTON(location_button), NULL);
  return location_button->file;
}

// Swaps the reference, the watch and the signal handlers together, so each file taken on is
// released exactly once. Setting the same file again returns early without a notification; null
// just releases the old one.
void dravik_location_button_set_file(DravikLocationButton* location_button, DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_LOCATION_BUTTON(location_button));
  kal_return_if_fail(file == NULL || DRAVIK_IS_FILE(file));
  if (location_button->file == file) return;
  if (location_button->file != nullptr) {
    // Matching on the data alone removes both the "changed" and the "destroy" handler. It comes
    // before the unref, while the file is certain to exist.
    g_signal_handlers_disconnect_matched(location_button->file, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr,
                                         location_button);
    dravik_file_unwatch(location_button->file);
    g_object_unref(location_button->file);
  }
  location_button->file = file;
  if (file != nullptr) {
    g_object_ref(file);
    dravik_file_watch(file);
    g_signal_connect(file, "changed", G_CALLBACK(on_file_changed), location_button);
    g_signal_connect(file, "destroy", G_CALLBACK(on_file_destroy), location_button);
    if (ruk_widget_is_realized(GTK_WIDGET(location_button))) update(location_button);
  }
  g_object_notify(G_OBJECT(location_button), "file");
}

GtkWidget* _dravik_location_button_get_toggle(DravikLocationButton* location_button) {
  return location_button->toggle;
}

// Reports the label's own visible flag, as set by update(), not whether it is on screen. It is
// TRUE before the first update, since init shows the label.
gboolean _dravik_location_button_shows_label(DravikLocationButton* location_button) {
  return gtk_widget_get_visible(location_button->label);
}

// FALSE until update() has run for a file that calls for an icon.
gboolean _dravik_location_button_shows_image(DravikLocationButton* location_button) {
  return gtk_widget_get_visible(location_button->image);
}
