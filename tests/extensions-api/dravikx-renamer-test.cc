/*
 * Exercises the renamer base class through three small subclasses: one with a string and an enum
 * property, one that derives from it and adds numbers and a switch, and one that overrides nothing
 * and so shows the defaults. The tests call the public functions, which check their arguments and
 * then reach the subclass through its class struct, and they compare results, log messages and
 * reference counts. Settings travel as a string table: save fills it from the subclass properties,
 * load writes it back, and the last test sends it through an rc file in between. The fixture owns
 * the widgets it makes and has to set up GTK and the value transforms before a renamer is created.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/core/dravik-value-transforms.h"
#include "config/kal-holders.h"
#include "config/velk-rc.h"
#include "extensions-api/dravikx-renamer.h"
#include "tests/extensions-api/test-file-info.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

typedef enum {
  KAL_TEST_OFFSET_MODE_LEFT,
  KAL_TEST_OFFSET_MODE_RIGHT,
} KalTestOffsetMode;

// Registers the enum on the first call and returns the stored type afterwards. g_once_init_enter
// lets one thread through while the variable is 0 and makes others wait until g_once_init_leave
// stores the nonzero type.
static GType kal_test_offset_mode_get_type() {
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    // Static because the type system keeps the pointer and does not copy the array; the all-null
    // entry ends it. The second column is the full value name, which is the form that saved
    // settings use, not the short nick such as "right".
    static const GEnumValue values[] = {
        {KAL_TEST_OFFSET_MODE_LEFT, "KAL_TEST_OFFSET_MODE_LEFT", "left"},
        {KAL_TEST_OFFSET_MODE_RIGHT, "KAL_TEST_OFFSET_MODE_RIGHT", "right"},
        {0, nullptr, nullptr},
    };
    g_once_init_leave(&type, g_enum_register_static("KalTestOffsetMode", values));
  }
  return type;
}

// "text" and "offset-mode"; process puts the text before the name and
// counts its calls; get_actions offers one action.
typedef struct {
  DravikxRenamer parent_instance;
  // Owned by the renamer and null until the property is set. The default "" in the property's spec
  // is not applied, since the property has no construct flag.
  gchar* text;
  KalTestOffsetMode offset_mode;
  // Shows whether a process call got past the base class's argument checks.
  int process_calls;
} KalTestTextRenamer;
typedef struct {
  DravikxRenamerClass parent_class;
} KalTestTextRenamerClass;

// Adds numbers and a switch below the text renamer.
typedef struct {
  // Deriving from the text renamer spreads the settings over two class levels, so saving has to
  // collect properties from both.
  KalTestTextRenamer parent_instance;
  gint start;
  guint step;
  gboolean enabled;
} KalTestNumberRenamer;
typedef struct {
  KalTestTextRenamerClass parent_class;
} KalTestNumberRenamerClass;

// Overrides nothing.
typedef struct {
  DravikxRenamer parent_instance;
} KalTestBareRenamer;
typedef struct {
  DravikxRenamerClass parent_class;
} KalTestBareRenamerClass;

G_DEFINE_TYPE(KalTestTextRenamer, kal_test_text_renamer, DRAVIKX_TYPE_RENAMER)
G_DEFINE_TYPE(KalTestNumberRenamer, kal_test_number_renamer, kal_test_text_renamer_get_type())
G_DEFINE_TYPE(KalTestBareRenamer, kal_test_bare_renamer, DRAVIKX_TYPE_RENAMER)

enum { PROP_0, PROP_TEXT, PROP_OFFSET_MODE, PROP_START, PROP_STEP, PROP_ENABLED };

// GObject calls the accessor of the class that installed a property. "text" and "offset-mode"
// therefore arrive here even for a number renamer, whose class sets accessors of its own.
static void text_renamer_get_property(GObject* object, guint id, GValue* value, GParamSpec*) {
  auto* self = reinterpret_cast<KalTestTextRenamer*>(object);
  if (id == PROP_TEXT) g_value_set_string(value, self->text);
  if (id == PROP_OFFSET_MODE) g_value_set_enum(value, self->offset_mode);
}

static void text_renamer_set_property(GObject* object, guint id, const GValue* value, GParamSpec*) {
  auto* self = reinterpret_cast<KalTestTextRenamer*>(object);
  if (id == PROP_TEXT) {
    // The old string is released before the field gets the copy; g_value_dup_string gives null for
    // a null value, which process copes with.
    g_free(self->text);
    self->text = g_value_dup_string(value);
  }
  if (id == PROP_OFFSET_MODE) self->offset_mode = KalTestOffsetMode(g_value_get_enum(value));
}

static void kal_test_text_renamer_finalize(GObject* object) {
  g_free(reinterpret_cast<KalTestTextRenamer*>(object)->text);
  // Chaining up has to come last, since the parent's finalize leads to the instance memory being
  // freed.
  G_OBJECT_CLASS(kal_test_text_renamer_parent_class)->finalize(object);
}

static void kal_test_text_renamer_class_init(KalTestTextRenamerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = kal_test_text_renamer_finalize;
  // The accessors are set before the properties are installed: GObject refuses a readable or
  // writable property on a class that lacks the matching accessor.
  gobject_class->get_property = text_renamer_get_property;
  gobject_class->set_property = text_renamer_set_property;
  g_object_class_install_property(gobject_class, PROP_TEXT,
                                  g_param_spec_string("text", "Text", "Text", "", G_PARAM_READWRITE));
  g_object_class_install_property(
      gobject_class, PROP_OFFSET_MODE,
      g_param_spec_enum("offset-mode", "Offset mode", "Offset mode", kal_test_offset_mode_get_type(),
                        KAL_TEST_OFFSET_MODE_LEFT, G_PARAM_READWRITE));
  DravikxRenamerClass* renamer_class = DRAVIKX_RENAMER_CLASS(klass);
  renamer_class->process = [](DravikxRenamer* renamer, DravikxFileInfo*, const gchar* text, guint index) -> gchar* {
    auto* self = reinterpret_cast<KalTestTextRenamer*>(renamer);
    ++self->process_calls;
    // With text "new-", name "a.txt" and index 3 this gives "new-a.txt3". The string is newly
    // allocated and the caller frees it.
    return g_strdup_printf("%s%s%u", self->text != nullptr ? self->text : "", text, index);
  };
  renamer_class->get_actions = [](DravikxRenamer*, GtkWindow*, GList*) -> GList* {
    // A new action on each call, whose one reference goes to the caller along with the list.
    return g_list_append(nullptr, gtk_action_new("renamer-action", "Renamer action", nullptr, nullptr));
  };
}

static void kal_test_text_renamer_init(KalTestTextRenamer*) {}

static void number_renamer_get_property(GObject* object, guint id, GValue* value, GParamSpec*) {
  auto* self = reinterpret_cast<KalTestNumberRenamer*>(object);
  if (id == PROP_START) g_value_set_int(value, self->start);
  if (id == PROP_STEP) g_value_set_uint(value, self->step);
  if (id == PROP_ENABLED) g_value_set_boolean(value, self->enabled);
}

static void number_renamer_set_property(GObject* object, guint id, const GValue* value, GParamSpec*) {
  auto* self = reinterpret_cast<KalTestNumberRenamer*>(object);
  if (id == PROP_START) self->start = g_value_get_int(value);
  if (id == PROP_STEP) self->step = g_value_get_uint(value);
  if (id == PROP_ENABLED) self->enabled = g_value_get_boolean(value);
}

static void kal_test_number_renamer_class_init(KalTestNumberRenamerClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  // Replaces only this class's accessors. The class struct starts as a copy of the parent's, so
  // process, get_actions and finalize carry over from the text renamer.
  gobject_class->get_property = number_renamer_get_property;
  gobject_class->set_property = number_renamer_set_property;
  g_object_class_install_property(gobject_class, PROP_START,
                                  g_param_spec_int("start", "Start", "Start", -1000, 1000, 1, G_PARAM_READWRITE));
  // The property is called "step-size" while the field is step; the settings key StepSize follows
  // the property name.
  g_object_class_install_property(gobject_class, PROP_STEP,
                                  g_param_spec_uint("step-size", "Step", "Step", 0, 1000000, 1, G_PARAM_READWRITE));
  g_object_class_install_property(gobject_class, PROP_ENABLED,
                                  g_param_spec_boolean("enabled", "Enabled", "Enabled", TRUE, G_PARAM_READWRITE));
}

static void kal_test_number_renamer_init(KalTestNumberRenamer* self) {
  // These repeat the defaults of the property specs, which GObject does not write into the fields
  // for properties without a construct flag. Left at zero, an untouched renamer would contradict
  // its own declared defaults.
  self->start = 1;
  self->step = 1;
  self->enabled = TRUE;
}

static void kal_test_bare_renamer_class_init(KalTestBareRenamerClass*) {}
static void kal_test_bare_renamer_init(KalTestBareRenamer*) {}

namespace {

using kal::test::LogCapture;
using kal::test::ref_count;
using kal::test::Watch;

using Settings = std::map<std::string, std::string>;

// The table frees its keys and values with g_free, so whatever goes in has to be allocated, hence
// the g_strdup calls at the insertions.
GHashTable* new_table() { return g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free); }

// Copies the entries into an ordered map, so two tables compare by content whatever their hash
// order. Values must not be null, as each becomes a std::string.
Settings to_map(GHashTable* table) {
  Settings result;
  GHashTableIter iter;
  gpointer key, value;
  g_hash_table_iter_init(&iter, table);
  while (g_hash_table_iter_next(&iter, &key, &value))
    result[static_cast<const char*>(key)] = static_cast<const char*>(value);
  return result;
}

// Renamers are widgets: held sunk, destroyed at the end.
class Renamer : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dravik_register_value_transforms();
  }
  void TearDown() override {
    // After a skip the vector is empty and nothing happens here. Otherwise destroy makes the
    // widget let go of its children and surroundings, and the unref then drops the reference that
    // make took.
    for (GtkWidget* w : widgets_) {
      gtk_widget_destroy(w);
      g_object_unref(w);
    }
    HomeTest::TearDown();
  }
  // Takes property names and values in pairs, ended by a null name; without a first name there is
  // no list to read. The values are untyped variadic arguments and must match the property's type,
  // as in 1000u for the unsigned "step-size".
  DravikxRenamer* make(GType type, const char* first_property = nullptr, ...) {
    va_list args;
    va_start(args, first_property);
    auto* renamer = DRAVIKX_RENAMER(g_object_new_valist(type, first_property, args));
    va_end(args);
    // Turns the floating reference into the fixture's own, so a new renamer has a count of 1.
    // ActionsAreTiedToTheRenamer counts from there.
    g_object_ref_sink(renamer);
    widgets_.push_back(GTK_WIDGET(renamer));
    return renamer;
  }
  std::vector<GtkWidget*> widgets_;
};

TEST_F(Renamer, ConstructionNamesAndLaysOutTheBox) {
  EXPECT_STREQ(g_type_name(DRAVIKX_TYPE_RENAMER), "DravikxRenamer");
  EXPECT_TRUE(G_TYPE_IS_ABSTRACT(DRAVIKX_TYPE_RENAMER));
  EXPECT_TRUE(g_type_is_a(DRAVIKX_TYPE_RENAMER, GTK_TYPE_VBOX));

  // Without a "name" property the renamer answers with its type name.
  DravikxRenamer* unnamed = make(kal_test_bare_renamer_get_type());
  EXPECT_STREQ(dravikx_renamer_get_name(unnamed), "KalTestBareRenamer");
  EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(unnamed)), 12u);
  EXPECT_FALSE(gtk_box_get_homogeneous(GTK_BOX(unnamed)));
  EXPECT_EQ(gtk_box_get_spacing(GTK_BOX(unnamed)), 6);

  DravikxRenamer* named = make(kal_test_bare_renamer_get_type(), "name", "Numbering", "help-url", "help:x", nullptr);
  EXPECT_STREQ(dravikx_renamer_get_name(named), "Numbering");
  EXPECT_STREQ(dravikx_renamer_get_help_url(named), "help:x");

  int notified = 0;
  // The swapped connection passes &notified as the handler's first argument, which is why the
  // lambda takes an int pointer. The unary plus turns the lambda into the function pointer that
  // G_CALLBACK can cast.
  g_signal_connect_swapped(named, "notify::help-url", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
  g_signal_connect_swapped(named, "notify::name", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
  // Null is a valid value that clears the URL. It counts as a change, so this call and the
  // renaming below give the two notifications expected.
  dravikx_renamer_set_help_url(named, nullptr);
  dravikx_renamer_set_name(named, "Other");
  EXPECT_EQ(dravikx_renamer_get_help_url(named), nullptr);
  // g_object_get returns a copy of the string that the caller frees, unlike
  // dravikx_renamer_get_name, whose result is used here without freeing.
  gchar* name = nullptr;
  g_object_get(named, "name", &name, nullptr);
  EXPECT_STREQ(name, "Other");
  g_free(name);
  EXPECT_EQ(notified, 2);

  int changed = 0;
  g_signal_connect_swapped(named, "changed", G_CALLBACK(+[](int* n) { ++*n; }), &changed);
  dravikx_renamer_changed(named);
  EXPECT_EQ(changed, 1);
}

TEST_F(Renamer, ProcessChecksItsArgumentsBeforeTheSubclass) {
  auto* renamer = reinterpret_cast<KalTestTextRenamer*>(make(kal_test_text_renamer_get_type(), "text", "new-", nullptr));
  auto file = kal::adopt(kal::test::file_info_new("a.txt"));
  gchar* result = dravikx_renamer_process(DRAVIKX_RENAMER(renamer), file.get(), "a.txt", 3);
  EXPECT_STREQ(result, "new-a.txt3");
  g_free(result);

  struct Case {
    DravikxRenamer* renamer;
    DravikxFileInfo* file;
    const char* text;
    const char* message;
  };
  // Both wrong pointers refer to live GObjects of another type, so the type checks can read a
  // valid instance and say no.
  auto* not_file = reinterpret_cast<DravikxFileInfo*>(renamer);
  auto* not_renamer = reinterpret_cast<DravikxRenamer*>(file.get());
  // Each case breaks one argument and keeps the others valid. The bytes 0xff and 0xfe never occur
  // in UTF-8, so that text fails validation.
  const Case cases[] = {
      {DRAVIKX_RENAMER(renamer), not_file, "a", "assertion 'DRAVIKX_IS_FILE_INFO (file)' failed"},
      {not_renamer, file.get(), "a", "assertion 'DRAVIKX_IS_RENAMER (renamer)' failed"},
      {DRAVIKX_RENAMER(renamer), file.get(), "bad\xff\xfe", "assertion 'g_utf8_validate (text, -1, NULL)' failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    LogCapture log;
    EXPECT_EQ(dravikx_renamer_process(c.renamer, c.file, c.text, 0), nullptr);
    EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, std::string("dravikx_renamer_process: ") + c.message)) << log.dump();
  }
  // Only the valid call at the top reached the subclass; the three refused ones did not.
  EXPECT_EQ(renamer->process_calls, 1);
}

TEST_F(Renamer, DefaultsCopyTheTextAndOfferNoActions) {
  DravikxRenamer* bare = make(kal_test_bare_renamer_get_type());
  auto file = kal::adopt(kal::test::file_info_new("a.txt"));
  // The default process ignores the index and returns a separate copy, which the caller frees. The
  // umlaut takes a multibyte character through the UTF-8 check.
  gchar* result = dravikx_renamer_process(bare, file.get(), "Ärger.txt", 0);
  EXPECT_STREQ(result, "Ärger.txt");
  g_free(result);
  GList* files = g_list_append(nullptr, file.get());
  // Null is accepted as the window, so the null result here is the default answer and not a
  // refused call.
  EXPECT_EQ(dravikx_renamer_get_actions(bare, nullptr, files), nullptr);

  // The default settings of a renamer without properties of its own are empty.
  GHashTable* settings = new_table();
  dravikx_renamer_save(bare, settings);
  // The renamer does have properties from its base classes, such as "name" and "border-width", and
  // none of them may turn up in the table.
  EXPECT_EQ(g_hash_table_size(settings), 0u);
  g_hash_table_unref(settings);
  g_list_free(files);
}

TEST_F(Renamer, ActionsAreTiedToTheRenamer) {
  DravikxRenamer* renamer = make(kal_test_text_renamer_get_type());
  auto file = kal::adopt(kal::test::file_info_new("a.txt"));
  GList* files = g_list_append(nullptr, file.get());
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);

  GList* actions = dravikx_renamer_get_actions(renamer, GTK_WINDOW(window), files);
  ASSERT_EQ(g_list_length(actions), 1u);
  EXPECT_EQ(g_object_get_qdata(G_OBJECT(actions->data), g_quark_from_static_string("dravikx-object-list")), renamer);
  // One reference from the fixture and one from the tie on the single action. Freeing the action
  // below brings the count back to 1.
  EXPECT_EQ(ref_count(renamer), 2u);
  g_list_free_full(actions, g_object_unref);
  EXPECT_EQ(ref_count(renamer), 1u);

  GtkWidget* not_window = gtk_label_new("x");
  g_object_ref_sink(not_window);
  LogCapture log;
  EXPECT_EQ(dravikx_renamer_get_actions(renamer, reinterpret_cast<GtkWindow*>(not_window), files), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL,
                      "dravikx_renamer_get_actions: assertion 'window == NULL || GTK_IS_WINDOW (window)' failed"))
      << log.dump();
  g_object_unref(not_window);
  gtk_widget_destroy(window);
  g_list_free(files);
}

// Only the subclass's properties are settings, under CamelCase keys.
TEST_F(Renamer, SaveWritesExactlyTheSubclassProperties) {
  DravikxRenamer* renamer = make(kal_test_text_renamer_get_type(), "text", "x-", "offset-mode",
                                 KAL_TEST_OFFSET_MODE_RIGHT, "help-url", "help:y", nullptr);
  GHashTable* settings = new_table();
  // An older value under a key that save writes has to be replaced, not kept. The table frees the
  // old string itself.
  g_hash_table_insert(settings, g_strdup("Text"), g_strdup("stale"));
  dravikx_renamer_save(renamer, settings);
  // The whole map is compared, so an additional key would fail the test too. "help-url" was set
  // above but belongs to the base class and must be missing.
  EXPECT_EQ(to_map(settings), (Settings{{"Text", "x-"}, {"OffsetMode", "KAL_TEST_OFFSET_MODE_RIGHT"}}));
  g_hash_table_unref(settings);

  LogCapture log;
  // Save and load each refuse a null table with the same condition, which makes the two messages
  // counted below.
  dravikx_renamer_save(renamer, nullptr);
  dravikx_renamer_load(renamer, nullptr);
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "assertion 'settings != NULL' failed"), 2) << log.dump();
}

TEST_F(Renamer, LoadingAnEmptyTableChangesNothing) {
  DravikxRenamer* renamer = make(kal_test_number_renamer_get_type(), "text", "keep", "start", 7, nullptr);
  GHashTable* settings = new_table();
  GHashTable* before = new_table();
  dravikx_renamer_save(renamer, before);
  int notified = 0;
  // Connected without a property name, so a change notification for any property raises the count,
  // including those of the base classes.
  g_signal_connect_swapped(renamer, "notify", G_CALLBACK(+[](int* n) { ++*n; }), &notified);
  dravikx_renamer_load(renamer, settings);
  EXPECT_EQ(notified, 0);
  GHashTable* after = new_table();
  dravikx_renamer_save(renamer, after);
  // The saved state is compared as well, because a value could change without a notification.
  EXPECT_EQ(to_map(before), to_map(after));
  g_hash_table_unref(settings);
  g_hash_table_unref(before);
  g_hash_table_unref(after);
}

// The bulk renamer keeps settings in "Dravik/renamerrc", one group per type.
TEST_F(Renamer, SettingsSurviveARoundTripThroughTheRcFile) {
  // Every value differs from what a new number renamer starts with (no text, left, 1, 1, TRUE), so
  // a setting that load missed would show at the end. The equals sign, the semicolon and the
  // umlaut in the text test whether the rc file keeps such characters intact.
  DravikxRenamer* original =
      make(kal_test_number_renamer_get_type(), "text", "Holiday = 2026; ü", "offset-mode", KAL_TEST_OFFSET_MODE_RIGHT,
           "start", -12, "step-size", 1000u, "enabled", FALSE, nullptr);
  GHashTable* saved = new_table();
  dravikx_renamer_save(original, saved);
  EXPECT_EQ(to_map(saved), (Settings{{"Text", "Holiday = 2026; ü"},
                                     {"OffsetMode", "KAL_TEST_OFFSET_MODE_RIGHT"},
                                     {"Start", "-12"},
                                     {"StepSize", "1000"},
                                     {"Enabled", "FALSE"}}));

  const char* group = G_OBJECT_TYPE_NAME(original);
  {
    VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/renamerrc", FALSE);
    ASSERT_NE(rc, nullptr);
    velk_rc_set_group(rc, group);
    for (const auto& [key, value] : to_map(saved)) velk_rc_write_entry(rc, key.c_str(), value.c_str());
    // Closed before the file is read back as text, so that the check sees the entries on disk and
    // not a state held in memory.
    velk_rc_close(rc);
  }
  std::string text = read_file(home() + "/.config/Dravik/renamerrc");
  EXPECT_NE(text.find("[KalTestNumberRenamer]"), std::string::npos) << text;
  EXPECT_NE(text.find("OffsetMode=KAL_TEST_OFFSET_MODE_RIGHT"), std::string::npos) << text;

  GHashTable* loaded = new_table();
  {
    VelkRc* rc = velk_rc_config_open(VELK_RESOURCE_CONFIG, "Dravik/renamerrc", TRUE);
    ASSERT_NE(rc, nullptr);
    // The holder frees the string vector at the end of the block. The loop below also accepts a
    // null vector, in which case the comparison of the maps reports the missing entries.
    kal::GStrv keys(velk_rc_get_entries(rc, group));
    velk_rc_set_group(rc, group);
    for (gchar** k = keys.get(); k != nullptr && *k != nullptr; ++k)
      g_hash_table_insert(loaded, g_strdup(*k), g_strdup(velk_rc_read_entry(rc, *k, "")));
    velk_rc_close(rc);
  }
  EXPECT_EQ(to_map(loaded), to_map(saved));

  auto* fresh = reinterpret_cast<KalTestNumberRenamer*>(make(kal_test_number_renamer_get_type()));
  // The strings are converted back to the type of each property: "-12" to an int, "1000" to an
  // unsigned, "FALSE" to a boolean and the value name to the enum.
  dravikx_renamer_load(DRAVIKX_RENAMER(fresh), loaded);
  EXPECT_STREQ(fresh->parent_instance.text, "Holiday = 2026; ü");
  EXPECT_EQ(fresh->parent_instance.offset_mode, KAL_TEST_OFFSET_MODE_RIGHT);
  EXPECT_EQ(fresh->start, -12);
  EXPECT_EQ(fresh->step, 1000u);
  EXPECT_FALSE(fresh->enabled);
  // The base class's properties are never restored from settings.
  EXPECT_STREQ(dravikx_renamer_get_name(DRAVIKX_RENAMER(fresh)), "KalTestNumberRenamer");

  g_hash_table_unref(saved);
  g_hash_table_unref(loaded);
}

}  // namespace
