/*
 * Base widget for renamers: it keeps a name and a help URL, passes the real work to the class
 * functions and can store a subclass's settings without code in the subclass. Saving walks the
 * object's properties, turns those declared below this class into text and puts them into a hash
 * table; loading walks the same properties and reads the text back under the same keys. Subclasses
 * override process to produce new names and can call dravikx_renamer_changed to emit "changed".
 */
#include "extensions-api/dravikx-renamer.h"

#include <glib/gi18n-lib.h>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-private.h"

// Both strings are copies owned by the renamer and freed in finalize; either may be null.
struct _DravikxRenamerPrivate {
  gchar* help_url;
  gchar* name;
};

namespace {

enum { PROP_0, PROP_HELP_URL, PROP_NAME };
// LAST_SIGNAL is no signal; it gives the size of the id array below.
enum { CHANGED, LAST_SIGNAL };

guint renamer_signals[LAST_SIGNAL];

void warn_invalid_property_id(GObject* object, guint property_id, GParamSpec* pspec) {
  g_warning("%s: invalid %s id %u for \"%s\" of type '%s' in '%s'", "dravikx-renamer", "property", property_id,
            pspec->name, G_PARAM_SPEC_TYPE_NAME(pspec), G_OBJECT_TYPE_NAME(object));
}

// "offset-mode" is kept under "OffsetMode".
gchar* settings_key(const gchar* property_name) {
  GString* key = g_string_sized_new(32);
  // Starts as true so that the first letter is raised as well. A dash is dropped and raises the
  // letter after it; nothing else splits words, so "a_b" becomes "A_b". The names "a-b" and "aB"
  // would both give "AB", so a subclass must not declare such a pair.
  bool upper = true;
  for (const gchar* p = property_name; *p != '\0'; ++p) {
    if (*p == '-') {
      upper = true;
      continue;
    }
    g_string_append_c(key, upper ? g_ascii_toupper(*p) : *p);
    upper = false;
  }
  // Frees the GString but keeps its text, which the caller must free.
  return g_string_free(key, FALSE);
}

// The properties a subclass declared; the base class's own ("help-url",
// "name") are never part of the settings.
bool is_subclass_property(const GParamSpec* pspec) {
  // The first test is needed because g_type_is_a also holds for the base type itself. Properties
  // inherited from the GTK classes fail the second test, as their owners do not derive from the
  // renamer.
  return pspec->owner_type != DRAVIKX_TYPE_RENAMER && g_type_is_a(pspec->owner_type, DRAVIKX_TYPE_RENAMER);
}

}  // namespace

G_DEFINE_ABSTRACT_TYPE_WITH_PRIVATE(DravikxRenamer, dravikx_renamer, GTK_TYPE_VBOX)

static void dravikx_renamer_constructed(GObject* object) {
  // GObject calls this after the construct properties are set, so a name passed to g_object_new is
  // already stored and the type name below fills in only when there was none.
  if (G_OBJECT_CLASS(dravikx_renamer_parent_class)->constructed != nullptr)
    G_OBJECT_CLASS(dravikx_renamer_parent_class)->constructed(object);

  DravikxRenamer* renamer = DRAVIKX_RENAMER(object);
  gtk_container_set_border_width(GTK_CONTAINER(renamer), 12);
  gtk_box_set_homogeneous(GTK_BOX(renamer), FALSE);
  gtk_box_set_spacing(GTK_BOX(renamer), 6);

  // Every renamer shows some name in the dialog's chooser.
  if (renamer->priv->name == nullptr) renamer->priv->name = g_strdup(G_OBJECT_TYPE_NAME(object));
}

static void dravikx_renamer_finalize(GObject* object) {
  DravikxRenamer* renamer = DRAVIKX_RENAMER(object);
  g_free(renamer->priv->help_url);
  g_free(renamer->priv->name);
  G_OBJECT_CLASS(dravikx_renamer_parent_class)->finalize(object);
}

static void dravikx_renamer_get_property(GObject* object, guint prop_id, GValue* value, GParamSpec* pspec) {
  DravikxRenamer* renamer = DRAVIKX_RENAMER(object);
  switch (prop_id) {
    case PROP_HELP_URL:
      g_value_set_string(value, dravikx_renamer_get_help_url(renamer));
      break;
    case PROP_NAME:
      g_value_set_string(value, dravikx_renamer_get_name(renamer));
      break;
    default:
      warn_invalid_property_id(object, prop_id, pspec);
      break;
  }
}

static void dravikx_renamer_set_property(GObject* object, guint prop_id, const GValue* value, GParamSpec* pspec) {
  DravikxRenamer* renamer = DRAVIKX_RENAMER(object);
  switch (prop_id) {
    case PROP_HELP_URL:
      dravikx_renamer_set_help_url(renamer, g_value_get_string(value));
      break;
    case PROP_NAME:
      dravikx_renamer_set_name(renamer, g_value_get_string(value));
      break;
    default:
      warn_invalid_property_id(object, prop_id, pspec);
      break;
  }
}

static gchar* dravikx_renamer_real_process(DravikxRenamer*, DravikxFileInfo*, const gchar* text, guint) {
  // By default the name stays as it is. The result is a new string even then, so that a caller can
  // free it whichever class made it.
  return g_strdup(text);
}

static void dravikx_renamer_real_load(DravikxRenamer* renamer, GHashTable* settings) {
  guint n_pspecs = 0;
  // The holder frees just the array; the property descriptions in it belong to the class.
  kal::GMem<GParamSpec*> pspecs(g_object_class_list_properties(G_OBJECT_GET_CLASS(renamer), &n_pspecs));
  for (guint i = 0; i < n_pspecs; ++i) {
    GParamSpec* pspec = pspecs.get()[i];
    if (!is_subclass_property(pspec)) continue;
    // Skips types for which no conversion from a string is registered.
    if (!g_value_type_transformable(G_TYPE_STRING, pspec->value_type)) continue;
    // A property that cannot be set now is not a setting.
    if ((pspec->flags & G_PARAM_WRITABLE) == 0 || (pspec->flags & G_PARAM_CONSTRUCT_ONLY) != 0) continue;

    kal::GChars key(settings_key(pspec->name));
    auto* text = static_cast<const gchar*>(g_hash_table_lookup(settings, key.get()));
    // A setting that was not saved leaves the property at its present value.
    if (text == nullptr) continue;

    GValue src = G_VALUE_INIT;
    GValue dst = G_VALUE_INIT;
    g_value_init(&src, G_TYPE_STRING);
    // Borrows the text from the table without copying it, which works because src is unset before
    // this pass ends.
    g_value_set_static_string(&src, text);
    g_value_init(&dst, pspec->value_type);
    // Text that cannot be converted is passed over, and the property keeps its value.
    if (g_value_transform(&src, &dst)) g_object_set_property(G_OBJECT(renamer), pspec->name, &dst);
    g_value_unset(&dst);
    g_value_unset(&src);
  }
}

// The mirror of load, with the conversion going the other way. An integer property "offset" with
// the value 5 is stored under "Offset" as the text "5".
static void dravikx_renamer_real_save(DravikxRenamer* renamer, GHashTable* settings) {
  guint n_pspecs = 0;
  kal::GMem<GParamSpec*> pspecs(g_object_class_list_properties(G_OBJECT_GET_CLASS(renamer), &n_pspecs));
  for (guint i = 0; i < n_pspecs; ++i) {
    GParamSpec* pspec = pspecs.get()[i];
    if (!is_subclass_property(pspec)) continue;
    if (!g_value_type_transformable(pspec->value_type, G_TYPE_STRING)) continue;
    // Being readable is enough to be saved, so a construct-only property is written too, although
    // load passes over it.
    if ((pspec->flags & G_PARAM_READABLE) == 0) continue;

    GValue value = G_VALUE_INIT;
    GValue text = G_VALUE_INIT;
    g_value_init(&value, pspec->value_type);
    g_value_init(&text, G_TYPE_STRING);
    g_object_get_property(G_OBJECT(renamer), pspec->name, &value);
    // Enumerations are written by their value names, which load reads back.
    if (g_value_transform(&value, &text)) {
      const gchar* s = g_value_get_string(&text);
      // The table takes over both new strings, so it should be made with functions that free its
      // keys and values. A null value is replaced by a real string, since load takes a null lookup
      // for a missing setting.
      g_hash_table_replace(settings, settings_key(pspec->name), g_strdup(s != nullptr ? s : ""));
    }
    g_value_unset(&text);
    g_value_unset(&value);
  }
}

static void dravikx_renamer_class_init(DravikxRenamerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->constructed = dravikx_renamer_constructed;
  gobject_class->finalize = dravikx_renamer_finalize;
  gobject_class->get_property = dravikx_renamer_get_property;
  gobject_class->set_property = dravikx_renamer_set_property;

  // Defaults for subclasses, whose own class setup runs later and may replace them. A null
  // get_actions means that the renamer offers no actions.
  klass->process = dravikx_renamer_real_process;
  klass->load = dravikx_renamer_real_load;
  klass->save = dravikx_renamer_real_save;
  klass->get_actions = nullptr;

  g_object_class_install_property(gobject_class, PROP_HELP_URL,
                                  g_param_spec_string("help-url", _("Help URL"),
                                                      _("The URL to the documentation of the renamer"), nullptr,
                                                      G_PARAM_READWRITE));
  // As a construct property the name is set on every new object, with null if none was given;
  // constructed then supplies the type name.
  g_object_class_install_property(
      gobject_class, PROP_NAME,
      g_param_spec_string("name", _("Name"), _("The user visible name of the renamer"), nullptr,
                          GParamFlags(G_PARAM_READWRITE | G_PARAM_CONSTRUCT)));

  // The class's own changed function, if set, runs before the handlers connected to the signal,
  // which carries no arguments.
  renamer_signals[CHANGED] =
      g_signal_new(g_intern_static_string("changed"), G_TYPE_FROM_CLASS(klass), G_SIGNAL_RUN_FIRST,
                   G_STRUCT_OFFSET(DravikxRenamerClass, changed), nullptr, nullptr, g_cclosure_marshal_VOID__VOID,
                   G_TYPE_NONE, 0);
}

static void dravikx_renamer_init(DravikxRenamer* renamer) {
  renamer->priv = static_cast<DravikxRenamerPrivate*>(dravikx_renamer_get_instance_private(renamer));
  renamer->priv->help_url = nullptr;
  renamer->priv->name = nullptr;
}

const gchar* dravikx_renamer_get_help_url(DravikxRenamer* renamer) {
  kal_return_val_if_fail(DRAVIKX_IS_RENAMER (renamer), nullptr);
  // Still owned by the renamer: the pointer is good until the URL is next set or the renamer is
  // finalized.
  return renamer->priv->help_url;
}

void dravikx_renamer_set_help_url(DravikxRenamer* renamer, const gchar* help_url) {
  kal_return_if_fail(DRAVIKX_IS_RENAMER (renamer));
  // The new copy is made before the old string is freed, so passing in the pointer from
  // dravikx_renamer_get_help_url works. Null clears the URL.
  gchar* old = renamer->priv->help_url;
  renamer->priv->help_url = g_strdup(help_url);
  g_free(old);
  g_object_notify(G_OBJECT(renamer), "help-url");
}

const gchar* dravikx_renamer_get_name(DravikxRenamer* renamer) {
  kal_return_val_if_fail(DRAVIKX_IS_RENAMER (renamer), nullptr);
  return renamer->priv->name;
}

void dravikx_renamer_set_name(DravikxRenamer* renamer, const gchar* name) {
  kal_return_if_fail(DRAVIKX_IS_RENAMER (renamer));
  gchar* old = renamer->priv->name;
  renamer->priv->name = g_strdup(name);
  // Freed last for the same reason as in dravikx_renamer_set_help_url: name may point into the old
  // string.
  g_free(old);
  g_object_notify(G_OBJECT(renamer), "name");
}

gchar* dravikx_renamer_process(DravikxRenamer* renamer, DravikxFileInfo* file, const gchar* text, guint index) {
  kal_return_val_if_fail(DRAVIKX_IS_FILE_INFO (file), nullptr);
  kal_return_val_if_fail(DRAVIKX_IS_RENAMER (renamer), nullptr);
  // The length -1 checks up to the terminating zero, so process functions can rely on valid UTF-8.
  kal_return_val_if_fail(g_utf8_validate (text, -1, NULL), nullptr);
  // Called without a null test, unlike load and save, because the base class supplies a default; a
  // subclass must not set this slot to null.
  return DRAVIKX_RENAMER_GET_CLASS(renamer)->process(renamer, file, text, index);
}

void dravikx_renamer_load(DravikxRenamer* renamer, GHashTable* settings) {
  kal_return_if_fail(DRAVIKX_IS_RENAMER (renamer));
  kal_return_if_fail(settings != NULL);
  DravikxRenamerClass* klass = DRAVIKX_RENAMER_GET_CLASS(renamer);
  // A subclass can switch loading off by setting the slot to null; the settings are then ignored.
  if (klass->load != nullptr) klass->load(renamer, settings);
}

void dravikx_renamer_save(DravikxRenamer* renamer, GHashTable* settings) {
  kal_return_if_fail(DRAVIKX_IS_RENAMER (renamer));
  kal_return_if_fail(settings != NULL);
  DravikxRenamerClass* klass = DRAVIKX_RENAMER_GET_CLASS(renamer);
  // With a null slot nothing is written and the table stays as it was.
  if (klass->save != nullptr) klass->save(renamer, settings);
}

GList* dravikx_renamer_get_actions(DravikxRenamer* renamer, GtkWindow* window, GList* files) {
  kal_return_val_if_fail(DRAVIKX_IS_RENAMER (renamer), nullptr);
  kal_return_val_if_fail(window == NULL || GTK_IS_WINDOW (window), nullptr);
  DravikxRenamerClass* klass = DRAVIKX_RENAMER_GET_CLASS(renamer);
  // Null is also the empty GList, so callers need no special case for a renamer without actions.
  if (klass->get_actions == nullptr) return nullptr;
  GList* actions = klass->get_actions(renamer, window, files);
  dravikx_object_list_take_reference(actions, renamer);
  return actions;
}

void dravikx_renamer_changed(DravikxRenamer* renamer) {
  kal_return_if_fail(DRAVIKX_IS_RENAMER (renamer));
  g_signal_emit(renamer, renamer_signals[CHANGED], 0);
}
