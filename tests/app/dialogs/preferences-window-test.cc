// The preferences dialog over an open window: each control, moved through
// the X server, is in the store, the rc file and another program's
// "prefs get" at once, and the window acts on it; "prefs set" from another
// program moves the control back and the window with it.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/dravik-application.h"
#include "app/core/dravik-gtk-extensions.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-permissions-chooser-private.h"
#include "app/dialogs/dravik-preferences-dialog.h"
#include "app/views/dravik-list-model.h"
#include "app/window/dravik-path-entry.h"
#include "app/window/dravik-shortcuts-icon-renderer.h"
#include "app/window/dravik-shortcuts-view.h"
#include "app/window/dravik-window-private.h"
#include "app/window/dravik-window.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/window/window-fixture.h"
#include "widgets/ruk-icon-view.h"

namespace kal::test {
namespace {

// Drives one real window and its preferences dialog inside the test process, with all input sent
// as synthetic pointer and key events. One group of helpers finds and moves the dialog's controls,
// another makes the window do something and reports the outcome as a short string, so that the
// test can compare every effect with plain text. open() has to run before any helper that touches
// window_ or dialog_. Helpers that leave the "docs" folder go back to it, because the next one
// looks for its items there.
class PreferencesWindowTest : public WindowPartTest {
 protected:
  void SetUp() override {
    WindowPartTest::SetUp();
    // A skip in the base SetUp() only returns from that function, so it has to be checked again
    // here before anything is built on the fixture.
    if (IsSkipped()) return;
    if (!have_xtest()) GTEST_SKIP() << "no XTest";
    // Written before the preferences object is first fetched. renderer_property() needs a
    // shortcuts view in the window and backspace() a path entry; without them they return only a
    // text in parentheses.
    write_file("home/.config/Dravik/dravikrc",
               "[Configuration]\nLastSidePane=DravikShortcutsPane\nLastLocationBar=DravikLocationEntry\n");
    dravik_register_value_transforms();
    // As in the program, the application lives while windows are open: the
    // windows it opens go with it.
    application_ = adopt(dravik_application_get());
    preferences_ = adopt(dravik_preferences_get_default());
    make_dir("docs/b-dir");
    make_file("docs/a.txt", "text\n");
    make_dir("fresh");
  }
  // Widgets go first, then the pending idles they leave behind, and only then the references to
  // the preferences and the application, so late handlers still find both objects alive.
  void TearDown() override {
    if (dialog_ != nullptr) gtk_widget_destroy(dialog_);
    // windows() hands back its own vector, so destroying a window does not disturb the loop.
    for (GtkWidget* window : windows()) gtk_widget_destroy(window);
    run_until_idle();
    preferences_.reset();
    application_.reset();
    WindowPartTest::TearDown();
  }

  // Only toplevels of the window type are kept, so open_folder() can take a growing count as a
  // newly opened window. The list belongs to the caller, the widgets in it do not: just the list
  // is freed.
  static std::vector<GtkWidget*> windows() {
    std::vector<GtkWidget*> found;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l != nullptr; l = l->next)
      if (DRAVIK_IS_WINDOW(l->data)) found.push_back(GTK_WIDGET(l->data));
    g_list_free(toplevels);
    return found;
  }

  void open() {
    window_ = GTK_WIDGET(g_object_new(DRAVIK_TYPE_WINDOW, nullptr));
    gtk_window_move(GTK_WINDOW(window_), 0, 0);
    gtk_window_resize(GTK_WINDOW(window_), 640, 460);
    go_to("docs");
    show_and_focus(window_);
    // The folder's rows arrive some time after go_to() returns. This order, folder first, is also
    // the "before" state of the table's sort row.
    ASSERT_TRUE(wait_until([&] { return names() == "b-dir,a.txt"; })) << names();
    dialog_ = dravik_preferences_dialog_new(GTK_WINDOW(window_));
    // Clears dialog_ when the dialog is destroyed by whatever means, so that TearDown() does not
    // destroy it a second time.
    g_signal_connect(dialog_, "destroy", G_CALLBACK(gtk_widget_destroyed), &dialog_);
    // Beside the window, so that clicks into the window reach it.
    gtk_window_move(GTK_WINDOW(dialog_), 660, 0);
    show_and_focus(dialog_);
    run_until_idle(50);
  }

  // Gives the main loop a moment but does not wait for the listing; callers that need the rows
  // wait on names() themselves.
  void go_to(const std::string& name) {
    dravik_window_set_current_directory(DRAVIK_WINDOW(window_), file_for(home() + "/" + name).get());
    run_until_idle(50);
  }

  // Looked up on every call and not kept, since a change of folder can put another view in place,
  // as new_folder_view() expects.
  GtkWidget* view() { return _dravik_window_get_view(DRAVIK_WINDOW(window_)); }
  GtkWidget* icon_view() {
    auto found = find_widgets(view(), RUK_TYPE_ICON_VIEW);
    return found.empty() ? nullptr : found[0];
  }
  // Needs an icon view to be present; names() checks for one before it calls this.
  GtkTreeModel* model() { return ruk_icon_view_get_model(RUK_ICON_VIEW(icon_view())); }

  // The view's rows, in order.
  std::string names() {
    std::string out;
    GtkTreeModel* tree = icon_view() != nullptr ? model() : nullptr;
    GtkTreeIter iter;
    // Without an icon view the tree is null, the loop never starts and the result is an empty
    // string. A wait on names() therefore simply goes on while the view is being replaced.
    for (gboolean more = tree != nullptr && gtk_tree_model_get_iter_first(tree, &iter); more;
         more = gtk_tree_model_iter_next(tree, &iter)) {
      // The model returns a reference of the caller's own, which is dropped once the name has been
      // copied.
      DravikFile* file = dravik_list_model_get_file(DRAVIK_LIST_MODEL(tree), &iter);
      out += (out.empty() ? "" : ",") + std::string(file->info->display_name);
      g_object_unref(file);
    }
    return out;
  }

  // Where the named item shows in the icon view, in widget coordinates.
  bool item_point(const std::string& name, int* x, int* y) {
    // The layout settles in idles after a folder change.
    run_until_idle(300);
    GtkAllocation allocation;
    gtk_widget_get_allocation(icon_view(), &allocation);
    // Probes the view on a grid of 4 pixels, row by row, and asks which item lies under each
    // point. Empty space gives no path and is passed over.
    for (int wy = 2; wy < allocation.height; wy += 4) {
      for (int wx = 2; wx < allocation.width; wx += 4) {
        GtkTreePath* path = ruk_icon_view_get_path_at_pos(RUK_ICON_VIEW(icon_view()), wx, wy);
        if (path == nullptr) continue;
        GtkTreeIter iter;
        gtk_tree_model_get_iter(model(), &iter, path);
        gtk_tree_path_free(path);
        DravikFile* file = dravik_list_model_get_file(DRAVIK_LIST_MODEL(model()), &iter);
        bool hit = name == file->info->display_name;
        g_object_unref(file);
        // The first hit lies near the item's top left edge, so the point is moved 12 pixels
        // inwards both ways: a hit at (6, 10) gives (18, 22). If nothing matches, x and y keep the
        // caller's values.
        if (hit) {
          *x = wx + 12;
          *y = wy + 12;
          return true;
        }
      }
    }
    return false;
  }

  // Searches the first column of the first shortcuts view. The renderer still belongs to the
  // column, so callers must not release it; null means that the window shows no such pane.
  GtkCellRenderer* shortcuts_renderer() {
    auto views = find_widgets(window_, DRAVIK_TYPE_SHORTCUTS_VIEW);
    if (views.empty()) return nullptr;
    GtkTreeViewColumn* column = gtk_tree_view_get_column(GTK_TREE_VIEW(views[0]), 0);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(column));
    GtkCellRenderer* found = nullptr;
    for (GList* l = cells; l != nullptr; l = l->next)
      if (DRAVIK_IS_SHORTCUTS_ICON_RENDERER(l->data)) found = GTK_CELL_RENDERER(l->data);
    g_list_free(cells);
    return found;
  }
  std::string renderer_property(const char* name) {
    GtkCellRenderer* renderer = shortcuts_renderer();
    if (renderer == nullptr) return "(no shortcuts pane)";
    GValue value = G_VALUE_INIT;
    // The value is set up with the property's declared type and then transformed to a string, so
    // one helper serves both the enum "size" and the boolean "emblems". The name must be an
    // existing property, as the result is used unchecked.
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(renderer), name);
    g_value_init(&value, pspec->value_type);
    g_object_get_property(G_OBJECT(renderer), name, &value);
    GValue text = G_VALUE_INIT;
    g_value_init(&text, G_TYPE_STRING);
    g_value_transform(&value, &text);
    // Copied before the unset below frees the string.
    std::string out = g_value_get_string(&text);
    g_value_unset(&text);
    g_value_unset(&value);
    return out;
  }

  // The dialog's controls.
  GtkWidget* button(const std::string& label) {
    // Check and radio buttons are GtkButtons too, so this finds them all. The label is compared in
    // its raw form, with the underscore that marks the mnemonic; buttons without a label return
    // null and are skipped.
    for (GtkWidget* b : find_widgets(dialog_, GTK_TYPE_BUTTON))
      if (const gchar* text = gtk_button_get_label(GTK_BUTTON(b)); text != nullptr && label == text) return b;
    // Records a failure without stopping; the null result then ends the test at its ASSERT_NE.
    ADD_FAILURE() << "no button " << label;
    return nullptr;
  }
  GtkWidget* captioned(const std::string& caption) {
    // Finds a control through the label that names it as its mnemonic widget. Labels with the same
    // text but no such widget are passed over.
    for (GtkWidget* l : find_widgets(dialog_, GTK_TYPE_LABEL))
      if (caption == gtk_label_get_label(GTK_LABEL(l)) && gtk_label_get_mnemonic_widget(GTK_LABEL(l)) != nullptr)
        return gtk_label_get_mnemonic_widget(GTK_LABEL(l));
    ADD_FAILURE() << "no caption " << caption;
    return nullptr;
  }
  // For a combo box without a usable caption: it is recognised by one of its entries, read from
  // column 0 of its model.
  GtkWidget* combo_with(const std::string& entry) {
    for (GtkWidget* c : find_widgets(dialog_, GTK_TYPE_COMBO_BOX)) {
      GtkTreeModel* tree = gtk_combo_box_get_model(GTK_COMBO_BOX(c));
      GtkTreeIter iter;
      for (gboolean ok = gtk_tree_model_get_iter_first(tree, &iter); ok; ok = gtk_tree_model_iter_next(tree, &iter)) {
        gchar* text = nullptr;
        gtk_tree_model_get(tree, &iter, 0, &text, -1);
        bool match = entry == text;
        g_free(text);
        if (match) return c;
      }
    }
    ADD_FAILURE() << "no combo with " << entry;
    return nullptr;
  }
  GtkWidget* delay_scale() { return find_widgets(dialog_, GTK_TYPE_HSCALE).at(0); }
  void show_page_of(GtkWidget* widget) {
    GtkNotebook* book = GTK_NOTEBOOK(find_widgets(dialog_, GTK_TYPE_NOTEBOOK).at(0));
    // A control on a hidden notebook page is not mapped and can take neither clicks nor focus, so
    // its page is brought to the front first.
    for (gint n = 0; n < gtk_notebook_get_n_pages(book); ++n)
      if (gtk_widget_is_ancestor(widget, gtk_notebook_get_nth_page(book, n))) gtk_notebook_set_current_page(book, n);
    run_until_idle(50);
  }
  // A click on a check or radio button's box.
  void tick(GtkWidget* widget) {
    show_page_of(widget);
    GtkAllocation a;
    gtk_widget_get_allocation(widget, &a);
    // Aims 8 pixels from the left edge at half height: for a button 24 pixels high, the point (8,
    // 12).
    click(widget, 8, a.height / 2);
  }
  // A key on a focused control.
  void key_on(GtkWidget* widget, guint keyval) {
    show_page_of(widget);
    gtk_widget_grab_focus(widget);
    press_key(widget, keyval);
  }
  // Turns any control into text so that the test can compare states without knowing the kind: "on"
  // or "off", the index of the active entry, or the slider's value cut to an integer, such as
  // "500".
  static std::string state_of(GtkWidget* control) {
    if (GTK_IS_TOGGLE_BUTTON(control)) return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(control)) ? "on" : "off";
    if (GTK_IS_COMBO_BOX(control)) return std::to_string(gtk_combo_box_get_active(GTK_COMBO_BOX(control)));
    if (GTK_IS_RANGE(control)) return std::to_string(int(gtk_range_get_value(GTK_RANGE(control))));
    return "?";
  }

  std::string rc_value(const std::string& key) {
    std::string contents = read_file(home() + "/.config/Dravik/dravikrc");
    // The newline in front ties the match to the start of a line, so a key that is the tail of a
    // longer one is not taken for it. The first line cannot match, but that is the section header.
    size_t at = contents.find("\n" + key + "=");
    if (at == std::string::npos) return "(none)";
    // Skips the newline, the key and the equals sign. For "RoxBackspace", 12 characters long, that
    // is 14 places on, to the first character of the value.
    at += key.size() + 2;
    return contents.substr(at, contents.find('\n', at) - at);
  }
  static std::string prefs(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {probe_program(), "prefs"};
    argv.insert(argv.end(), args.begin(), args.end());
    CommandResult result = run_command(argv);
    std::string out = result.out;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    // A failed run yields its status and error text, which equals no expected value, so the
    // comparison in the test fails and shows the reason.
    return result.status == 0 ? out : "(status " + std::to_string(result.status) + ") " + result.err;
  }

  // --- what the window does ---

  std::string folder() {
    DravikFile* file = dravik_window_get_current_directory(DRAVIK_WINDOW(window_));
    return file != nullptr ? file->info->display_name : "";
  }
  // A double click on the folder: shown in this window or in a new one.
  std::string open_folder() {
    int x = 0, y = 0;
    if (!item_point("b-dir", &x, &y)) return "(no item)";
    size_t before = windows().size();
    double_click(icon_view(), x, y);
    // Ends on either outcome. If neither comes before the wait runs out, the line below reports
    // "nothing".
    wait_until([&] { return windows().size() > before || folder() == "b-dir"; });
    std::string seen = windows().size() > before ? "new window" : folder() == "b-dir" ? "same window" : "nothing";
    // Closes what was opened and returns to "docs", so that the next call starts from one window
    // and the same rows.
    for (GtkWidget* w : windows())
      if (w != window_) gtk_widget_destroy(w);
    if (folder() != "docs") go_to("docs");
    wait_until([&] { return names() == "b-dir,a.txt"; });
    return seen;
  }
  // BackSpace at the end of "/x/yy/" in the location entry.
  std::string backspace() {
    auto entries = find_widgets(window_, DRAVIK_TYPE_PATH_ENTRY);
    if (entries.empty()) return "(no path entry)";
    GtkWidget* entry = entries[0];
    gtk_entry_set_text(GTK_ENTRY(entry), "/x/yy/");
    gtk_widget_grab_focus(entry);
    // Position -1 is the end of the text. From there a plain BackSpace leaves "/x/yy", while the
    // other mode removes the whole last part and leaves "/x/".
    gtk_editable_set_position(GTK_EDITABLE(entry), -1);
    press_key(entry, GDK_BackSpace);
    // Read before Escape and the change of folder, which may replace the text.
    std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
    press_key(entry, GDK_Escape);
    go_to("docs");
    return text;
  }
  // Whether the context menu shows while the right button is still held.
  // The menu runs a loop of its own: it is read and closed from there.
  std::string menu_while_held() {
    int x = 0, y = 0;
    if (!item_point("a.txt", &x, &y)) return "(no item)";
    // Lives on the stack and is reached by pointer from the hook and the idle below, so the hook
    // has to be removed before this function returns.
    struct Watch {
      PreferencesWindowTest* test;
      bool held = true;
      std::string seen = "no menu";
    } watch{this};
    // Signals are registered when a class is initialised; taking a reference once makes sure that
    // the lookup of "map" finds it.
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    guint map_signal = g_signal_lookup("map", GTK_TYPE_WIDGET);
    // The menu does not exist yet, so there is no object to connect to. An emission hook sees
    // "map" for every widget, and returning TRUE keeps it installed past those that are not menus.
    gulong hook = g_signal_add_emission_hook(
        map_signal, 0,
        [](GSignalInvocationHint*, guint, const GValue* values, gpointer data) -> gboolean {
          GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
          if (!GTK_IS_MENU(object)) return TRUE;
          auto* w = static_cast<Watch*>(data);
          w->seen = w->held ? "shown while held" : "shown on release";
          // The idle takes a single pointer, which is the menu, so the watch travels as data on
          // it.
          g_object_set_data(object, "kal-watch", w);
          g_idle_add(
              [](gpointer menu) -> gboolean {
                auto* w = static_cast<Watch*>(g_object_get_data(G_OBJECT(menu), "kal-watch"));
                if (w->held) {
                  // Let go away from the items, which a release would choose.
                  move_pointer(w->test->window_, 4, 4);
                  // Cleared before the release, so that the code after the wait does not let go of
                  // the button a second time.
                  w->held = false;
                  release_button(3);
                }
                gtk_menu_shell_deactivate(GTK_MENU_SHELL(menu));
                return FALSE;
              },
              object);
          return TRUE;
        },
        &watch, nullptr);
    move_pointer(icon_view(), x, y);
    press_button(3);
    // Well past the toolkit's popup delay.
    run_until_idle(800);
    // No menu came while the button was down. Releasing it now gives the other mode its chance:
    // the hook then finds held false and notes "shown on release". If still nothing maps, "no
    // menu" stays.
    if (watch.held) {
      watch.held = false;
      release_button(3);
      run_until_idle(300);
    }
    g_signal_remove_emission_hook(map_signal, hook);
    run_until_idle(100);
    return watch.seen;
  }
  // Control and the wheel turned up once over the view: the zoom change.
  std::string wheel_up() {
    gint before = 0, after = 0;
    g_object_get(view(), "zoom-level", &before, nullptr);
    GtkAllocation a;
    gtk_widget_get_allocation(icon_view(), &a);
    move_pointer(icon_view(), a.width - 20, a.height - 20);
    key_down(GDK_Control_L);
    // Button 4 is the wheel turned up in X. Control stays down around the whole click, or the view
    // would scroll.
    press_button(4);
    release_button(4);
    key_up(GDK_Control_L);
    run_until_idle(100);
    g_object_get(view(), "zoom-level", &after, nullptr);
    // Puts the zoom back, so repeated calls start from the same level and do not run into its
    // limit.
    g_object_set(view(), "zoom-level", before, nullptr);
    run_until_idle(50);
    return after > before ? "in" : after < before ? "out" : "none";
  }
  // A permission change of the folder in its properties dialog, opened
  // from the window: whether it asks about the folder's contents.
  std::string change_folder_permissions() {
    int x = 0, y = 0;
    if (!item_point("b-dir", &x, &y)) return "(no item)";
    // Selects the folder for the "properties" action. This relies on single-click mode being off,
    // as a click would otherwise open the folder.
    click(icon_view(), x, y);
    run_until_idle(100);
    GtkAction* action = dravik_gtk_ui_manager_get_action_by_name(dravik_window_get_ui_manager(DRAVIK_WINDOW(window_)),
                                                                 "properties");
    if (action == nullptr) return "(no properties action)";
    gtk_action_activate(action);
    run_until_idle(200);
    GtkWidget* properties = nullptr;
    GList* toplevels = gtk_window_list_toplevels();
    // The properties dialog is not handed back by the action, so it is recognised among the
    // toplevels by the permissions chooser inside it.
    for (GList* l = toplevels; l != nullptr; l = l->next)
      if (!find_widgets(GTK_WIDGET(l->data), DRAVIK_TYPE_PERMISSIONS_CHOOSER).empty()) properties = GTK_WIDGET(l->data);
    g_list_free(toplevels);
    if (properties == nullptr) return "(no properties dialog)";
    auto* chooser = DRAVIK_PERMISSIONS_CHOOSER(find_widgets(properties, DRAVIK_TYPE_PERMISSIONS_CHOOSER)[0]);
    DravikPermissionsChooserWidgets widgets;
    _dravik_permissions_chooser_get_widgets(chooser, &widgets);
    GtkComboBox* others = GTK_COMBO_BOX(widgets.access_combos[0]);
    std::string seen;
    {
      // Answers a question with No for as long as it is in scope; what it saw has to be read
      // before the block ends.
      DialogAnswerer answerer({GTK_RESPONSE_NO});
      // Moves to whichever of entries 0 and 1 is not active, and to 0 from any other. Each call is
      // thus a real change, also after an earlier call has altered the permissions.
      gtk_combo_box_set_active(others, gtk_combo_box_get_active(others) == 0 ? 1 : 0);
      wait_until([&] { return _dravik_permissions_chooser_count_jobs(chooser) == 0; });
      run_until_idle(100);
      seen = answerer.seen().empty() ? "not asked" : "asked: " + answerer.seen()[0].title;
    }
    gtk_widget_destroy(properties);
    run_until_idle(50);
    return seen;
  }
  // The view a folder without a stored view of its own gets.
  std::string new_folder_view() {
    go_to("fresh");
    // The type name is taken before going back, since "docs" may be shown in a different view.
    std::string type = view() != nullptr ? G_OBJECT_TYPE_NAME(view()) : "(none)";
    go_to("docs");
    return type;
  }

  Ref<DravikApplication> application_;
  Ref<DravikPreferences> preferences_;
  GtkWidget* window_ = nullptr;
  // Reset to null by the "destroy" handler connected in open().
  GtkWidget* dialog_ = nullptr;
};

// Each row goes through one full circle: check the window's old behaviour, move the control, check
// rc file, other program and window, then set the value back from outside and check the old
// behaviour again. All rows share one window, so a row that did not restore its setting would
// upset those after it.
TEST_F(PreferencesWindowTest, TheOpenWindowFollowsEveryControl) {
  open();
  // Controls and window effects are functions, not values, so they are evaluated when the row runs
  // and can be asked again after each change.
  struct Row {
    const char* what;
    const char* property;
    const char* key;  // in the rc file
    std::function<GtkWidget*()> control;
    std::function<void(GtkWidget*)> move;
    const char* stored;    // after the move
    const char* restored;  // what "prefs set" puts back
    std::function<std::string()> window;
    const char* before;
    const char* after;
  };
  // The lambda hides the method of the same name, hence the explicit this.
  auto tick = [&](GtkWidget* w) { this->tick(w); };
  auto down = [&](GtkWidget* w) { key_on(w, GDK_Down); };
  // Returns a reader that looks up the icon view anew on each call. Booleans and enums are read
  // into the integer as well, so single-click shows as "0" or "1".
  auto icon_property = [&](const char* name) {
    return [this, name] {
      gint value = 0;
      g_object_get(icon_view(), name, &value, nullptr);
      return std::to_string(value);
    };
  };
  const Row rows[] = {
      {"sort", "misc-folders-first", "MiscFoldersFirst", [&] { return button("Sort _folders before files"); }, tick,
       "FALSE", "TRUE", [&] { return names(); }, "b-dir,a.txt", "a.txt,b-dir"},
      {"captions", "misc-text-beside-icons", "MiscTextBesideIcons", [&] { return button("_Text beside icons"); },
       tick, "TRUE", "FALSE", icon_property("orientation"), "1", "0"},
      {"dates", "misc-date-style", "MiscDateStyle", [&] { return captioned("_Format:"); }, down,
       "DRAVIK_DATE_STYLE_SHORT", "DRAVIK_DATE_STYLE_SIMPLE",
       [&] {
         gint style = -1;
         g_object_get(model(), "date-style", &style, nullptr);
         return std::to_string(style);
       },
       "0", "1"},
      {"click mode", "misc-single-click", "MiscSingleClick",
       [&] { return button("_Single click to activate items"); }, tick, "TRUE", "FALSE",
       icon_property("single-click"), "0", "1"},
      {"delay", "misc-single-click-timeout", "MiscSingleClickTimeout", [&] { return delay_scale(); },
       [&](GtkWidget* w) { key_on(w, GDK_End); }, "2000", "500", icon_property("single-click-timeout"), "500",
       "2000"},
      {"side-pane icon size", "shortcuts-icon-size", "ShortcutsIconSize", [&] { return captioned("_Icon Size:"); },
       down, "DRAVIK_ICON_SIZE_SMALL", "DRAVIK_ICON_SIZE_SMALLER", [&] { return renderer_property("size"); },
       "DRAVIK_ICON_SIZE_SMALLER", "DRAVIK_ICON_SIZE_SMALL"},
      {"side-pane emblems", "shortcuts-icon-emblems", "ShortcutsIconEmblems",
       [&] { return button("Show Icon _Emblems"); }, tick, "FALSE", "TRUE",
       [&] { return renderer_property("emblems"); }, "TRUE", "FALSE"},
      {"new window", "always-new-window", "AlwaysNewWindow", [&] { return button("Always open in _new window"); },
       tick, "TRUE", "FALSE", [&] { return open_folder(); }, "same window", "new window"},
      {"backspace", "rox-backspace", "RoxBackspace", [&] { return button("Backspace behaves as in _ROX for URL bar"); },
       tick, "TRUE", "FALSE", [&] { return backspace(); }, "/x/yy", "/x/"},
      {"mouse-up menu", "mouseup-menu", "MouseUpMenu",
       [&] { return button("Only releasing right mouse button pops _up context menu"); }, tick, "TRUE", "FALSE",
       [&] { return menu_while_held(); }, "shown while held", "shown on release"},
      {"wheel zoom", "sane-wheel-zoom", "SaneWheelZoom",
       [&] { return button("CTRL+MOUSE WHEEL UP _zooms in rather than CTRL+MOUSE WHEEL DOWN"); }, tick, "TRUE",
       "FALSE", [&] { return wheel_up(); }, "out", "in"},
      {"the permissions question", "misc-recursive-permissions", "MiscRecursivePermissions",
       [&] { return combo_with("Ask every time"); }, down, "DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS",
       "DRAVIK_RECURSIVE_PERMISSIONS_ASK", [&] { return change_folder_permissions(); }, "asked: Question",
       "not asked"},
      {"a new folder's view", "default-view", "DefaultView", [&] { return captioned("View _new folders using:"); },
       [&](GtkWidget* w) {
         // From "Last Active View" to the top entry, "Icon View", then two
         // on to "Compact List View".
         key_on(w, GDK_Home);
         key_on(w, GDK_Down);
         key_on(w, GDK_Down);
       },
       "DravikCompactView", "DravikIconView", [&] { return new_folder_view(); }, "DravikIconView",
       "DravikCompactView"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (std::string(row.property) == "misc-single-click-timeout")
      g_object_set(preferences_.get(), "misc-single-click", TRUE, nullptr);  // the slider is live then
    run_until_idle(100);
    GtkWidget* control = row.control();
    ASSERT_NE(control, nullptr);
    std::string control_before = state_of(control);
    EXPECT_EQ(row.window(), row.before);

    // The short run of the main loop lets the change reach the store, the file and the window
    // before they are read.
    row.move(control);
    run_until_idle(150);
    EXPECT_NE(state_of(control), control_before) << "the control moved";
    EXPECT_EQ(rc_value(row.key), row.stored);
    EXPECT_EQ(prefs({"get", row.property}), row.stored);
    EXPECT_EQ(row.window(), row.after);

    // Another program sets it: the control and the window follow.
    EXPECT_EQ(prefs({"set", row.property, row.restored}), row.restored);
    // The view's default starts as "Last Active View" and is set back to
    // "Icon View", the view the window was in.
    const std::string control_back = std::string(row.property) == "default-view" ? "0" : control_before;
    // The new value comes from another process, so the control follows only after a delay and is
    // polled. For the slider the states run "500", "2000" and "500" again.
    EXPECT_TRUE(wait_until([&] { return state_of(control) == control_back; })) << state_of(control);
    EXPECT_EQ(row.window(), row.before);
    // Single-click mode was turned on just for the slider. Left on, it would make the clicks in
    // later rows, such as open_folder() and change_folder_permissions(), activate items at once.
    if (std::string(row.property) == "misc-single-click-timeout")
      g_object_set(preferences_.get(), "misc-single-click", FALSE, nullptr);
  }
  screenshot_if_asked(dialog_, "preferences-over-window");
}

}  // namespace
}  // namespace kal::test
