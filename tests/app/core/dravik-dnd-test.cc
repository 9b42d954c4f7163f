// The drop menu (its items for the offered actions, a choice, a cancel)
// and carrying drops out onto folders, programs and plain files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-dnd.h"
#include "config/kal-holders.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions-api/dravikx-provider-plugin.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"

namespace {

// A menu provider of a test extension, offering one drop action.
struct DndExtension {
  // Filled in by extension_initialize and handed out by address in extension_list_types, so the
  // object holding it has to outlive the provider registration.
  GType type = 0;
  std::vector<guint> asked;  // the number of files of each question
  int activated = 0;
};
DndExtension dnd_extension;

GList* extension_dnd_actions(DravikxMenuProvider*, GtkWidget*, DravikxFileInfo*, GList* files) {
  dnd_extension.asked.push_back(g_list_length(files));
  GtkAction* action = gtk_action_new("kal-test-extract", "E_xtract here", nullptr, nullptr);
  // The unary plus turns the lambda into a plain function pointer, which G_CALLBACK can cast. It
  // can therefore capture nothing, and the count goes through the namespace-level object.
  g_signal_connect(action, "activate", G_CALLBACK(+[](GtkAction*, gpointer) { ++dnd_extension.activated; }), nullptr);
  return g_list_append(nullptr, action);
}

void extension_initialize(DravikxProviderPlugin* plugin) {
  // Filled by position. The class and instance sizes are those of GObject because the type adds no
  // fields, and there is no class or instance initialiser to run.
  static const GTypeInfo info = {sizeof(GObjectClass), nullptr, nullptr, nullptr, nullptr, nullptr,
                                 sizeof(GObject),      0,       nullptr, nullptr};
  static const GInterfaceInfo menu_info = {
      [](gpointer iface, gpointer) {
        static_cast<DravikxMenuProviderIface*>(iface)->get_dnd_actions = extension_dnd_actions;
      },
      nullptr, nullptr};
  // The type id must be stored first, since adding the interface below takes it.
  dnd_extension.type =
      dravikx_provider_plugin_register_type(plugin, G_TYPE_OBJECT, "KalTestDndProvider", &info, GTypeFlags(0));
  dravikx_provider_plugin_add_interface(plugin, dnd_extension.type, DRAVIKX_TYPE_MENU_PROVIDER, &menu_info);
}

void extension_list_types(const GType** types, gint* n_types) {
  *types = &dnd_extension.type;
  *n_types = 1;
}

// What the drop menu showed, and the item to pick (-1: close it unchosen).
struct MenuScript {
  std::vector<std::string> labels;
  // Counts separators as well, because on_menu_map numbers every child of the menu from 0.
  int pick = -1;
};

// Emission hook for "map": it records the labels of a menu as it appears and queues the choice the
// script asks for. Returning TRUE keeps the hook installed for the next menu; FALSE would remove
// it after one emission.
gboolean on_menu_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer data) {
  auto* script = static_cast<MenuScript*>(data);
  GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
  // The hook sees the signal from every widget, windows and menu items included, and values[0] is
  // the emitter. Anything but a menu is passed over without dropping the hook.
  if (!object || !GTK_IS_MENU(object)) return TRUE;
  GList* children = gtk_container_get_children(GTK_CONTAINER(object));
  GtkWidget* picked = nullptr;
  int index = 0;
  for (GList* l = children; l; l = l->next, ++index) {
    // Separators are tested first and noted as "-". A stock item gives its stock id as label,
    // hence "gtk-cancel" in the expected lists.
    const gchar* label = GTK_IS_SEPARATOR_MENU_ITEM(l->data) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(l->data));
    script->labels.push_back(label ? label : "");
    if (index == script->pick) picked = GTK_WIDGET(l->data);
  }
  // Only the list cells are freed; the items still belong to the menu.
  g_list_free(children);
  struct Choice {
    GtkMenuShell* menu;
    GtkWidget* item;
  };
  // The hook runs inside the "map" emission, while the menu is still being shown, so the answer is
  // left to an idle callback in the main loop.
  g_idle_add([](gpointer p) -> gboolean {
    auto* choice = static_cast<Choice*>(p);
    // With pick at -1 no index matches, the item stays null and the menu is closed without a
    // choice.
    if (choice->item) gtk_menu_shell_activate_item(choice->menu, choice->item, TRUE);
    else gtk_menu_shell_deactivate(choice->menu);
    delete choice;
    return FALSE;
  }, new Choice{GTK_MENU_SHELL(object), picked});
  return TRUE;
}

class Dnd : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    // A skip leaves SetUp here, but TearDown still runs, which is why it tests hook_ and window_
    // before using them.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    kal::test::show_and_focus(window_);
    // Referencing the class makes sure its signals are registered; g_signal_lookup finds no id for
    // a class that was never initialised.
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    map_id_ = g_signal_lookup("map", GTK_TYPE_WIDGET);
    // The hook keeps the address of script_, so tests assign a new MenuScript into the member
    // instead of using one of their own.
    hook_ = g_signal_add_emission_hook(map_id_, 0, on_menu_map, &script_, nullptr);
  }
  void TearDown() override {
    if (hook_) g_signal_remove_emission_hook(map_id_, hook_);
    if (window_) gtk_widget_destroy(window_);
    auto application = kal::adopt(dravik_application_get());
    EXPECT_TRUE(wait_for([&] { return !dravik_application_has_windows(application.get()); }));
    application.reset();
    kal::test::run_until_idle();
    FileTest::TearDown();
  }

  // Keeps the order of the names. The caller frees the result with dravik_vfs_path_list_free.
  GList* paths(std::initializer_list<std::string> names) {
    GList* list = nullptr;
    for (const auto& n : names) list = g_list_append(list, dravik_vfs_path_new(n.c_str(), nullptr));
    return list;
  }
  static bool exists(const std::string& name) { return g_file_test(name.c_str(), G_FILE_TEST_EXISTS); }

  GtkWidget* window_ = nullptr;
  MenuScript script_;
  guint map_id_ = 0;
  gulong hook_ = 0;
};

TEST_F(Dnd, TheMenuOffersTheActionsGivenAndAnswersTheChoice) {
  auto folder = file_for(make_dir("dest"));
  GList* dropped = paths({make_file("a.txt")});
  struct Case {
    const char* name;
    GdkDragAction offered;
    // The index depends on what is offered: with copy and link, 1 is the link entry, but with all
    // three, 1 is move. With copy alone, 1 is the separator and 2 is cancel.
    int pick;
    std::vector<std::string> labels;
    GdkDragAction chosen;
  } cases[] = {
      {"copy and link, link chosen", GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_LINK), 1,
       {"_Copy here", "_Link here", "-", "gtk-cancel"}, GDK_ACTION_LINK},
      {"all three, move chosen", GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_LINK), 1,
       {"_Copy here", "_Move here", "_Link here", "-", "gtk-cancel"}, GDK_ACTION_MOVE},
      {"cancel chosen", GDK_ACTION_COPY, 2, {"_Copy here", "-", "gtk-cancel"}, GdkDragAction(0)},
      {"closed unchosen", GDK_ACTION_MOVE, -1, {"_Move here", "-", "gtk-cancel"}, GdkDragAction(0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with no labels; the hook appends, so those of the previous case would otherwise
    // remain.
    script_ = MenuScript();
    script_.pick = c.pick;
    // The choice comes back as the return value, so the idle callback queued by the hook has to
    // run during this call, and the labels are complete once it returns.
    GdkDragAction chosen = dravik_dnd_ask(window_, folder.get(), dropped, GDK_CURRENT_TIME, c.offered);
    EXPECT_EQ(script_.labels, c.labels);
    EXPECT_EQ(chosen, c.chosen);
  }
  dravik_vfs_path_list_free(dropped);
}

TEST_F(Dnd, ExtensionsAddTheirDropActionsForFilesTheyCanSee) {
  // Each test runs in a process of its own: the extension is there before
  // the first listing of providers.
  dravikx_provider_factory_add_builtin(extension_initialize, [] {}, extension_list_types);
  auto folder = file_for(make_dir("dest"));
  // Holding this file object is what sets known.txt apart from unknown.txt, which exists on disk
  // only. In the second case that one file is enough for the extension not to be asked at all.
  auto known = file_for(make_file("known.txt"));
  std::string unknown = make_file("unknown.txt");
  struct Case {
    const char* name;
    std::vector<std::string> dropped;
    int pick;
    std::vector<std::string> labels;
    std::vector<guint> asked;
    int activated;
  } cases[] = {
      {"every file known", {home() + "/known.txt"}, 2, {"_Copy here", "-", "E_xtract here", "-", "gtk-cancel"}, {1}, 1},
      {"one file not known yet",
       {home() + "/known.txt", unknown},
       -1,
       {"_Copy here", "-", "gtk-cancel"},
       {},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script_ = MenuScript();
    script_.pick = c.pick;
    // Only the records are cleared. The type id has to survive, as the provider is registered once
    // for both cases.
    dnd_extension.asked.clear();
    dnd_extension.activated = 0;
    GList* dropped = nullptr;
    for (const auto& d : c.dropped) dropped = g_list_append(dropped, dravik_vfs_path_new(d.c_str(), nullptr));
    GdkDragAction chosen = dravik_dnd_ask(window_, folder.get(), dropped, GDK_CURRENT_TIME, GDK_ACTION_COPY);
    EXPECT_EQ(chosen, 0) << "an extension's entry is no drag action";
    EXPECT_EQ(script_.labels, c.labels);
    EXPECT_EQ(dnd_extension.asked, c.asked);
    EXPECT_EQ(dnd_extension.activated, c.activated);
    dravik_vfs_path_list_free(dropped);
  }
}

TEST_F(Dnd, PerformStartsTheJobOrRunsTheProgram) {
  std::string record = home() + "/record";
  // The script writes its arguments to the record file, joined by echo and ended with a newline.
  // Mode 0755 makes it executable, unlike plain.txt.
  auto script = file_for(make_file("run.sh", "#!/bin/sh\necho \"$@\" > '" + record + "'\n", 0755));
  auto plain = file_for(make_file("plain.txt", "text"));
  auto folder = file_for(make_dir("dest"));
  std::string source = make_file("a.txt", "a");
  GList* dropped = paths({source});
  struct Case {
    const char* name;
    DravikFile* target;
    GdkDragAction action;
    gboolean started;
    std::string appears;  // "" nothing
    bool source_stays;
  } cases[] = {
      {"ask onto a folder", folder.get(), GDK_ACTION_ASK, FALSE, "", true},
      {"plain file", plain.get(), GDK_ACTION_COPY, FALSE, "", true},
      {"move onto a script runs it", script.get(), GDK_ACTION_MOVE, TRUE, record, true},
      {"copy into the folder", folder.get(), GDK_ACTION_COPY, TRUE, home() + "/dest/a.txt", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The result only tells whether something was started. The job or program finishes later, so
    // its outcome is waited for below.
    EXPECT_EQ(dravik_dnd_perform(window_, c.target, dropped, c.action, nullptr), c.started);
    if (!c.appears.empty()) {
      EXPECT_TRUE(wait_for([&] { return exists(c.appears); })) << c.appears;
    }
    // Holds for the move case too: dropping onto a program passes the path as an argument and
    // leaves the file where it is.
    EXPECT_EQ(exists(source), c.source_stays);
  }
  // The shell creates the record before echo writes to it, so the existence check in the loop can
  // pass on an empty file. This waits for the contents.
  EXPECT_TRUE(wait_for([&] { return read_file(record) == source + "\n"; })) << read_file(record);
  // plain.txt was only ever a drop target, so it must not turn up in the folder.
  EXPECT_FALSE(exists(home() + "/dest/plain.txt"));
  dravik_vfs_path_list_free(dropped);
}

}  // namespace
