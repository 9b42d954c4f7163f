/*
 * Runs the dravik_* helpers on live GTK, ATK and GObject objects and reads the outcome back
 * through the libraries' own getters, so a helper is not used to judge itself. Tests share a
 * fixture that skips them when no display can be opened. Object lifetimes are observed through a
 * weak reference that flips a bool. The two menu tests block inside the runner, so they first
 * queue a timer whose callback closes the menu from within the runner's nested loop, and they
 * check the recorded results once the call returns.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-gobject-extensions.h"
#include "app/core/dravik-gtk-extensions.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

class GtkHelpers : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // Skipping inside SetUp also keeps the test body from running, so the bodies can use GTK
    // without checking for a display themselves.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
};

void watch(gpointer object, bool* gone) {
  *gone = false;
  // The notification comes when the object is disposed, so an explicit destroy sets the flag just
  // as dropping the last reference does. The lambda captures nothing, which lets it convert to the
  // plain function pointer GLib expects; the flag travels as user data.
  g_object_weak_ref(G_OBJECT(object), [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, gone);
}

// The RGB of the pixel in the middle of a pixbuf.
guint32 centre_rgb(GdkPixbuf* pixbuf) {
  // Rows are stepped by the rowstride, not by width times channels, because rows may carry
  // padding. For a 16 by 16 pixbuf with 3 channels the offset is 8 rowstrides plus 8 * 3 = 24
  // bytes.
  const guchar* p = gdk_pixbuf_get_pixels(pixbuf) +
                    gdk_pixbuf_get_height(pixbuf) / 2 * gdk_pixbuf_get_rowstride(pixbuf) +
                    gdk_pixbuf_get_width(pixbuf) / 2 * gdk_pixbuf_get_n_channels(pixbuf);
  // A fourth channel is ignored, so pixbufs with and without alpha can be compared. The bytes ff,
  // 00, 00 give 0xff0000.
  return guint32(p[0]) << 16 | guint32(p[1]) << 8 | p[2];
}

TEST_F(GtkHelpers, ActionTooltipAndSensitivity) {
  GtkActionGroup* group = gtk_action_group_new("test");
  GtkAction* action = gtk_action_new("open", "Open", nullptr, nullptr);
  gtk_action_group_add_action(group, action);

  // The text is a printf-style format, so the number and the quoted name must both show up in the
  // property read back below.
  dravik_gtk_action_set_tooltip(action, "Open %d files in \"%s\"", 3, "Music");
  gchar* tooltip = nullptr;
  g_object_get(action, "tooltip", &tooltip, nullptr);
  EXPECT_STREQ(tooltip, "Open 3 files in \"Music\"");
  g_free(tooltip);

  // The group finds the action by its name. Starting with FALSE matters, because a new action is
  // already sensitive and a lone TRUE would prove nothing.
  dravik_gtk_action_group_set_action_sensitive(group, "open", FALSE);
  EXPECT_FALSE(gtk_action_get_sensitive(action));
  dravik_gtk_action_group_set_action_sensitive(group, "open", TRUE);
  EXPECT_TRUE(gtk_action_get_sensitive(action));

  g_object_unref(action);
  g_object_unref(group);
}

TEST_F(GtkHelpers, UiManagerFindsTheFirstActionInGroupOrder) {
  GtkUIManager* manager = gtk_ui_manager_new();
  GtkActionGroup* first = gtk_action_group_new("first");
  GtkActionGroup* second = gtk_action_group_new("second");
  GtkAction* first_copy = gtk_action_new("copy", "Copy", nullptr, nullptr);
  GtkAction* second_copy = gtk_action_new("copy", "Copy", nullptr, nullptr);
  GtkAction* paste = gtk_action_new("paste", "Paste", nullptr, nullptr);
  gtk_action_group_add_action(first, first_copy);
  gtk_action_group_add_action(second, second_copy);
  gtk_action_group_add_action(second, paste);
  gtk_ui_manager_insert_action_group(manager, second, 0);
  // Position 0 puts a group at the front, so inserting "second" before "first" yields the order
  // first, second. With the insertions swapped, "copy" would resolve to the other action.
  gtk_ui_manager_insert_action_group(manager, first, 0);  // now ahead of "second"

  EXPECT_EQ(dravik_gtk_ui_manager_get_action_by_name(manager, "copy"), first_copy);
  // "paste" exists in the second group alone, so the search has to go on past a group that lacks
  // the name.
  EXPECT_EQ(dravik_gtk_ui_manager_get_action_by_name(manager, "paste"), paste);
  EXPECT_EQ(dravik_gtk_ui_manager_get_action_by_name(manager, "cut"), nullptr);

  // These calls drop the references from creation. Groups hold their own on their actions, and the
  // manager on its groups, so the order of release does not matter.
  for (auto* object : {G_OBJECT(first_copy), G_OBJECT(second_copy), G_OBJECT(paste), G_OBJECT(first),
                       G_OBJECT(second), G_OBJECT(manager)})
    g_object_unref(object);
}

TEST_F(GtkHelpers, IconFactoryTakesFilesByAbsolutePathAndOtherNamesFromTheTheme) {
  // A red square as the file source.
  std::string png = path("red.png");
  GdkPixbuf* red = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, 16, 16);
  // The fill colour is packed as RGBA. This pixbuf has no alpha, so the last byte is ignored and
  // the centre reads back as 0xff0000. The fill is needed because a new pixbuf's pixels are
  // uninitialised.
  gdk_pixbuf_fill(red, 0xff0000ff);
  ASSERT_TRUE(gdk_pixbuf_save(red, png.c_str(), "png", nullptr, nullptr));
  g_object_unref(red);

  GtkIconFactory* factory = gtk_icon_factory_new();
  dravik_gtk_icon_factory_insert_icon(factory, "test-file", png.c_str());
  dravik_gtk_icon_factory_insert_icon(factory, "test-themed", "user-home");

  GtkStyle* style = gtk_widget_get_default_style();
  auto render = [&](const char* stock_id) -> GdkPixbuf* {
    GtkIconSet* set = gtk_icon_factory_lookup(factory, stock_id);
    if (set == nullptr) return nullptr;
    // The icon set from the lookup is borrowed, while the rendered pixbuf is a new reference that
    // the caller must release.
    return gtk_icon_set_render_icon(set, style, GTK_TEXT_DIR_LTR, GTK_STATE_NORMAL, GTK_ICON_SIZE_MENU,
                                    nullptr, nullptr);
  };

  GdkPixbuf* from_file = render("test-file");
  ASSERT_NE(from_file, nullptr);
  EXPECT_EQ(centre_rgb(from_file), 0xff0000u);
  g_object_unref(from_file);

  GdkPixbuf* themed = render("test-themed");
  ASSERT_NE(themed, nullptr);
  // Loading the icon at the width that was rendered lets both pixbufs come from the same size of
  // the theme's icon, so their centre pixels can be compared.
  GdkPixbuf* expected = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), "user-home",
                                                 gdk_pixbuf_get_width(themed), GtkIconLookupFlags(0), nullptr);
  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(centre_rgb(themed), centre_rgb(expected));
  g_object_unref(expected);
  g_object_unref(themed);

  g_object_unref(factory);
}

TEST_F(GtkHelpers, LabelBecomesTheAccessibleLabelOfTheWidget) {
  // Sinking the floating box gives the test a reference of its own. The label and the entry belong
  // to the box and go away with it.
  GtkWidget* box = g_object_ref_sink(gtk_hbox_new(FALSE, 0));
  GtkWidget* label = gtk_label_new("Name:");
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(box), label);
  gtk_container_add(GTK_CONTAINER(box), entry);

  dravik_gtk_label_set_a11y_relation(GTK_LABEL(label), entry);

  // The relation set is a new reference, but the relation and its target array are borrowed from
  // it, so the set is released after the last check.
  AtkRelationSet* relations = atk_object_ref_relation_set(gtk_widget_get_accessible(label));
  AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, ATK_RELATION_LABEL_FOR);
  ASSERT_NE(relation, nullptr);
  GPtrArray* targets = atk_relation_get_target(relation);
  ASSERT_EQ(targets->len, 1u);
  EXPECT_EQ(g_ptr_array_index(targets, 0), gtk_widget_get_accessible(entry));
  g_object_unref(relations);

  gtk_widget_destroy(box);
  g_object_unref(box);
}

TEST_F(GtkHelpers, TooltipsShareOneObjectForTheWholeProcess) {
  GtkWidget* box = g_object_ref_sink(gtk_hbox_new(FALSE, 0));
  GtkWidget* first = gtk_button_new();
  GtkWidget* second = gtk_button_new();
  gtk_container_add(GTK_CONTAINER(box), first);
  gtk_container_add(GTK_CONTAINER(box), second);

  dravik_gtk_widget_set_tooltip(first, "%s (%u)", "Home", 2u);
  GtkTooltipsData* data = gtk_tooltips_data_get(first);
  ASSERT_NE(data, nullptr);
  // The address is kept so that later calls can be compared by identity, not just by their text.
  GtkTooltips* shared = data->tooltips;
  EXPECT_STREQ(data->tip_text, "Home (2)");

  // The same text again, and another widget: still that one object.
  dravik_gtk_widget_set_tooltip(first, "%s (%u)", "Home", 2u);
  EXPECT_EQ(gtk_tooltips_data_get(first)->tooltips, shared);
  EXPECT_STREQ(gtk_tooltips_data_get(first)->tip_text, "Home (2)");
  dravik_gtk_widget_set_tooltip(second, "Trash");
  EXPECT_EQ(gtk_tooltips_data_get(second)->tooltips, shared);

  // Destroying the widgets does not take the shared object with them.
  bool gone;
  watch(shared, &gone);
  gtk_widget_destroy(box);
  g_object_unref(box);
  EXPECT_FALSE(gone);
}

TEST_F(GtkHelpers, LastPathCountsOnlyTopLevelRows) {
  GtkTreeStore* store = gtk_tree_store_new(1, G_TYPE_STRING);
  // With no rows there is no last path, and the result is a null pointer, not an empty path.
  EXPECT_EQ(dravik_gtk_tree_model_get_last_path(GTK_TREE_MODEL(store)), nullptr);

  GtkTreeIter row, child;
  // Position -1 appends. The iterator is overwritten on each pass and ends on "c", which the loop
  // further down uses as the parent of "c1" and "c2".
  for (const char* name : {"a", "b", "c"}) gtk_tree_store_insert_with_values(store, &row, nullptr, -1, 0, name, -1);
  // Children of the first and the last row.
  GtkTreeIter first;
  gtk_tree_model_get_iter_first(GTK_TREE_MODEL(store), &first);
  gtk_tree_store_insert_with_values(store, &child, &first, -1, 0, "a1", -1);
  for (const char* name : {"c1", "c2"}) gtk_tree_store_insert_with_values(store, &child, &row, -1, 0, name, -1);

  GtkTreePath* last = dravik_gtk_tree_model_get_last_path(GTK_TREE_MODEL(store));
  ASSERT_NE(last, nullptr);
  gchar* text = gtk_tree_path_to_string(last);
  // Three top-level rows make the last index 2. A search that went down into the children of "c"
  // would give "2:1".
  EXPECT_STREQ(text, "2");
  g_free(text);
  gtk_tree_path_free(last);
  g_object_unref(store);
}

// Three handlers on one signal: (a, 1), (a, 2), (b, 1). Matching by
// callback and data reaches exactly the first.
struct Handlers {
  std::vector<std::string> fired;
  static void a(GObject*, GParamSpec*, gpointer data) { record("a", data); }
  static void b(GObject*, GParamSpec*, gpointer data) { record("b", data); }
  static void record(const char* which, gpointer data) {
    // The pair's address does two jobs: it is the data the helpers match on, and it leads back to
    // the log. Callback a with tag 2 records "a2".
    auto* tag = static_cast<std::pair<Handlers*, int>*>(data);
    tag->first->fired.push_back(std::string(which) + std::to_string(tag->second));
  }
};

TEST_F(GtkHelpers, SignalHandlersMatchCallbackAndDataTogether) {
  using Op = void (*)(gpointer, gpointer, gpointer);
  struct Case {
    const char* name;
    Op op;
    Op undo;  // nullptr when there is nothing to undo
  } cases[] = {
      {"block", dravik_signal_handlers_block_by_func, dravik_signal_handlers_unblock_by_func},
      {"disconnect", dravik_signal_handlers_disconnect_by_func, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Handlers handlers;
    std::pair<Handlers*, int> one{&handlers, 1}, two{&handlers, 2};
    GObject* object = G_OBJECT(g_object_new(GTK_TYPE_ADJUSTMENT, nullptr));
    // An adjustment starts out floating, so sinking it leaves the test with one ordinary reference
    // to release at the end of the pass.
    g_object_ref_sink(object);
    g_signal_connect(object, "notify::value", G_CALLBACK(Handlers::a), &one);
    g_signal_connect(object, "notify::value", G_CALLBACK(Handlers::a), &two);
    g_signal_connect(object, "notify::value", G_CALLBACK(Handlers::b), &one);

    // Matching on the callback alone would also silence "a2", and matching on the data alone would
    // also silence "b1". Both must still fire, in the order they were connected.
    c.op(object, reinterpret_cast<gpointer>(Handlers::a), &one);
    // Notifying directly emits the signal without the value having to change.
    g_object_notify(object, "value");
    EXPECT_EQ(handlers.fired, (std::vector<std::string>{"a2", "b1"}));

    if (c.undo != nullptr) {
      handlers.fired.clear();
      c.undo(object, reinterpret_cast<gpointer>(Handlers::a), &one);
      g_object_notify(object, "value");
      EXPECT_EQ(handlers.fired, (std::vector<std::string>{"a1", "a2", "b1"}));
    }
    g_object_unref(object);
  }
}

// Ends the menu from inside the runner's nested loop, either by choosing
// an item or by deactivating it without a choice.
struct MenuScript {
  GtkMenu* menu = nullptr;
  GtkWidget* item = nullptr;  // nullptr: no choice
  bool activated = false;
  bool timer_ran = false;
  bool gone = false;
};

gboolean finish_menu(gpointer data) {
  auto* script = static_cast<MenuScript*>(data);
  script->timer_ran = true;
  // Visibility shows that the runner had popped the menu up before it began waiting.
  EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(script->menu)));
  // The TRUE argument makes activation close the menu as well, so either branch ends the runner's
  // loop.
  if (script->item != nullptr)
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(script->menu), script->item, TRUE);
  else
    gtk_menu_shell_deactivate(GTK_MENU_SHELL(script->menu));
  // Returning FALSE removes the timeout, so the script runs once per menu.
  return FALSE;
}

TEST_F(GtkHelpers, MenuRunnerReturnsAfterTheMenuWasDeactivated) {
  for (bool choose : {false, true}) {
    SCOPED_TRACE(choose ? "an item chosen" : "no choice");
    MenuScript script;
    script.menu = GTK_MENU(gtk_menu_new());
    GtkWidget* item = gtk_menu_item_new_with_label("Open");
    gtk_menu_shell_append(GTK_MENU_SHELL(script.menu), item);
    gtk_widget_show(item);
    g_signal_connect(item, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer data) {
                       static_cast<MenuScript*>(data)->activated = true;
                     }),
                     &script);
    if (choose) script.item = item;
    // The watch is set before the run because the menu, still floating here, is gone by the time
    // the runner returns. After that, only the flag is consulted.
    watch(script.menu, &script.gone);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    // The timer must be queued first, since the next call does not return until something closes
    // the menu.
    g_timeout_add(100, finish_menu, &script);
    dravik_gtk_menu_run(script.menu, window, nullptr, nullptr, 0, gtk_get_current_event_time());

    EXPECT_TRUE(script.timer_ran);  // the nested loop dispatched it
    EXPECT_EQ(script.activated, choose);
    EXPECT_TRUE(script.gone);  // the runner took the floating menu over and released it
    gtk_widget_destroy(window);
  }
}

TEST_F(GtkHelpers, MenuRunnerLeavesAMenuTheCallerKeepsAndUsesTheGivenScreen) {
  MenuScript script;
  // Sinking the menu turns the floating reference into one the test owns, which is why the menu
  // outlives the run here and not in the test above.
  script.menu = GTK_MENU(g_object_ref_sink(gtk_menu_new()));
  GtkWidget* item = gtk_menu_item_new_with_label("Open");
  gtk_menu_shell_append(GTK_MENU_SHELL(script.menu), item);
  gtk_widget_show(item);
  watch(script.menu, &script.gone);

  g_timeout_add(100, finish_menu, &script);
  // A screen is passed as the parent here, where the test above passes a window.
  dravik_gtk_menu_run(script.menu, dravik_gdk_screen_get_default(), nullptr, nullptr, 0, GDK_CURRENT_TIME);
  EXPECT_TRUE(script.timer_ran);
  EXPECT_FALSE(script.gone);
  EXPECT_EQ(gtk_widget_get_screen(GTK_WIDGET(script.menu)), gdk_screen_get_default());
  EXPECT_EQ(dravik_gdk_screen_get_default(), gdk_screen_get_default());
  gtk_widget_destroy(GTK_WIDGET(script.menu));
  g_object_unref(script.menu);
  EXPECT_TRUE(script.gone);
}

}  // namespace
