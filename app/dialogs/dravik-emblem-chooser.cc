/*
 * Keeps the check marks of a set of buttons and the emblem names of one file in step. The buttons
 * exist between realize and unrealize, because the icon theme they are built from belongs to the
 * widget's screen; a theme change rebuilds them. synchronize() carries the file's names to the
 * buttons, on_button_toggled() carries the checked buttons back to the file as a whole new list.
 * Both directions share the private file reference, which also serves as the guard: while it is
 * empty, toggles are ignored. A file may be set before the buttons exist, since build_buttons()
 * ends with a synchronize().
 */
#include "app/dialogs/dravik-emblem-chooser.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "widgets/ruk-icon-names.h"
#include "widgets/ruk-wrap-table.h"

struct _DravikEmblemChooserPrivate {
  kal::Ref<GtkIconTheme> icon_theme;
  kal::Ref<GtkSizeGroup> size_group;
  // Empty while the buttons are being set from the file, so that their
  // "toggled" stores nothing.
  kal::Ref<DravikFile> file;
  // Borrowed: the widget tree owns the table, and the buttons are its children.
  GtkWidget* table = nullptr;
  // Connected from realize to unrealize, the same span in which icon_theme is set.
  kal::Connection theme_changed;
  kal::Connection file_changed;
};

G_DEFINE_TYPE_WITH_PRIVATE(DravikEmblemChooser, dravik_emblem_chooser, GTK_TYPE_SCROLLED_WINDOW)

namespace {

enum { PROP_0, PROP_FILE };

constexpr const char* kEmblemKey = "dravik-emblem";
constexpr gint kEmblemSize = 48;

// The file object puts these on by itself; a button for one would store a
// fact about the file as if the user had chosen it.
constexpr const char* kAutomaticEmblems[] = {"emblem-symbolic-link", "emblem-noread", "emblem-nowrite",
                                             "emblem-desktop", "emblem-broken-link"};

// Returns a snapshot, not the live child list, so destroy_buttons() can remove children from the
// table while it walks the result.
std::vector<GtkWidget*> buttons_of(DravikEmblemChooser* self) {
  std::vector<GtkWidget*> buttons;
  GList* children = gtk_container_get_children(GTK_CONTAINER(self->priv->table));
  for (GList* l = children; l != nullptr; l = l->next) buttons.push_back(GTK_WIDGET(l->data));
  g_list_free(children);
  return buttons;
}

// Handler of the file's "changed" and last step of build_buttons(). The file is moved into a local
// for the length of the loop: set_active emits "toggled" when a mark changes, and
// on_button_toggled() would otherwise store a half-updated set of marks.
void synchronize(DravikEmblemChooser* self) {
  kal::Ref<DravikFile> file = std::move(self->priv->file);
  // Nothing is shown yet, or a synchronize() further up the stack holds the file at the moment.
  if (!file) return;
  GList* names = dravik_file_get_emblem_names(file.get());
  for (GtkWidget* button : buttons_of(self)) {
    auto* name = static_cast<const gchar*>(g_object_get_data(G_OBJECT(button), kEmblemKey));
    gboolean active = FALSE;
    for (GList* l = names; l != nullptr && !active; l = l->next)
      active = strcmp(static_cast<const gchar*>(l->data), name) == 0;
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), active);
  }
  // Frees the list cells alone, not the names in them.
  g_list_free(names);
  // Has to come after the last set_active; from here on a toggle counts as the user's.
  self->priv->file = std::move(file);
}

void on_button_toggled(GtkToggleButton*, gpointer data) {
  auto* self = DRAVIK_EMBLEM_CHOOSER(data);
  if (!self->priv->file) return;
  GList* names = nullptr;
  // Prepending is cheap but turns the order round: with the first and third button checked the
  // list reads third, first, until g_list_reverse() restores the order of buttons_of(). The
  // strings stay the property of the buttons, so the list is later freed without them.
  for (GtkWidget* button : buttons_of(self))
    if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button)))
      names = g_list_prepend(names, g_object_get_data(G_OBJECT(button), kEmblemKey));
  names = g_list_reverse(names);
  dravik_file_set_emblem_names(self->priv->file.get(), names);
  g_list_free(names);
}

void destroy_buttons(DravikEmblemChooser* self) {
  for (GtkWidget* button : buttons_of(self)) gtk_widget_destroy(button);
}

// One emblem under the name a file stores: current themes list an emblem
// also (or only) as "NAME-symbolic" and, as a pre-drawn image,
// "NAME-symbolic.symbolic"; the icon look-up finds either variant.
std::string base_name(const gchar* name) {
  std::string base = name;
  // The order of the suffixes matters. "emblem-new-symbolic.symbolic" loses ".symbolic", then
  // "-symbolic", and ends as "emblem-new"; the other way round it would stop at
  // "emblem-new-symbolic". "emblem-symbolic-link" ends in neither and stays whole. The size test
  // keeps a name that is nothing but a suffix from becoming empty.
  for (const char* suffix : {".symbolic", "-symbolic"})
    if (base.size() > strlen(suffix) && base.compare(base.size() - strlen(suffix), std::string::npos, suffix) == 0)
      base.erase(base.size() - strlen(suffix));
  return base;
}

// "emblem-favorite" reads "Favorite", "emblem-kal-new" "Kal new".
std::string readable_label(const std::string& name) {
  std::string label = g_str_has_prefix(name.c_str(), "emblem-") ? name.substr(strlen("emblem-")) : name;
  for (char& c : label)
    if (c == '-' || c == '_') c = ' ';
  // A name of just "emblem-" leaves an empty label here. The ASCII conversion leaves the bytes of
  // multi-byte characters alone.
  if (!label.empty()) label[0] = g_ascii_toupper(label[0]);
  return label;
}

// Runs at realize and again for each "changed" of the icon theme, so it first removes the buttons
// of the former run. It reduces the theme's icon names to base names, sorts them and makes a
// button for each one whose image loads.
void build_buttons(DravikEmblemChooser* self) {
  DravikEmblemChooserPrivate* priv = self->priv;
  destroy_buttons(self);
  std::vector<std::string> names;
  GList* listed = gtk_icon_theme_list_icons(priv->icon_theme.get(), "Emblems");
  for (GList* l = listed; l != nullptr; l = l->next) {
    std::string base = base_name(static_cast<const gchar*>(l->data));
    // Variants fall together here: "emblem-new" and "emblem-new-symbolic" give one entry, so one
    // button.
    if (std::find(names.begin(), names.end(), base) == names.end()) names.push_back(base);
    // The caller owns both the strings and the list cells of gtk_icon_theme_list_icons(); base
    // already holds a copy.
    g_free(l->data);
  }
  g_list_free(listed);
  // Ignores the case of ASCII letters. Names that differ in case alone compare equal and keep the
  // order in which the theme listed them.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return g_ascii_strcasecmp(a.c_str(), b.c_str()) < 0;
  });
  for (const std::string& name : names) {
    // Compared after base_name(), so "emblem-desktop-symbolic" is left out just like
    // "emblem-desktop".
    bool automatic = false;
    for (const char* a : kAutomaticEmblems) automatic = automatic || name == a;
    if (automatic) continue;
    GtkIconInfo* info = ruk_icon_names_lookup(priv->icon_theme.get(), name.c_str(), kEmblemSize, GtkIconLookupFlags(0));
    if (info == nullptr) continue;
    GdkPixbuf* pixbuf = gtk_icon_info_load_icon(info, nullptr);
    // An image that cannot be loaded costs this one emblem its button; the icon info still has to
    // be freed before going on.
    if (pixbuf == nullptr) {
      gtk_icon_info_free(info);
      continue;
    }
    // The display name belongs to the icon info, so it is copied into label_text before the info
    // is freed at the end of the round.
    const gchar* display_name = gtk_icon_info_get_display_name(info);
    const std::string label_text = display_name != nullptr ? display_name : readable_label(name);

    GtkWidget* button = gtk_check_button_new();
    gtk_widget_set_can_focus(button, FALSE);
    // The button gets its own copy of the name, freed with it, because the names vector ends with
    // this function while synchronize() and on_button_toggled() read the name later.
    g_object_set_data_full(G_OBJECT(button), kEmblemKey, g_strdup(name.c_str()), g_free);
    g_signal_connect(button, "toggled", G_CALLBACK(on_button_toggled), self);
    GtkWidget* vbox = gtk_vbox_new(FALSE, 2);
    // One size group over all buttons gives every cell the width and height of the largest.
    gtk_size_group_add_widget(priv->size_group.get(), vbox);
    gtk_container_add(GTK_CONTAINER(button), vbox);
    GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
    gtk_box_pack_start(GTK_BOX(vbox), image, TRUE, TRUE, 0);
    GtkWidget* label = gtk_label_new(label_text.c_str());
    gtk_box_pack_start(GTK_BOX(vbox), label, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(priv->table), button);
    gtk_widget_show_all(button);
    g_object_unref(pixbuf);
    gtk_icon_info_free(info);
  }
  // New buttons start unchecked; this brings in the marks of the file, if one is set.
  synchronize(self);
}

}  // namespace

static void dravik_emblem_chooser_init(DravikEmblemChooser* self) {
  // GObject allocates and frees the private memory without running C++ constructors or
  // destructors, so the members are constructed in place here and destroyed by hand in finalize.
  self->priv = new (dravik_emblem_chooser_get_instance_private(self)) DravikEmblemChooserPrivate();
  DravikEmblemChooserPrivate* priv = self->priv;
  priv->size_group = kal::adopt(gtk_size_group_new(GTK_SIZE_GROUP_BOTH));

  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(self), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  // A null argument makes GTK create an adjustment. The scrolled window has none yet at this
  // point, and the viewport below is built on the pair.
  gtk_scrolled_window_set_hadjustment(GTK_SCROLLED_WINDOW(self), nullptr);
  gtk_scrolled_window_set_vadjustment(GTK_SCROLLED_WINDOW(self), nullptr);
  GtkWidget* viewport = gtk_viewport_new(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(self)),
                                         gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(self)));
  gtk_viewport_set_shadow_type(GTK_VIEWPORT(viewport), GTK_SHADOW_NONE);
  gtk_container_add(GTK_CONTAINER(self), viewport);
  gtk_widget_show(viewport);

  priv->table = ruk_wrap_table_new(TRUE);
  gtk_container_set_border_width(GTK_CONTAINER(priv->table), 6);
  gtk_container_add(GTK_CONTAINER(viewport), priv->table);
  gtk_widget_show(priv->table);
}

static void dravik_emblem_chooser_realize(GtkWidget* widget) {
  auto* self = DRAVIK_EMBLEM_CHOOSER(widget);
  GTK_WIDGET_CLASS(dravik_emblem_chooser_parent_class)->realize(widget);
  // The theme is not handed over by GTK, so a reference of our own is taken; unrealize gives it
  // back.
  self->priv->icon_theme = kal::ref(gtk_icon_theme_get_for_screen(gtk_widget_get_screen(widget)));
  self->priv->theme_changed = kal::Connection(
      self->priv->icon_theme.get(),
      g_signal_connect_swapped(self->priv->icon_theme.get(), "changed", G_CALLBACK(build_buttons), self));
  build_buttons(self);
}

static void dravik_emblem_chooser_unrealize(GtkWidget* widget) {
  auto* self = DRAVIK_EMBLEM_CHOOSER(widget);
  destroy_buttons(self);
  // The handler goes before the theme reference, so build_buttons() cannot be called with an empty
  // icon_theme.
  self->priv->theme_changed.disconnect();
  self->priv->icon_theme.reset();
  GTK_WIDGET_CLASS(dravik_emblem_chooser_parent_class)->unrealize(widget);
}

static void dravik_emblem_chooser_dispose(GObject* object) {
  // Lets go of the file and its "changed" handler while the widget is still whole. Dispose may run
  // more than once; a second call finds no file and returns early.
  dravik_emblem_chooser_set_file(DRAVIK_EMBLEM_CHOOSER(object), nullptr);
  G_OBJECT_CLASS(dravik_emblem_chooser_parent_class)->dispose(object);
}

static void dravik_emblem_chooser_finalize(GObject* object) {
  DRAVIK_EMBLEM_CHOOSER(object)->priv->~DravikEmblemChooserPrivate();
  G_OBJECT_CLASS(dravik_emblem_chooser_parent_class)->finalize(object);
}

static void dravik_emblem_chooser_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE: g_value_set_object(value, dravik_emblem_chooser_get_file(DRAVIK_EMBLEM_CHOOSER(object))); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_emblem_chooser_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_FILE:
      dravik_emblem_chooser_set_file(DRAVIK_EMBLEM_CHOOSER(object),
                                     static_cast<DravikFile*>(g_value_get_object(value)));
      break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec); break;
  }
}

static void dravik_emblem_chooser_class_init(DravikEmblemChooserClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->dispose = dravik_emblem_chooser_dispose;
  gobject_class->finalize = dravik_emblem_chooser_finalize;
  gobject_class->get_property = dravik_emblem_chooser_get_property;
  gobject_class->set_property = dravik_emblem_chooser_set_property;
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->realize = dravik_emblem_chooser_realize;
  widget_class->unrealize = dravik_emblem_chooser_unrealize;
  g_object_class_install_property(gobject_class, PROP_FILE,
                                  g_param_spec_object("file", "file", "file", DRAVIK_TYPE_FILE,
                                                      GParamFlags(G_PARAM_READWRITE | G_PARAM_STATIC_STRINGS)));
}

GtkWidget* dravik_emblem_chooser_new(void) {
  return GTK_WIDGET(g_object_new(DRAVIK_TYPE_EMBLEM_CHOOSER, nullptr));
}

// Also returns null while synchronize() is running, since the file is moved out of the field for
// that time.
DravikFile* dravik_emblem_chooser_get_file(DravikEmblemChooser* chooser) {
  kal_return_val_if_fail(DRAVIK_IS_EMBLEM_CHOOSER(chooser), NULL);
  return chooser->priv->file.get();
}

void dravik_emblem_chooser_set_file(DravikEmblemChooser* chooser, DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_EMBLEM_CHOOSER(chooser));
  kal_return_if_fail(file == NULL || DRAVIK_IS_FILE(file));
  DravikEmblemChooserPrivate* priv = chooser->priv;
  // Setting the same file again keeps the existing connection and leaves the marks untouched.
  if (priv->file.get() == file) return;
  priv->file_changed.disconnect();
  priv->file = kal::ref(file);
  if (file == nullptr) return;
  // Needs priv->file to be set already, as synchronize() returns at once without it.
  synchronize(chooser);
  priv->file_changed = kal::Connection(
      file, g_signal_connect_swapped(file, "changed", G_CALLBACK(synchronize), chooser));
}
