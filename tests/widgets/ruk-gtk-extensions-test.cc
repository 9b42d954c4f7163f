/*
 * Checks thin helpers over GTK 2 against the widget fields, flags and properties they stand for,
 * on real widgets. Most tests set a state one way, through GTK or a struct field, and read it back
 * the other way through the helper, or the reverse. Reference counts, weak references and signal
 * counters show what a helper does besides its result, and a log capture shows what it complains
 * about. The fixture skips a test when there is no display. Each test builds its own objects and
 * has to release them according to whether they are floating, owned by a container or toplevel.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

using kal::test::LogCapture;

// Skipping inside SetUp keeps the test body from running, so the bodies can create widgets without
// asking for a display themselves.
class RukGtkExtensions : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
};

// Sets *gone when the object is disposed, through a weak reference that does not change the
// reference count. The address is stored with the object, so the flag has to live at least as
// long; callers may leave it uninitialised.
void watch(GObject* object, bool* gone) {
  *gone = false;
  g_object_weak_ref(object, [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, gone);
}

TEST_F(RukGtkExtensions, RefSinkLeavesTheCallerExactlyOneReference) {
  // Floating: the caller's reference is the only one.
  GtkWidget* label = gtk_label_new("x");
  bool gone;
  watch(G_OBJECT(label), &gone);
  // Sinking turns the floating reference into an ordinary one without adding another, so the count
  // stays at 1 and the single unref below disposes of the label.
  EXPECT_EQ(ruk_gtk_object_ref_sink(label), label);
  EXPECT_FALSE(g_object_is_floating(label));
  EXPECT_EQ(G_OBJECT(label)->ref_count, 1u);
  g_object_unref(label);
  EXPECT_TRUE(gone);

  // Owned by a container: one more reference, the caller's.
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  g_object_ref_sink(box);
  GtkWidget* child = gtk_label_new("y");
  // The box sinks the child and becomes its owner. The child is no longer floating when the helper
  // sees it, so this time a reference is added, and it has to be given back before the box goes.
  gtk_container_add(GTK_CONTAINER(box), child);
  guint before = G_OBJECT(child)->ref_count;
  ruk_gtk_object_ref_sink(child);
  EXPECT_EQ(G_OBJECT(child)->ref_count, before + 1);
  g_object_unref(child);
  g_object_unref(box);

  // A plain (never floating) GObject.
  GObject* plain = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  ruk_gtk_object_ref_sink(plain);
  EXPECT_EQ(plain->ref_count, 2u);
  // One reference is from g_object_new and one from the helper, hence two unrefs.
  g_object_unref(plain);
  g_object_unref(plain);
}

// In C++ the function name that GLib puts into such messages can be the whole signature. The
// expected texts start with the bare name and are compared in full.
TEST_F(RukGtkExtensions, ArgumentChecksNameTheBareFunction) {
  LogCapture log;
  EXPECT_EQ(ruk_gtk_object_ref_sink(nullptr), nullptr);
  ruk_ruk_object_destroy_later(nullptr);
  ruk_gtk_radio_action_set_current_value(nullptr, 1);
  GObject* plain = G_OBJECT(g_object_new(G_TYPE_OBJECT, nullptr));
  // The plain cast is needed because the GTK_OBJECT macro would check the type itself and could
  // add a warning of its own to the captured messages.
  ruk_ruk_object_destroy_later(reinterpret_cast<GtkObject*>(plain));
  g_object_unref(plain);
  const char* expected[] = {
      "ruk_gtk_object_ref_sink: assertion 'G_IS_OBJECT (object)' failed",
      "ruk_ruk_object_destroy_later: assertion 'RUK_IS_OBJECT (object)' failed",
      "ruk_gtk_radio_action_set_current_value: assertion 'GTK_IS_RADIO_ACTION (action)' failed",
      "ruk_ruk_object_destroy_later: assertion 'RUK_IS_OBJECT (object)' failed",
  };
  // The count is asserted before the loop indexes the messages. They are expected in the order of
  // the calls above, with the destroy helper in second and fourth place.
  ASSERT_EQ(log.messages().size(), std::size(expected)) << log.dump();
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(log.messages()[i].text, expected[i]);
    EXPECT_EQ(log.messages()[i].level, G_LOG_LEVEL_CRITICAL);
    EXPECT_EQ(log.messages()[i].domain, "ruk");
  }
}

TEST_F(RukGtkExtensions, DestroyLaterDestroysFromAnIdleOnce) {
  // GTK itself holds the reference to a toplevel window, so the test has none to release after the
  // window is destroyed.
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  bool gone;
  watch(G_OBJECT(window), &gone);
  int destroyed = 0;
  // The plus sign turns the lambda into a plain function pointer, which the cast in G_CALLBACK
  // needs. This works because the lambda captures nothing.
  g_signal_connect(window, "destroy", G_CALLBACK(+[](GtkWidget*, int* n) { ++*n; }), &destroyed);
  ruk_ruk_object_destroy_later(GTK_OBJECT(window));
  EXPECT_EQ(destroyed, 0) << "not before the main loop runs";
  // The destruction waits in the main loop, so the counter can move from 0 to 1 no earlier than
  // here.
  kal::test::run_until_idle();
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(gone) << "the reference taken is dropped again";
}

TEST_F(RukGtkExtensions, RadioActionCurrentValue) {
  GtkRadioAction* actions[3];
  GSList* group = nullptr;
  for (int i = 0; i < 3; ++i) {
    std::string name = "r" + std::to_string(i);
    // The actions get the values 10, 20 and 30, and 99 in the table below belongs to none of them.
    actions[i] = gtk_radio_action_new(name.c_str(), name.c_str(), nullptr, nullptr, (i + 1) * 10);
    gtk_radio_action_set_group(actions[i], group);
    // The list has to be fetched again after each addition, because joining a group changes its
    // head and the old pointer would no longer stand for the whole group.
    group = gtk_radio_action_get_group(actions[i]);
  }
  // Gives one digit per action in creation order, so "010" means that just the action with value
  // 20 is active.
  auto active = [&] {
    std::string s;
    for (auto* a : actions) s += gtk_toggle_action_get_active(GTK_TOGGLE_ACTION(a)) ? '1' : '0';
    return s;
  };
  int changed = 0;
  // GTK emits "changed" on every member of the group, so listening on the first action is enough.
  g_signal_connect(actions[0], "changed", G_CALLBACK(+[](GtkRadioAction*, GtkRadioAction*, int* n) { ++*n; }),
                   &changed);
  struct Case {
    gint value;
    const char* expected;
  } cases[] = {{20, "010"}, {30, "001"}, {10, "100"}, {99, "000"}, {20, "010"}, {99, "000"}, {99, "000"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The call goes to the second action whatever the value, so any member has to be able to
    // switch the whole group.
    ruk_gtk_radio_action_set_current_value(actions[1], c.value);
    EXPECT_EQ(active(), c.expected);
    EXPECT_EQ(g_slist_length(gtk_radio_action_get_group(actions[0])), 3u) << "the group keeps its members";
  }
  // The first six rows change the active action and the repeated 99 does not. The check is a lower
  // bound, so it does not fix how many signals a switch to "none" produces.
  EXPECT_GE(changed, 5);
  // A GtkAction is not floating, so each creation left the test with a reference to drop.
  for (auto* a : actions) g_object_unref(a);
}

// The argument may be a file path or a theme icon name, and the warning differs between the two. A
// missing file and a file that is no image give the same text.
TEST_F(RukGtkExtensions, IconIsLoadableWarnsAboutWhatIsMissing) {
  std::string png = kal::test::data_dir() + "/share/icons/kaltest/16x16/places/folder.png";
  std::string not_an_image = write_file("junk.png", "not an image");
  struct Case {
    std::string icon;
    gboolean loadable;
    std::string warning;
  } cases[] = {
      {png, TRUE, ""},
      {path("missing.png"), FALSE, "Failed to load icon file " + path("missing.png")},
      {not_an_image, FALSE, "Failed to load icon file " + not_an_image},
      {"folder", TRUE, ""},
      {"ruk-no-such-icon", FALSE, "Failed to load theme icon ruk-no-such-icon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.icon);
    // A new capture for each row keeps the warning of one icon out of the checks for the next.
    LogCapture log;
    EXPECT_EQ(ruk_icon_is_loadable(c.icon.c_str()), c.loadable);
    if (c.warning.empty()) {
      EXPECT_TRUE(log.messages().empty()) << log.dump();
    } else {
      ASSERT_EQ(log.messages().size(), 1u) << log.dump();
      EXPECT_EQ(log.messages()[0].text, c.warning);
      EXPECT_EQ(log.messages()[0].level, G_LOG_LEVEL_WARNING);
    }
  }
}

TEST_F(RukGtkExtensions, SensitivityFlagsOfAWidgetInAnInsensitiveContainer) {
  GtkWidget* box = gtk_vbox_new(FALSE, 0);
  g_object_ref_sink(box);
  GtkWidget* button = gtk_button_new();
  gtk_container_add(GTK_CONTAINER(box), button);
  EXPECT_TRUE(ruk_widget_is_sensitive(button));
  // This separates the widget's own flag from the effective state: the button keeps its flag but
  // counts as insensitive because its parent is.
  gtk_widget_set_sensitive(box, FALSE);
  EXPECT_TRUE(ruk_widget_get_sensitive(button));
  EXPECT_FALSE(ruk_widget_is_sensitive(button));
  // The box is made sensitive again so that the button's own flag is the one reason left for the
  // result.
  gtk_widget_set_sensitive(box, TRUE);
  gtk_widget_set_sensitive(button, FALSE);
  EXPECT_FALSE(ruk_widget_get_sensitive(button));
  EXPECT_FALSE(ruk_widget_is_sensitive(button));
  g_object_unref(box);
}

// The setters write bits in one flag word that GTK uses for much else, so each step compares the
// rest of the word with its value at the start.
TEST_F(RukGtkExtensions, FlagSettersChangeOnlyTheirOwnBits) {
  GtkWidget* widget = gtk_drawing_area_new();
  g_object_ref_sink(widget);
  const guint32 before = GTK_WIDGET_FLAGS(widget);
  struct Case {
    const char* name;
    void (*set)(GtkWidget*, gboolean);
    // Null where the table has no getter to compare; the bit itself is checked in either case.
    gboolean (*get)(GtkWidget*);
    guint32 bit;
    // True when the bit states the opposite of the setter's name: has-window TRUE means that
    // GTK_NO_WINDOW is clear.
    bool inverted;
  } cases[] = {
      {"realized", ruk_widget_set_realized, ruk_widget_is_realized, GTK_REALIZED, false},
      {"can-focus", ruk_widget_set_can_focus, nullptr, GTK_CAN_FOCUS, false},
      {"has-window", ruk_widget_set_has_window, nullptr, GTK_NO_WINDOW, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // On, off and on again makes each setter both set and clear its bit, whatever state the widget
    // started in.
    for (gboolean on : {gboolean(TRUE), gboolean(FALSE), gboolean(TRUE)}) {
      c.set(widget, on);
      const bool bit_set = (GTK_WIDGET_FLAGS(widget) & c.bit) != 0;
      EXPECT_EQ(bit_set, c.inverted ? !on : bool(on));
      if (c.get) {
        EXPECT_EQ(c.get(widget), on);
      }
      EXPECT_EQ(GTK_WIDGET_FLAGS(widget) & ~c.bit, before & ~c.bit) << "other bits untouched";
    }
    // Back to where the widget started.
    c.set(widget, (before & c.bit) ? !c.inverted : c.inverted);
  }
  // The restore matters beyond this check. The widget was merely flagged as realized and has no
  // window, so the flag has to be gone before the unref below disposes of it.
  EXPECT_EQ(GTK_WIDGET_FLAGS(widget), before);
  g_object_unref(widget);
}

TEST_F(RukGtkExtensions, WidgetStateFieldsOfAShownWindow) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* entry = gtk_entry_new();
  gtk_container_add(GTK_CONTAINER(window), entry);
  // Before the window is shown the entry has not been marked visible, so the getters are seen
  // giving FALSE first and TRUE after show_and_focus.
  EXPECT_FALSE(ruk_widget_is_visible(entry));
  EXPECT_FALSE(ruk_widget_get_mapped(window));
  EXPECT_TRUE(ruk_widget_is_toplevel(window));
  EXPECT_FALSE(ruk_widget_is_toplevel(entry));
  EXPECT_EQ(ruk_window_get_group(GTK_WINDOW(window)), nullptr) << "no group, not the default one";
  kal::test::show_and_focus(window);
  EXPECT_TRUE(ruk_widget_is_visible(entry));
  EXPECT_TRUE(ruk_widget_get_mapped(window));
  EXPECT_TRUE(ruk_widget_is_realized(entry));
  EXPECT_EQ(ruk_widget_get_window(window), window->window);
  EXPECT_EQ(ruk_widget_get_style(entry), entry->style);
  EXPECT_EQ(ruk_widget_get_state(entry), GTK_STATE_NORMAL);
  gtk_widget_grab_focus(entry);
  // Compared with GTK's own flag instead of TRUE, because whether the window really gets the focus
  // depends on the display.
  EXPECT_EQ(ruk_widget_has_focus(entry), GTK_WIDGET_HAS_FOCUS(entry) ? TRUE : FALSE);

  GtkAllocation allocation;
  ruk_widget_get_allocation(entry, &allocation);
  EXPECT_EQ(allocation.width, entry->allocation.width);
  EXPECT_GT(allocation.width, 0);
  // The rectangle is expected back exactly as given, although no container would hand out these
  // numbers.
  ruk_widget_set_allocation(entry, 1, 2, 30, 40);
  ruk_widget_get_allocation(entry, &allocation);
  EXPECT_EQ(allocation.x, 1);
  EXPECT_EQ(allocation.y, 2);
  EXPECT_EQ(allocation.width, 30);
  EXPECT_EQ(allocation.height, 40);

  gint width = 0, height = 0;
  ruk_drawable_get_size(window->window, &width, &height);
  EXPECT_GT(width, 0);
  EXPECT_EQ(ruk_drawable_get_screen(window->window), gtk_widget_get_screen(window));

  gtk_entry_set_text(GTK_ENTRY(entry), "h\xc3\xa4llo");
  // The text has six bytes, as the second letter takes two in UTF-8, but five characters.
  EXPECT_EQ(ruk_entry_get_text_length(GTK_ENTRY(entry)), 5) << "characters, not bytes";
  EXPECT_FALSE(ruk_entry_get_editing_canceled(GTK_ENTRY(entry)));
  EXPECT_NE(ruk_entry_get_text_area(GTK_ENTRY(entry)), nullptr);

  GtkRequisition requisition;
  // The size request has to come first, since it computes the requisition that the width getter is
  // then compared with.
  ruk_widget_size_request(entry, &requisition);
  EXPECT_EQ(ruk_widget_get_child_requisition_width(entry), requisition.width);
  gtk_widget_destroy(window);
}

// The setters store a number and tell nobody, so code that needs attached widgets to follow has to
// emit the signals itself.
TEST_F(RukGtkExtensions, AdjustmentSettersStoreWithoutSignals) {
  GtkAdjustment* adjustment = GTK_ADJUSTMENT(gtk_adjustment_new(5, 0, 100, 1, 10, 20));
  g_object_ref_sink(adjustment);
  int signals = 0;
  g_signal_connect_swapped(adjustment, "changed", G_CALLBACK(+[](int* n) { ++*n; }), &signals);
  g_signal_connect_swapped(adjustment, "value-changed", G_CALLBACK(+[](int* n) { ++*n; }), &signals);
  // Connecting to "notify" without a property name counts changes of all properties. The swapped
  // form passes the counter first, so one short lambda fits three different signatures.
  g_signal_connect_swapped(adjustment, "notify", G_CALLBACK(+[](int* n) { ++*n; }), &signals);
  ruk_adjustment_set_lower(adjustment, -10);
  ruk_adjustment_set_upper(adjustment, 200);
  ruk_adjustment_set_page_size(adjustment, 50);
  // The value follows the new bounds: with upper 200 and page size 50, the highest position GTK
  // allows is 200 - 50 = 150, which the old upper bound of 100 would not admit.
  ruk_adjustment_set_value(adjustment, 150);
  ruk_adjustment_set_step_increment(adjustment, 3);
  ruk_adjustment_set_page_increment(adjustment, 30);
  EXPECT_EQ(signals, 0);
  EXPECT_EQ(ruk_adjustment_get_lower(adjustment), -10);
  EXPECT_EQ(ruk_adjustment_get_upper(adjustment), 200);
  EXPECT_EQ(ruk_adjustment_get_page_size(adjustment), 50);
  EXPECT_EQ(ruk_adjustment_get_value(adjustment), 150);
  EXPECT_EQ(gtk_adjustment_get_step_increment(adjustment), 3);
  EXPECT_EQ(gtk_adjustment_get_page_increment(adjustment), 30);
  g_object_unref(adjustment);
}

TEST_F(RukGtkExtensions, CellRendererFields) {
  GtkCellRenderer* cell = gtk_cell_renderer_text_new();
  g_object_ref_sink(cell);
  // The fields are written as properties here and read through the helpers; for the padding below
  // it is the other way round, so both directions are compared with GTK.
  g_object_set(cell, "xalign", 0.25f, "yalign", 0.75f, "sensitive", FALSE, nullptr);
  EXPECT_FLOAT_EQ(ruk_cell_renderer_get_xalign(cell), 0.25f);
  EXPECT_FLOAT_EQ(ruk_cell_renderer_get_yalign(cell), 0.75f);
  EXPECT_FALSE(ruk_cell_renderer_get_sensitive(cell));
  ruk_cell_renderer_set_padding(cell, 7, 9);
  EXPECT_EQ(ruk_cell_renderer_get_xpad(cell), 7);
  EXPECT_EQ(ruk_cell_renderer_get_ypad(cell), 9);
  gint xpad = 0, ypad = 0;
  g_object_get(cell, "xpad", &xpad, "ypad", &ypad, nullptr);
  EXPECT_EQ(xpad, 7);
  EXPECT_EQ(ypad, 9);
  ruk_cell_renderer_set_mode(cell, GTK_CELL_RENDERER_MODE_EDITABLE);
  EXPECT_EQ(ruk_cell_renderer_get_mode(cell), GTK_CELL_RENDERER_MODE_EDITABLE);
  ruk_cell_renderer_set_visible(cell, FALSE);
  EXPECT_FALSE(ruk_cell_renderer_get_visible(cell));
  ruk_cell_renderer_set_visible(cell, TRUE);
  EXPECT_TRUE(ruk_cell_renderer_get_visible(cell));
  // The renderer was made insensitive at the start and has to stay so while mode and visibility
  // change.
  EXPECT_FALSE(ruk_cell_renderer_get_sensitive(cell)) << "neighbouring bits untouched";
  EXPECT_FALSE(ruk_cell_renderer_get_is_expanded(cell));
  g_object_set(cell, "is-expanded", TRUE, nullptr);
  EXPECT_TRUE(ruk_cell_renderer_get_is_expanded(cell));
  g_object_unref(cell);
}

TEST_F(RukGtkExtensions, DragContextSelectionDataDialogAndRegions) {
  GdkDragContext* context = gdk_drag_context_new();
  // The fields are filled in by hand because no drag is under way, which is also why the source
  // window is null.
  context->actions = GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_ASK);
  context->suggested_action = GDK_ACTION_MOVE;
  context->action = GDK_ACTION_COPY;
  EXPECT_EQ(ruk_drag_context_get_actions(context), GDK_ACTION_COPY | GDK_ACTION_MOVE | GDK_ACTION_ASK);
  EXPECT_EQ(ruk_drag_context_get_suggested_action(context), GDK_ACTION_MOVE);
  EXPECT_EQ(ruk_drag_context_get_source_window(context), nullptr);
  g_object_unref(context);

  GtkSelectionData data = {};
  data.target = ruk_atom_intern("text/uri-list");
  // With TRUE, gdk_atom_intern does not create a missing atom, so equal results show that the
  // helper registered the name.
  EXPECT_EQ(data.target, gdk_atom_intern("text/uri-list", TRUE));
  gtk_selection_data_set(&data, data.target, 8, reinterpret_cast<const guchar*>("abc"), 3);
  EXPECT_EQ(ruk_selection_data_get_target(&data), data.target);
  EXPECT_EQ(ruk_selection_data_get_format(&data), 8);
  EXPECT_EQ(ruk_selection_data_get_length(&data), 3);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ruk_selection_data_get_data(&data)), 3), "abc");
  // A length of -1 marks a failed transfer. The call also frees the copy of "abc" that the
  // structure held, so nothing is left to release when it goes out of scope.
  gtk_selection_data_set(&data, data.target, 8, nullptr, -1);
  EXPECT_LT(ruk_selection_data_get_length(&data), 0);

  GtkWidget* dialog = gtk_dialog_new();
  EXPECT_EQ(ruk_dialog_get_vbox(GTK_DIALOG(dialog)), GTK_DIALOG(dialog)->vbox);
  EXPECT_EQ(ruk_dialog_get_action_area(GTK_DIALOG(dialog)), GTK_DIALOG(dialog)->action_area);
  ruk_object_destroy(GTK_OBJECT(dialog));

  GdkRectangle a = {0, 0, 10, 10}, b = {20, 0, 5, 5};
  GdkRegion* region = ruk_region_rectangle(&a);
  // The rectangles cover x from 0 to 9 and from 20 to 24. Point 22 is inside and 15 is not, so the
  // region keeps the gap and is not just a bounding box.
  EXPECT_TRUE(ruk_region_union_with_rect(region, &b));
  EXPECT_TRUE(gdk_region_point_in(region, 22, 2));
  EXPECT_FALSE(gdk_region_point_in(region, 15, 2));
  gdk_region_destroy(region);

  GdkCursor* cursor = gdk_cursor_new(GDK_WATCH);
  ruk_cursor_unref(cursor);
}

TEST_F(RukGtkExtensions, TooltipsGroupIsOwnedOnce) {
  GtkTooltips* tooltips = ruk_tooltips_new();
  bool gone;
  watch(G_OBJECT(tooltips), &gone);
  // The new group is floating, and sinking makes that reference the test's own, so the one unref
  // at the end has to dispose of it.
  EXPECT_EQ(ruk_tooltips_ref_sink(tooltips), tooltips);
  GtkWidget* button = gtk_button_new();
  g_object_ref_sink(button);
  ruk_tooltips_set_tip(tooltips, button, "Tip");
  GtkTooltipsData* data = gtk_tooltips_data_get(button);
  ASSERT_NE(data, nullptr);
  EXPECT_STREQ(data->tip_text, "Tip");
  EXPECT_EQ(data->tip_private, nullptr);
  // The button goes before the group, so no widget still carries a tip when the group's last
  // reference is dropped.
  gtk_widget_destroy(button);
  g_object_unref(button);
  ruk_tooltips_unref(tooltips);
  EXPECT_TRUE(gone);
}

TEST_F(RukGtkExtensions, SizeRequestHandlerOfAClass) {
  struct MyClass {
    GtkDrawingAreaClass parent;
  };
  // A type name can be registered once per process. The static variable keeps the type for later
  // runs of this body, for example when the tests are repeated.
  static gsize type = 0;
  if (g_once_init_enter(&type)) {
    g_once_init_leave(&type, g_type_register_static_simple(
        GTK_TYPE_DRAWING_AREA, "RukTestSized", sizeof(MyClass),
        [](gpointer klass, gpointer) {
          // Installed from the class initialiser, so the handler belongs to this subclass and the
          // drawing area class keeps its own.
          ruk_widget_class_set_size_request(GTK_WIDGET_CLASS(klass), [](GtkWidget*, GtkRequisition* r) {
            r->width = 123;
            r->height = 45;
          });
        },
        sizeof(GtkDrawingArea), nullptr, GTypeFlags(0)));
  }
  GtkWidget* widget = GTK_WIDGET(g_object_new(type, nullptr));
  g_object_ref_sink(widget);
  GtkRequisition requisition;
  // The request reaches the class handler through the widget, so 123 by 45 shows that the function
  // was put into the right slot.
  ruk_widget_size_request(widget, &requisition);
  EXPECT_EQ(requisition.width, 123);
  EXPECT_EQ(requisition.height, 45);
  g_object_unref(widget);
}

}  // namespace
