// The interfaces between a window and its parts, through small parts made
// here: a navigator-and-component base widget and a view, a side pane and a
// location bar derived from it.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/dravik-component.h"
#include "app/core/dravik-file.h"
#include "app/core/dravik-location-bar.h"
#include "app/core/dravik-navigator.h"
#include "app/core/dravik-side-pane.h"
#include "app/core/dravik-view.h"
#include "tests/support/kal-gui.h"
#include "tests/vfs/vfs-fixture.h"

namespace {

// Shared by the slots of all the parts and by the signal handlers the tests connect. SetUp empties
// it before each test, and the tests compare it as a whole, so one more push in a slot changes the
// expected lists. Reading or writing a property of a part goes through the interface dispatchers
// and can add entries too.
std::vector<std::string> calls;  // what the parts were asked, in order

// ---- TestPart: a navigator and component -------------------------------

struct TestPart {
  // The parent instance must stay the first member: GObject treats a pointer to the part as a
  // pointer to its GtkEventBox, and the derived parts put a TestPart first for the same reason.
  GtkEventBox parent;
  // Null or a reference owned by the part. The setter swaps it and finalize drops it; the getter
  // lends it without adding one.
  DravikFile* current_directory;
  // The part's own copy of the list it was given, so the caller stays free to release its list
  // after the call.
  GList* selected_files;
  GtkUIManager* ui_manager;
};
struct TestPartClass {
  GtkEventBoxClass parent_class;
};

// GObject wants property ids above zero, hence PROP_0 as a filler. PROP_LAST_PART comes out as 4
// and is the first id the derived parts use for their own properties.
enum { PROP_0, PROP_CURRENT_DIRECTORY, PROP_SELECTED_FILES, PROP_UI_MANAGER, PROP_LAST_PART };

// Declared ahead because the type macro below names both functions inside the get_type function it
// defines.
void test_part_navigator_init(DravikNavigatorIface* iface);
void test_part_component_init(DravikComponentIface* iface);

// The navigator has to be added before the component: the component interface has the navigator as
// a prerequisite, and GObject refuses an interface whose prerequisites the type does not meet yet.
G_DEFINE_TYPE_WITH_CODE(TestPart, test_part, GTK_TYPE_EVENT_BOX,
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, test_part_navigator_init)
                            G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_COMPONENT, test_part_component_init))

#define TEST_PART(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), test_part_get_type(), TestPart))

void test_part_init(TestPart*) {}

// The derived parts set no finalize of their own and inherit this one, so it runs for a view, a
// side pane and a location bar as well. Chaining up comes last because the parent's finalize ends
// with the instance memory being freed.
void test_part_finalize(GObject* object) {
  TestPart* part = TEST_PART(object);
  if (part->current_directory != nullptr) g_object_unref(part->current_directory);
  dravikx_file_info_list_free(part->selected_files);
  if (part->ui_manager != nullptr) g_object_unref(part->ui_manager);
  G_OBJECT_CLASS(test_part_parent_class)->finalize(object);
}

// Values are fetched through the public dispatchers, not from the fields, so g_object_get tests
// the interface as well. The GValue takes its own reference to an object and its own copy of a
// boxed list, which is why the tests release what g_object_get hands them.
void test_part_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      g_value_set_object(value, dravik_navigator_get_current_directory(DRAVIK_NAVIGATOR(object)));
      break;
    case PROP_SELECTED_FILES:
      g_value_set_boxed(value, dravik_component_get_selected_files(DRAVIK_COMPONENT(object)));
      break;
    case PROP_UI_MANAGER:
      g_value_set_object(value, dravik_component_get_ui_manager(DRAVIK_COMPONENT(object)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

// What the GValue returns is only borrowed; the slots behind the dispatchers take their own
// reference or copy. A null value passes through the casts and clears the field.
void test_part_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  switch (id) {
    case PROP_CURRENT_DIRECTORY:
      dravik_navigator_set_current_directory(DRAVIK_NAVIGATOR(object), DRAVIK_FILE(g_value_get_object(value)));
      break;
    case PROP_SELECTED_FILES:
      dravik_component_set_selected_files(DRAVIK_COMPONENT(object), static_cast<GList*>(g_value_get_boxed(value)));
      break;
    case PROP_UI_MANAGER:
      dravik_component_set_ui_manager(DRAVIK_COMPONENT(object), GTK_UI_MANAGER(g_value_get_object(value)));
      break;
    default:
      G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void test_part_class_init(TestPartClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->finalize = test_part_finalize;
  gobject_class->get_property = test_part_get_property;
  gobject_class->set_property = test_part_set_property;
  // Overriding ties a property declared by the interface to an id of this class. GObject complains
  // about a class that implements an interface but leaves out one of its properties, so a new
  // property in the navigator or component needs a line here.
  g_object_class_override_property(gobject_class, PROP_CURRENT_DIRECTORY, "current-directory");
  g_object_class_override_property(gobject_class, PROP_SELECTED_FILES, "selected-files");
  g_object_class_override_property(gobject_class, PROP_UI_MANAGER, "ui-manager");
}

void test_part_navigator_init(DravikNavigatorIface* iface) {
  iface->get_current_directory = [](DravikNavigator* navigator) { return TEST_PART(navigator)->current_directory; };
  // The new file is referenced before the old one is released. If both are the same object and the
  // part holds the last reference, the other order would destroy it in between. The notification
  // follows the assignment, so a listener that reads the property sees the new directory.
  iface->set_current_directory = [](DravikNavigator* navigator, DravikFile* directory) {
    TestPart* part = TEST_PART(navigator);
    if (directory != nullptr) g_object_ref(directory);
    if (part->current_directory != nullptr) g_object_unref(part->current_directory);
    part->current_directory = directory;
    g_object_notify(G_OBJECT(part), "current-directory");
  };
  // This slot is the class handler of the "change-directory" signal. Its entry in the log lets a
  // test see whether it ran and whether it came after the connected handlers.
  iface->change_directory = [](DravikNavigator*, DravikFile*) { calls.push_back("class change-directory"); };
}

void test_part_component_init(DravikComponentIface* iface) {
  iface->get_selected_files = [](DravikComponent* component) { return TEST_PART(component)->selected_files; };
  // The files in the copy are the same objects as in the list passed in; only the list itself is
  // separate. A null list leaves the part with no selection.
  iface->set_selected_files = [](DravikComponent* component, GList* files) {
    TestPart* part = TEST_PART(component);
    dravikx_file_info_list_free(part->selected_files);
    part->selected_files = dravikx_file_info_list_copy(files);
    g_object_notify(G_OBJECT(part), "selected-files");
  };
  iface->get_ui_manager = [](DravikComponent* component) { return TEST_PART(component)->ui_manager; };
  // Same order as for the directory: reference the new manager, then release the old. Null leaves
  // the part without a manager.
  iface->set_ui_manager = [](DravikComponent* component, GtkUIManager* manager) {
    TestPart* part = TEST_PART(component);
    if (manager != nullptr) g_object_ref(manager);
    if (part->ui_manager != nullptr) g_object_unref(part->ui_manager);
    part->ui_manager = manager;
  };
}

// ---- TestView ----------------------------------------------------------

struct TestView {
  TestPart parent;
  gboolean show_hidden;
  // Set to normal by the instance init; the other fields rely on GObject handing out zero-filled
  // instances.
  DravikZoomLevel zoom_level;
  // The test that fills this list also frees it and resets the pointer before the view is
  // destroyed; nothing in the view releases it.
  GList* visible;  // the files "on screen", borrowed
};
struct TestViewClass {
  TestPartClass parent_class;
};

// Numbering goes on from the base part: loading is 4, statusbar-text 5, show-hidden 6, zoom-level
// 7 and view-flags 8.
enum { PROP_LOADING = PROP_LAST_PART, PROP_STATUSBAR_TEXT, PROP_VIEW_SHOW_HIDDEN, PROP_ZOOM_LEVEL, PROP_VIEW_FLAGS };

void test_view_view_init(DravikViewIface* iface);

// The view interface requires a widget and a component. Both come with the parent type, so only
// the view interface itself is added here.
G_DEFINE_TYPE_WITH_CODE(TestView, test_view, test_part_get_type(),
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_VIEW, test_view_view_init))

#define TEST_VIEW(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), test_view_get_type(), TestView))

void test_view_init(TestView* view) { view->zoom_level = DRAVIK_ZOOM_LEVEL_NORMAL; }

// No chaining up for the base part's ids is needed: GObject calls the get_property of the class
// that owns the property, so "current-directory" still reaches test_part_get_property. The flags
// are the constant 3, equal to the default the interface declares.
void test_view_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  DravikView* view = DRAVIK_VIEW(object);
  switch (id) {
    case PROP_LOADING: g_value_set_boolean(value, dravik_view_get_loading(view)); break;
    case PROP_STATUSBAR_TEXT: g_value_set_string(value, dravik_view_get_statusbar_text(view)); break;
    case PROP_VIEW_SHOW_HIDDEN: g_value_set_boolean(value, dravik_view_get_show_hidden(view)); break;
    case PROP_ZOOM_LEVEL: g_value_set_enum(value, dravik_view_get_zoom_level(view)); break;
    case PROP_VIEW_FLAGS: g_value_set_int(value, 3); break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

// "loading" and "statusbar-text" have no case because they are read-only, and GObject rejects a
// write to them before it gets here. A write to the flags is accepted and ignored.
void test_view_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  DravikView* view = DRAVIK_VIEW(object);
  switch (id) {
    case PROP_VIEW_SHOW_HIDDEN: dravik_view_set_show_hidden(view, g_value_get_boolean(value)); break;
    case PROP_ZOOM_LEVEL: dravik_view_set_zoom_level(view, DravikZoomLevel(g_value_get_enum(value))); break;
    case PROP_VIEW_FLAGS: break;
    default: G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
  }
}

void test_view_class_init(TestViewClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = test_view_get_property;
  gobject_class->set_property = test_view_set_property;
  g_object_class_override_property(gobject_class, PROP_LOADING, "loading");
  g_object_class_override_property(gobject_class, PROP_STATUSBAR_TEXT, "statusbar-text");
  g_object_class_override_property(gobject_class, PROP_VIEW_SHOW_HIDDEN, "show-hidden");
  g_object_class_override_property(gobject_class, PROP_ZOOM_LEVEL, "zoom-level");
  g_object_class_override_property(gobject_class, PROP_VIEW_FLAGS, "view-flags");
}

// Each slot logs its name before it does its work, so the log shows which dispatcher reached which
// slot, including the calls that only read.
void test_view_view_init(DravikViewIface* iface) {
  iface->get_loading = [](DravikView*) -> gboolean {
    calls.push_back("get_loading");
    return TRUE;
  };
  iface->get_statusbar_text = [](DravikView*) -> const gchar* {
    calls.push_back("get_statusbar_text");
    return "3 items";
  };
  iface->get_show_hidden = [](DravikView* view) {
    calls.push_back("get_show_hidden");
    return TEST_VIEW(view)->show_hidden;
  };
  iface->set_show_hidden = [](DravikView* view, gboolean show) {
    calls.push_back(show ? "set_show_hidden TRUE" : "set_show_hidden FALSE");
    TEST_VIEW(view)->show_hidden = show;
  };
  iface->get_zoom_level = [](DravikView* view) {
    calls.push_back("get_zoom_level");
    return TEST_VIEW(view)->zoom_level;
  };
  // The level is logged as its number, so the entry for DRAVIK_ZOOM_LEVEL_LARGER reads
  // "set_zoom_level 5".
  iface->set_zoom_level = [](DravikView* view, DravikZoomLevel level) {
    calls.push_back("set_zoom_level " + std::to_string(level));
    TEST_VIEW(view)->zoom_level = level;
  };
  // The default comes from the property declaration, so it is not repeated here.
  // g_object_class_find_property follows an override to the interface's own spec, which is what
  // makes the enum cast valid. The field is written directly, so a reset adds no "set_zoom_level"
  // entry.
  iface->reset_zoom_level = [](DravikView* view) {
    calls.push_back("reset_zoom_level");
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(view), "zoom-level");
    TEST_VIEW(view)->zoom_level = DravikZoomLevel(G_PARAM_SPEC_ENUM(pspec)->default_value);
  };
  iface->reload = [](DravikView*) { calls.push_back("reload"); };
  // With nothing visible it returns before touching the outputs. Otherwise each output that is
  // asked for gets a new reference for the caller to release; a list of one file gives that file
  // twice, with a reference for each.
  iface->get_visible_range = [](DravikView* view, DravikFile** start, DravikFile** end) -> gboolean {
    calls.push_back("get_visible_range");
    GList* visible = TEST_VIEW(view)->visible;
    if (visible == nullptr) return FALSE;
    if (start != nullptr) *start = DRAVIK_FILE(g_object_ref(visible->data));
    if (end != nullptr) *end = DRAVIK_FILE(g_object_ref(g_list_last(visible)->data));
    return TRUE;
  };
  iface->scroll_to_file = [](DravikView*, DravikFile* file, gboolean select, gboolean use_align, gfloat row,
                             gfloat col) {
    // All arguments go into one entry, so a swapped or dropped one shows up in the comparison. For
    // "beta" with TRUE, FALSE, 0.5 and 0.25 it reads "scroll_to_file beta 1 0 0.50 0.25".
    gchar* text = g_strdup_printf("scroll_to_file %s %d %d %.2f %.2f", dravik_vfs_path_get_name(file->info->path),
                                  select, use_align, row, col);
    calls.push_back(text);
    g_free(text);
  };
}

// ---- TestSidePane ------------------------------------------------------

struct TestSidePane {
  TestPart parent;
  gboolean show_hidden;
};
struct TestSidePaneClass {
  TestPartClass parent_class;
};

void test_side_pane_side_pane_init(DravikSidePaneIface* iface);

G_DEFINE_TYPE_WITH_CODE(TestSidePane, test_side_pane, test_part_get_type(),
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_SIDE_PANE, test_side_pane_side_pane_init))

#define TEST_SIDE_PANE(obj) (G_TYPE_CHECK_INSTANCE_CAST((obj), test_side_pane_get_type(), TestSidePane))

void test_side_pane_init(TestSidePane*) {}

// The pane has a single property of its own and uses PROP_LAST_PART itself as the id, without an
// enum. The same number means "loading" in the view, which does no harm since ids are looked up
// per class.
void test_side_pane_get_property(GObject* object, guint id, GValue* value, GParamSpec* pspec) {
  if (id == PROP_LAST_PART)
    g_value_set_boolean(value, dravik_side_pane_get_show_hidden(DRAVIK_SIDE_PANE(object)));
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

void test_side_pane_set_property(GObject* object, guint id, const GValue* value, GParamSpec* pspec) {
  if (id == PROP_LAST_PART)
    dravik_side_pane_set_show_hidden(DRAVIK_SIDE_PANE(object), g_value_get_boolean(value));
  else
    G_OBJECT_WARN_INVALID_PROPERTY_ID(object, id, pspec);
}

void test_side_pane_class_init(TestSidePaneClass* klass) {
  GObjectClass* gobject_class = G_OBJECT_CLASS(klass);
  gobject_class->get_property = test_side_pane_get_property;
  gobject_class->set_property = test_side_pane_set_property;
  g_object_class_override_property(gobject_class, PROP_LAST_PART, "show-hidden");
}

// Only the setter logs, so the two reads in the dispatcher test leave no entry. The "pane" prefix
// keeps these entries apart from those of the view.
void test_side_pane_side_pane_init(DravikSidePaneIface* iface) {
  iface->get_show_hidden = [](DravikSidePane* pane) { return TEST_SIDE_PANE(pane)->show_hidden; };
  iface->set_show_hidden = [](DravikSidePane* pane, gboolean show) {
    calls.push_back(show ? "pane set_show_hidden TRUE" : "pane set_show_hidden FALSE");
    TEST_SIDE_PANE(pane)->show_hidden = show;
  };
}

// ---- TestLocationBar: no class handler for "change-directory" ------------

struct TestLocationBar {
  TestPart parent;
};
struct TestLocationBarClass {
  TestPartClass parent_class;
};

void test_location_bar_location_bar_init(DravikLocationBarIface* iface);
void test_location_bar_navigator_init(DravikNavigatorIface* iface);

// The navigator is already implemented by the parent type. Naming it again gives the location bar
// a table of its own, in which a slot can differ from the parent's.
G_DEFINE_TYPE_WITH_CODE(TestLocationBar, test_location_bar, test_part_get_type(),
                        G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_LOCATION_BAR, test_location_bar_location_bar_init)
                            G_IMPLEMENT_INTERFACE(DRAVIK_TYPE_NAVIGATOR, test_location_bar_navigator_init))

void test_location_bar_init(TestLocationBar*) {}
// Nothing to override: the navigator and component properties are inherited from the base part,
// and the location bar interface declares none.
void test_location_bar_class_init(TestLocationBarClass*) {}

void test_location_bar_navigator_init(DravikNavigatorIface* iface) {
  // Takes over the parent's operations but leaves the signal's slot empty.
  auto* parent = static_cast<DravikNavigatorIface*>(g_type_interface_peek_parent(iface));
  iface->get_current_directory = parent->get_current_directory;
  iface->set_current_directory = parent->set_current_directory;
  // GObject starts this table as a copy of the parent's, so the slot has to be emptied explicitly.
  // Otherwise the bar would log "class change-directory" and the test that expects an empty log
  // would fail.
  iface->change_directory = nullptr;
}

void test_location_bar_location_bar_init(DravikLocationBarIface* iface) {
  // Null is logged as "(null)" because a std::string cannot be built from a null pointer. The
  // result tells the two cases apart: TRUE for any text, even an empty one, and FALSE for null.
  iface->accept_focus = [](DravikLocationBar*, const gchar* text) -> gboolean {
    calls.push_back(std::string("accept_focus ") + (text ? text : "(null)"));
    return text != nullptr;
  };
}

// ---- the tests -----------------------------------------------------------

class WindowPartInterfaces : public kal::test::VfsHomeTest {
 protected:
  // The skip returns from SetUp at once, so no files are made and the test body does not run.
  // TearDown still runs and then finds files_ empty.
  void SetUp() override {
    VfsHomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    calls.clear();
    for (const char* name : {"alpha", "beta", "gamma"}) {
      std::string dir = path(name);
      g_mkdir(dir.c_str(), 0755);
      files_.push_back(dravik_file_get_for_uri(dir.c_str(), nullptr));
      ASSERT_NE(files_.back(), nullptr) << dir;
    }
  }
  void TearDown() override {
    for (DravikFile* file : files_) g_object_unref(file);
    VfsHomeTest::TearDown();
  }

  // A new widget has a floating reference; sinking it makes it the test's own, to be given back
  // through destroy(). The cast is unchecked, so T must be the instance struct of the type passed
  // in.
  template <typename T>
  T* make(GType type) {
    return reinterpret_cast<T*>(g_object_ref_sink(g_object_new(type, nullptr)));
  }
  // Destroying the widget makes it let go of its surroundings but does not free it while the test
  // holds a reference. The unref gives that one up and lets finalize run.
  static void destroy(gpointer widget) {
    gtk_widget_destroy(GTK_WIDGET(widget));
    g_object_unref(widget);
  }

  // Folders alpha, beta and gamma at indexes 0, 1 and 2, with one reference each that TearDown
  // drops.
  std::vector<DravikFile*> files_;
};

TEST_F(WindowPartInterfaces, TypesCarryTheirNamesAndPrerequisites) {
  struct Case {
    GType type;
    const char* name;
    std::vector<GType> prerequisites;
  } cases[] = {
      {DRAVIK_TYPE_NAVIGATOR, "DravikNavigator", {G_TYPE_OBJECT}},
      {DRAVIK_TYPE_COMPONENT, "DravikComponent", {DRAVIK_TYPE_NAVIGATOR}},
      {DRAVIK_TYPE_VIEW, "DravikView", {GTK_TYPE_WIDGET, DRAVIK_TYPE_COMPONENT}},
      {DRAVIK_TYPE_SIDE_PANE, "DravikSidePane", {GTK_TYPE_WIDGET, DRAVIK_TYPE_COMPONENT}},
      {DRAVIK_TYPE_LOCATION_BAR, "DravikLocationBar", {DRAVIK_TYPE_COMPONENT}},
  };
  // Only the presence of the expected types is checked, not the exact list: a prerequisite that is
  // itself an interface brings its own prerequisites along, so the list found can be longer.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(g_type_name(c.type), c.name);
    EXPECT_TRUE(G_TYPE_IS_INTERFACE(c.type));
    guint n = 0;
    GType* prerequisites = g_type_interface_prerequisites(c.type, &n);
    std::vector<GType> found(prerequisites, prerequisites + n);
    g_free(prerequisites);
    for (GType expected : c.prerequisites)
      EXPECT_NE(std::find(found.begin(), found.end(), expected), found.end()) << g_type_name(expected);
  }
}

TEST_F(WindowPartInterfaces, PropertiesAsTheWindowExpectsThem) {
  struct Case {
    GType iface;
    const char* name;
    GType value_type;
    bool writable;
    const char* default_value;  // as g_strdup_value_contents prints it
  } cases[] = {
      {DRAVIK_TYPE_NAVIGATOR, "current-directory", DRAVIK_TYPE_FILE, true, "NULL"},
      {DRAVIK_TYPE_COMPONENT, "selected-files", DRAVIKX_TYPE_FILE_INFO_LIST, true, "NULL"},
      {DRAVIK_TYPE_COMPONENT, "ui-manager", GTK_TYPE_UI_MANAGER, true, "NULL"},
      {DRAVIK_TYPE_VIEW, "loading", G_TYPE_BOOLEAN, false, "FALSE"},
      {DRAVIK_TYPE_VIEW, "statusbar-text", G_TYPE_STRING, false, "NULL"},
      {DRAVIK_TYPE_VIEW, "show-hidden", G_TYPE_BOOLEAN, true, "FALSE"},
      {DRAVIK_TYPE_VIEW, "zoom-level", DRAVIK_TYPE_ZOOM_LEVEL, true, "((DravikZoomLevel) DRAVIK_ZOOM_LEVEL_NORMAL)"},
      {DRAVIK_TYPE_VIEW, "view-flags", G_TYPE_INT, true, "3"},
      {DRAVIK_TYPE_SIDE_PANE, "show-hidden", G_TYPE_BOOLEAN, true, "FALSE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference makes GObject initialise the interface, and its properties are declared during
    // that step. Without it the lookup could come up empty when no implementing class has been
    // used yet.
    gpointer iface = g_type_default_interface_ref(c.iface);
    GParamSpec* pspec = g_object_interface_find_property(iface, c.name);
    ASSERT_NE(pspec, nullptr);
    EXPECT_EQ(G_PARAM_SPEC_VALUE_TYPE(pspec), c.value_type);
    EXPECT_STREQ(g_param_spec_get_nick(pspec), c.name);
    EXPECT_STREQ(g_param_spec_get_blurb(pspec), c.name);
    EXPECT_TRUE(pspec->flags & G_PARAM_READABLE);
    EXPECT_EQ((pspec->flags & G_PARAM_WRITABLE) != 0, c.writable);
    // Comparing printed text lets one table hold defaults of different types. An enum prints with
    // its type and value name, a null pointer as "NULL".
    gchar* text = g_strdup_value_contents(g_param_spec_get_default_value(pspec));
    EXPECT_STREQ(text, c.default_value);
    g_free(text);
    g_type_default_interface_unref(iface);
  }
  gpointer view = g_type_default_interface_ref(DRAVIK_TYPE_VIEW);
  auto* flags = G_PARAM_SPEC_INT(g_object_interface_find_property(view, "view-flags"));
  EXPECT_EQ(flags->minimum, 0);
  EXPECT_EQ(flags->maximum, 16);
  g_type_default_interface_unref(view);

  // A location bar adds no property of its own.
  gpointer bar = g_type_default_interface_ref(DRAVIK_TYPE_LOCATION_BAR);
  guint n = 0;
  g_free(g_object_interface_list_properties(bar, &n));
  EXPECT_EQ(n, 0u);
  g_type_default_interface_unref(bar);
}

TEST_F(WindowPartInterfaces, CurrentDirectoryLendsTheFileAndMayBeCleared) {
  auto* part = make<TestPart>(test_part_get_type());
  DravikNavigator* navigator = DRAVIK_NAVIGATOR(part);
  kal::test::LogCapture log;

  EXPECT_EQ(dravik_navigator_get_current_directory(navigator), nullptr);
  dravik_navigator_set_current_directory(navigator, files_[0]);
  // Taken after the set, so the part's own reference is already counted and any increase below
  // would come from the getter.
  guint refs = G_OBJECT(files_[0])->ref_count;
  EXPECT_EQ(dravik_navigator_get_current_directory(navigator), files_[0]);
  EXPECT_EQ(G_OBJECT(files_[0])->ref_count, refs);  // no reference added

  g_object_set(part, "current-directory", files_[1], nullptr);
  EXPECT_EQ(dravik_navigator_get_current_directory(navigator), files_[1]);
  DravikFile* got = nullptr;
  g_object_get(part, "current-directory", &got, nullptr);
  EXPECT_EQ(got, files_[1]);
  g_object_unref(got);

  // The window clears every part while it is being destroyed.
  g_object_set(part, "current-directory", nullptr, nullptr);
  EXPECT_EQ(dravik_navigator_get_current_directory(navigator), nullptr);
  EXPECT_TRUE(log.messages().empty()) << log.dump();
  destroy(part);
}

TEST_F(WindowPartInterfaces, ChangeDirectoryRunsHandlersBeforeTheClassSlot) {
  // The signals come with the first class that implements the interface.
  auto* part = make<TestPart>(test_part_get_type());
  GSignalQuery query;
  g_signal_query(g_signal_lookup("change-directory", DRAVIK_TYPE_NAVIGATOR), &query);
  // Only the run stage is compared; other signal flags may be set without failing the test.
  EXPECT_EQ(query.signal_flags & (G_SIGNAL_RUN_FIRST | G_SIGNAL_RUN_LAST), G_SIGNAL_RUN_LAST);
  EXPECT_EQ(query.return_type, G_TYPE_NONE);
  ASSERT_EQ(query.n_params, 1u);
  // The static scope bit may be mixed into a parameter type and has to be masked off before
  // comparing with the plain type.
  EXPECT_EQ(query.param_types[0] & ~G_SIGNAL_TYPE_STATIC_SCOPE, DRAVIK_TYPE_FILE);
  g_signal_query(g_signal_lookup("popup-folder-menu", DRAVIK_TYPE_NAVIGATOR), &query);
  EXPECT_EQ(query.signal_flags & G_SIGNAL_RUN_LAST, G_SIGNAL_RUN_LAST);
  EXPECT_EQ(query.n_params, 0u);

  // Nobody listens yet: only the part's own slot runs.
  dravik_navigator_change_directory(DRAVIK_NAVIGATOR(part), files_[2]);
  EXPECT_EQ(calls, std::vector<std::string>{"class change-directory"});

  calls.clear();
  // The plus sign turns the lambda into a plain function pointer, which G_CALLBACK needs for its
  // cast. It works only while the lambda captures nothing, so it logs to the global list.
  g_signal_connect(part, "change-directory", G_CALLBACK(+[](DravikNavigator*, DravikFile* file, gpointer) {
                     calls.push_back(std::string("window ") + dravik_vfs_path_get_name(file->info->path));
                   }),
                   nullptr);
  g_signal_connect(part, "popup-folder-menu",
                   G_CALLBACK(+[](DravikNavigator*, gpointer) { calls.push_back("window popup"); }), nullptr);
  dravik_navigator_change_directory(DRAVIK_NAVIGATOR(part), files_[2]);
  dravik_navigator_popup_folder_menu(DRAVIK_NAVIGATOR(part));
  EXPECT_EQ(calls, (std::vector<std::string>{"window gamma", "class change-directory", "window popup"}));
  destroy(part);
}

TEST_F(WindowPartInterfaces, SignalsExistOnceForEveryImplementer) {
  kal::test::LogCapture log;
  // Initialising the interface for several classes registers nothing twice.
  auto* bar = make<TestLocationBar>(test_location_bar_get_type());
  auto* view = make<TestView>(test_view_get_type());
  guint id = g_signal_lookup("change-directory", DRAVIK_TYPE_NAVIGATOR);
  EXPECT_NE(id, 0u);
  // Looked up through an implementing class, the name resolves to the signal of the interface, so
  // the id must be the same.
  EXPECT_EQ(g_signal_lookup("change-directory", test_location_bar_get_type()), id);
  EXPECT_EQ(g_signal_lookup("change-directory", test_view_get_type()), id);

  // A part without a class slot, that no window listens to: nothing happens.
  dravik_navigator_change_directory(DRAVIK_NAVIGATOR(bar), files_[0]);
  dravik_navigator_popup_folder_menu(DRAVIK_NAVIGATOR(bar));
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(log.messages().empty()) << log.dump();
  destroy(bar);
  destroy(view);
}

TEST_F(WindowPartInterfaces, ComponentSelectionAndUiManagerGoThroughTheSlots) {
  auto* part = make<TestPart>(test_part_get_type());
  DravikComponent* component = DRAVIK_COMPONENT(part);
  EXPECT_EQ(dravik_component_get_selected_files(component), nullptr);

  // The list nodes belong to the test and the files to files_, so a plain g_list_free is enough at
  // the end.
  GList* selection = g_list_append(g_list_append(nullptr, files_[0]), files_[2]);
  dravik_component_set_selected_files(component, selection);
  GList* held = dravik_component_get_selected_files(component);
  ASSERT_EQ(g_list_length(held), 2u);
  EXPECT_EQ(held->data, files_[0]);
  EXPECT_EQ(held->next->data, files_[2]);

  // The property carries the same boxed list.
  GList* via_property = nullptr;
  g_object_get(part, "selected-files", &via_property, nullptr);
  ASSERT_EQ(g_list_length(via_property), 2u);
  EXPECT_EQ(via_property->next->data, files_[2]);
  dravikx_file_info_list_free(via_property);
  g_object_set(part, "selected-files", nullptr, nullptr);
  EXPECT_EQ(dravik_component_get_selected_files(component), nullptr);
  g_list_free(selection);

  GtkUIManager* manager = gtk_ui_manager_new();
  dravik_component_set_ui_manager(component, manager);
  EXPECT_EQ(dravik_component_get_ui_manager(component), manager);
  GtkUIManager* got = nullptr;
  g_object_get(part, "ui-manager", &got, nullptr);
  EXPECT_EQ(got, manager);
  g_object_unref(got);
  // Clearing makes the part drop its reference; the test still holds the one from
  // gtk_ui_manager_new and releases it below.
  dravik_component_set_ui_manager(component, nullptr);  // out of the menus again
  EXPECT_EQ(dravik_component_get_ui_manager(component), nullptr);
  g_object_unref(manager);
  destroy(part);
}

TEST_F(WindowPartInterfaces, ViewDispatchersReachEverySlot) {
  auto* test_view = make<TestView>(test_view_get_type());
  DravikView* view = DRAVIK_VIEW(test_view);

  EXPECT_TRUE(dravik_view_get_loading(view));
  EXPECT_STREQ(dravik_view_get_statusbar_text(view), "3 items");
  dravik_view_set_show_hidden(view, TRUE);
  EXPECT_TRUE(dravik_view_get_show_hidden(view));
  dravik_view_set_zoom_level(view, DRAVIK_ZOOM_LEVEL_LARGER);
  EXPECT_EQ(dravik_view_get_zoom_level(view), DRAVIK_ZOOM_LEVEL_LARGER);
  dravik_view_reset_zoom_level(view);
  EXPECT_EQ(dravik_view_get_zoom_level(view), DRAVIK_ZOOM_LEVEL_NORMAL);
  dravik_view_reload(view);
  dravik_view_scroll_to_file(view, files_[1], TRUE, FALSE, 0.5f, 0.25f);
  // The whole list is compared, so a dispatcher that reached a wrong slot or called one twice
  // would fail here. "get_zoom_level" stands there twice because the level is read once after the
  // set and once after the reset.
  EXPECT_EQ(calls, (std::vector<std::string>{"get_loading", "get_statusbar_text", "set_show_hidden TRUE",
                                             "get_show_hidden", "set_zoom_level 5", "get_zoom_level",
                                             "reset_zoom_level", "get_zoom_level", "reload",
                                             "scroll_to_file beta 1 0 0.50 0.25"}));

  // Nothing visible: FALSE, and the outputs are left alone.
  DravikFile* start = files_[0];
  DravikFile* end = files_[0];
  EXPECT_FALSE(dravik_view_get_visible_range(view, &start, &end));
  EXPECT_EQ(start, files_[0]);
  EXPECT_EQ(end, files_[0]);

  // The first and last nodes are what the slot reports: beta as start and gamma as end.
  test_view->visible = g_list_append(g_list_append(nullptr, files_[1]), files_[2]);
  guint refs = G_OBJECT(files_[1])->ref_count;
  ASSERT_TRUE(dravik_view_get_visible_range(view, &start, &end));
  EXPECT_EQ(start, files_[1]);
  EXPECT_EQ(end, files_[2]);
  EXPECT_EQ(G_OBJECT(files_[1])->ref_count, refs + 1);  // the caller's to release
  g_object_unref(start);
  g_object_unref(end);
  g_list_free(test_view->visible);
  test_view->visible = nullptr;

  // The window binds these properties.
  g_object_set(test_view, "zoom-level", DRAVIK_ZOOM_LEVEL_SMALLEST, "show-hidden", FALSE, nullptr);
  EXPECT_EQ(test_view->zoom_level, DRAVIK_ZOOM_LEVEL_SMALLEST);
  EXPECT_FALSE(test_view->show_hidden);
  destroy(test_view);
}

TEST_F(WindowPartInterfaces, SidePaneAndLocationBarDispatchers) {
  auto* pane = make<TestSidePane>(test_side_pane_get_type());
  dravik_side_pane_set_show_hidden(DRAVIK_SIDE_PANE(pane), TRUE);
  EXPECT_TRUE(dravik_side_pane_get_show_hidden(DRAVIK_SIDE_PANE(pane)));
  // This write goes through the pane's set_property and the dispatcher to the slot, which is why
  // "pane set_show_hidden FALSE" is expected in the log although the setter is not called
  // directly.
  g_object_set(pane, "show-hidden", FALSE, nullptr);
  EXPECT_FALSE(dravik_side_pane_get_show_hidden(DRAVIK_SIDE_PANE(pane)));

  auto* bar = make<TestLocationBar>(test_location_bar_get_type());
  EXPECT_TRUE(dravik_location_bar_accept_focus(DRAVIK_LOCATION_BAR(bar), "/tmp/"));
  EXPECT_FALSE(dravik_location_bar_accept_focus(DRAVIK_LOCATION_BAR(bar), nullptr));
  EXPECT_EQ(calls, (std::vector<std::string>{"pane set_show_hidden TRUE", "pane set_show_hidden FALSE",
                                             "accept_focus /tmp/", "accept_focus (null)"}));
  destroy(pane);
  destroy(bar);
}

}  // namespace
