// The "Custom Actions" dialog and the action editor, driven through the
// X server as a user would: every change rewrites the actions file, a
// question that is cancelled changes nothing, a failed save says so and
// leaves the file as it was.
#include <gtest/gtest.h>

#include <gdk/gdkkeysyms.h>
#include <sys/resource.h>

#include <cerrno>
#include <csignal>
#include <clocale>
#include <deque>
#include <functional>
#include <string>

#include "config/kal-holders.h"
#include "config/velk-resource.h"
#include "extensions-api/dravikx-menu-provider.h"
#include "extensions-api/dravikx-preferences-provider.h"
#include "extensions-api/dravikx-provider-factory.h"
#include "extensions/dravik-builtin-extensions.h"
#include "extensions/uca/dravik-uca-chooser.h"
#include "extensions/uca/dravik-uca-editor-private.h"
#include "extensions/uca/dravik-uca-editor.h"
#include "extensions/uca/dravik-uca-model-private.h"
#include "extensions/uca/dravik-uca-model.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace {

using kal::test::find_widgets;
using kal::test::wait_until;

// Runs the next step on each dialog that maps while it lives, from an idle
// so that the dialog's own loop is already running. A step ends by
// answering its dialog.
class Script {
 public:
  using Step = std::function<void(GtkWidget*)>;
  Script() {
    g_type_class_unref(g_type_class_ref(GTK_TYPE_WIDGET));
    signal_ = g_signal_lookup("map", GTK_TYPE_WIDGET);
    hook_ = g_signal_add_emission_hook(signal_, 0, on_map, this, nullptr);
  }
  ~Script() { g_signal_remove_emission_hook(signal_, hook_); }
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  void then(Step step) { steps_.push_back(std::move(step)); }
  bool done() const { return steps_.empty() && running_ == 0; }
  std::vector<std::string> titles;  // of every dialog that mapped, in order

 private:
  static gboolean on_map(GSignalInvocationHint*, guint n_values, const GValue* values, gpointer data) {
    auto* self = static_cast<Script*>(data);
    GObject* object = n_values > 0 ? static_cast<GObject*>(g_value_get_object(&values[0])) : nullptr;
    if (object == nullptr || !GTK_IS_DIALOG(object) || DRAVIK_IS_UCA_CHOOSER(object)) return TRUE;
    const gchar* title = gtk_window_get_title(GTK_WINDOW(object));
    self->titles.push_back(title != nullptr ? title : "");
    if (self->steps_.empty()) return TRUE;
    struct Run {
      Script* script;
      Step step;
      GtkWidget* dialog;
    };
    ++self->running_;
    auto* run = new Run{self, std::move(self->steps_.front()), GTK_WIDGET(g_object_ref(object))};
    self->steps_.pop_front();
    g_idle_add(
        [](gpointer p) -> gboolean {
          auto* r = static_cast<Run*>(p);
          r->step(r->dialog);
          g_object_unref(r->dialog);
          --r->script->running_;
          delete r;
          return FALSE;
        },
        run);
    return TRUE;
  }

  std::deque<Step> steps_;
  int running_ = 0;
  guint signal_ = 0;
  gulong hook_ = 0;
};

// The field a mnemonic label names ("_Name:").
GtkWidget* field(GtkWidget* dialog, const char* label) {
  for (GtkWidget* w : find_widgets(dialog, GTK_TYPE_LABEL))
    if (g_strcmp0(gtk_label_get_label(GTK_LABEL(w)), label) == 0) return gtk_label_get_mnemonic_widget(GTK_LABEL(w));
  return nullptr;
}

GtkWidget* button_with_image(GtkWidget* dialog, const char* stock_id) {
  for (GtkWidget* w : find_widgets(dialog, GTK_TYPE_IMAGE)) {
    gchar* id = nullptr;
    g_object_get(w, "stock", &id, nullptr);
    bool match = g_strcmp0(id, stock_id) == 0;
    g_free(id);
    GtkWidget* parent = gtk_widget_get_parent(w);
    if (match && GTK_IS_BUTTON(parent)) return parent;
  }
  return nullptr;
}

bool click_middle(GtkWidget* widget) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  return kal::test::click(widget, allocation.width / 2, allocation.height / 2);
}

bool click_response(GtkWidget* dialog, int response) {
  GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), response);
  return button != nullptr && click_middle(button);
}

// Types text into the focused entry through the server, one key a letter.
void type_text(GtkWidget* widget, const std::string& text) {
  for (char c : text) kal::test::press_key(widget, gdk_unicode_to_keyval(guint32(guchar(c))));
}

// Focuses the entry by a click, empties it and types the text.
void retype(GtkWidget* entry, const std::string& text) {
  click_middle(entry);
  gtk_editable_select_region(GTK_EDITABLE(entry), 0, -1);
  type_text(entry, text);
}

class UcaChooserTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
    kal::GChars location(velk_resource_save_location(VELK_RESOURCE_CONFIG, "Dravik/uca.xml", TRUE));
    target_ = location.get();
    dravik_builtin_extensions_register();
  }
  void TearDown() override {
    if (chooser_ != nullptr) gtk_widget_destroy(chooser_);
    if (factory_ != nullptr) {
      g_object_unref(factory_);
      dravikx_provider_factory_release_default();
    }
    HomeTest::TearDown();
  }
  std::string uca() const { return read_file(target_); }

  // The actions file, then the dialog as the window's menu opens it.
  void open(const std::string& actions) {
    ASSERT_TRUE(g_file_set_contents(target_.c_str(), actions.c_str(), -1, nullptr));
    factory_ = dravikx_provider_factory_get_default();
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GList* providers = dravikx_provider_factory_list_providers(factory_, DRAVIKX_TYPE_PREFERENCES_PROVIDER);
    for (GList* p = providers; p != nullptr; p = p->next) {
      GList* actions_list = dravikx_preferences_provider_get_actions(DRAVIKX_PREFERENCES_PROVIDER(p->data), window_);
      for (GList* a = actions_list; a != nullptr; a = a->next)
        if (g_strcmp0(gtk_action_get_name(GTK_ACTION(a->data)), "DravikUca::manage-actions") == 0)
          gtk_action_activate(GTK_ACTION(a->data));
      g_list_free_full(actions_list, g_object_unref);
    }
    g_list_free_full(providers, g_object_unref);
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* l = toplevels; l != nullptr; l = l->next)
      if (DRAVIK_IS_UCA_CHOOSER(l->data)) chooser_ = GTK_WIDGET(l->data);
    g_list_free(toplevels);
    ASSERT_NE(chooser_, nullptr);
    EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser_)), GTK_WINDOW(window_));
    g_signal_connect(chooser_, "destroy", G_CALLBACK(gtk_widget_destroyed), &chooser_);
    kal::test::show_and_focus(chooser_);
    tree_ = find_widgets(chooser_, GTK_TYPE_TREE_VIEW).at(0);
  }

  // Clicks the row through the server.
  void click_row(int row) {
    GdkRectangle cell;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(tree_), path, nullptr, &cell);
    gtk_tree_path_free(path);
    kal::test::click(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(tree_)), cell.x + 40, cell.y + cell.height / 2);
  }

  int selected_row() {
    GtkTreeModel* model = nullptr;
    GtkTreeIter iter;
    if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(tree_)), &model, &iter))
      return -1;
    GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
    int row = gtk_tree_path_get_indices(path)[0];
    gtk_tree_path_free(path);
    return row;
  }

  // Which of add, edit, delete, up, down are sensitive, as "+edu-" letters.
  std::string buttons() {
    std::string states;
    const std::pair<const char*, char> all[] = {{GTK_STOCK_ADD, 'a'},
                                                {GTK_STOCK_EDIT, 'e'},
                                                {GTK_STOCK_DELETE, 'd'},
                                                {GTK_STOCK_GO_UP, 'u'},
                                                {GTK_STOCK_GO_DOWN, 'n'}};
    for (const auto& [stock, letter] : all)
      states += gtk_widget_is_sensitive(button_with_image(chooser_, stock)) ? letter : '-';
    return states;
  }

  void press(const char* stock_id) {
    GtkWidget* button = button_with_image(chooser_, stock_id);
    ASSERT_NE(button, nullptr) << stock_id;
    ASSERT_TRUE(click_middle(button)) << stock_id;
  }

  std::string target_;
  DravikxProviderFactory* factory_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* chooser_ = nullptr;
  GtkWidget* tree_ = nullptr;
};

const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<actions>";
const char kFirst[] =
    "<action><icon></icon><name>First</name><command>one %f</command><description>the first</description>"
    "<patterns>*</patterns><text-files/></action>";
const char kSecond[] =
    "<action><icon></icon><name>Second</name><command>two %F</command><description></description>"
    "<patterns>*.txt</patterns><other-files/></action>";
const char kTail[] = "</actions>\n";

// Adds (browsing picks a program), edits, moves down, cancels then confirms
// a delete and closes with Escape; each change is in the file at once.
TEST_F(UcaChooserTest, DrivenByPointerAndKeysEachChangeRewritesTheFile) {
  std::string program = write_file("bin/run 100%", "#!/bin/sh\nexit 0\n", 0755);
  open(std::string(kHead) + kFirst + kSecond + kTail);
  kal::test::screenshot_if_asked(chooser_, "uca-chooser");
  EXPECT_EQ(buttons(), "a----") << "nothing selected";

  // Add, while the first action is selected: the new one goes last.
  click_row(0);
  EXPECT_EQ(selected_row(), 0);
  EXPECT_EQ(buttons(), "aed-n");
  Script script;
  script.then([&](GtkWidget* editor) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(editor)), "Create Action");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field(editor, "_Name:"))), "");
    retype(field(editor, "_Name:"), "Mark");
    retype(field(editor, "_Description:"), "Leaves a mark");
    click_middle(button_with_image(editor, GTK_STOCK_OPEN));
    EXPECT_EQ(gtk_entry_get_text(GTK_ENTRY(field(editor, "_Command:"))), "'" + path("bin/run 100%%") + "' %f");
    kal::test::screenshot_if_asked(editor, "uca-editor-basic");
    GtkWidget* notebook = find_widgets(editor, GTK_TYPE_NOTEBOOK).at(0);
    gtk_notebook_set_current_page(GTK_NOTEBOOK(notebook), 1);
    kal::test::run_until_idle(50);
    retype(field(editor, "_File Pattern:"), "*.txt;*.md");
    for (GtkWidget* check : find_widgets(editor, GTK_TYPE_CHECK_BUTTON))
      if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(check)), "_Directories") == 0) click_middle(check);
    kal::test::screenshot_if_asked(editor, "uca-editor-conditions");
    click_response(editor, GTK_RESPONSE_OK);
  });
  // The program browser: the location typed as a user does, then Return.
  script.then([&](GtkWidget* browser) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(browser)), "Select an Application");
    kal::test::run_until_idle(100);
    type_text(browser, program);
    kal::test::run_until_idle(100);
    kal::test::press_key(browser, GDK_Return);
  });
  press(GTK_STOCK_ADD);
  ASSERT_TRUE(wait_until([&] { return script.done(); }));
  const std::string mark = "<action><icon></icon><name>Mark</name><command>&apos;" + path("bin/run 100%%") +
                           "&apos; %f</command><description>Leaves a mark</description>"
                           "<patterns>*.txt;*.md</patterns><directories/><text-files/></action>";
  EXPECT_EQ(uca(), std::string(kHead) + kFirst + kSecond + mark + kTail);

  // Edit the first through a double click on its row.
  script.then([&](GtkWidget* editor) {
    EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(editor)), "Edit Action");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field(editor, "_Name:"))), "First");
    EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field(editor, "_Command:"))), "one %f");
    retype(field(editor, "_Name:"), "Primo");
    kal::test::press_key(editor, GDK_Return);  // the entry activates OK
  });
  GdkRectangle cell;
  GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
  gtk_tree_view_get_cell_area(GTK_TREE_VIEW(tree_), first, nullptr, &cell);
  gtk_tree_path_free(first);
  kal::test::double_click(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(tree_)), cell.x + 40, cell.y + cell.height / 2);
  ASSERT_TRUE(wait_until([&] { return script.done(); }));
  std::string primo = kFirst;
  primo.replace(primo.find("First"), 5, "Primo");
  EXPECT_EQ(uca(), std::string(kHead) + primo + kSecond + mark + kTail);

  // Down: the moved action stays selected and can go up again.
  EXPECT_EQ(selected_row(), 0);
  press(GTK_STOCK_GO_DOWN);
  EXPECT_EQ(selected_row(), 1);
  EXPECT_EQ(buttons(), "aedun");
  EXPECT_EQ(uca(), std::string(kHead) + kSecond + primo + mark + kTail);

  // Delete: cancelled, nothing changes; confirmed, the action is gone.
  const std::string before_delete = uca();
  script.then([&](GtkWidget* question) {
    gchar* text = nullptr;
    g_object_get(question, "text", &text, nullptr);
    EXPECT_STREQ(text, "Are you sure that you want to delete\naction \"Primo\"?");
    g_free(text);
    click_response(question, GTK_RESPONSE_CANCEL);
  });
  press(GTK_STOCK_DELETE);
  ASSERT_TRUE(wait_until([&] { return script.done(); }));
  EXPECT_EQ(uca(), before_delete);
  script.then([&](GtkWidget* question) { click_response(question, GTK_RESPONSE_YES); });
  press(GTK_STOCK_DELETE);
  ASSERT_TRUE(wait_until([&] { return script.done(); }));
  EXPECT_EQ(uca(), std::string(kHead) + kSecond + mark + kTail);
  EXPECT_EQ(buttons(), "a----") << "nothing selected after the delete";

  kal::test::press_key(chooser_, GDK_Escape);
  EXPECT_TRUE(wait_until([&] { return chooser_ == nullptr; }));
  EXPECT_EQ(uca(), std::string(kHead) + kSecond + mark + kTail);
}

// A save the file system refuses: the dialog says so and why, the file
// stays byte for byte, and the change waits in the model for the next save.
// Every translation of a name and a description, the startup notification
// and elements this program does not know come back from an edit in the
// dialog as they were, byte for byte; under a German locale the row shows
// the German name, and editing it changes that translation only.
TEST_F(UcaChooserTest, AnEditKeepsTranslationsStartupNotifyAndUnknownElements) {
  const std::string saved_locale = setlocale(LC_MESSAGES, nullptr);
  ASSERT_NE(setlocale(LC_MESSAGES, "de_DE.utf8"), nullptr) << "scripts/install-deps generates the de_DE.utf8 locale";
  struct RestoreLocale {
    std::string name;
    ~RestoreLocale() { setlocale(LC_MESSAGES, name.c_str()); }
  } restore{saved_locale};

  auto first = [](const std::string& german) {
    return "<action><icon>gtk-open</icon><name>Compress</name><name xml:lang=\"de\">" + german +
           "</name><name xml:lang=\"fr\">Compresser</name><command>zip %f</command>"
           "<description>Packs the file</description><description xml:lang=\"de\">Packt die Datei</description>"
           "<description xml:lang=\"ja\">&#x30D5;&#x30A1;&#x30A4;&#x30EB;</description>"
           "<patterns>*.txt;*.doc</patterns><other-files/><text-files/><startup-notify/>"
           "<x-extra kind=\"test\">kept <b>as</b> it is<empty/></x-extra></action>";
  };
  // The Japanese description as the writer spells it, in UTF-8.
  auto written = [&](const std::string& german) {
    std::string text = first(german);
    text.replace(text.find("&#x30D5;&#x30A1;&#x30A4;&#x30EB;"), 32, "\u30D5\u30A1\u30A4\u30EB");
    return text;
  };
  const std::string top = "<x-top note=\"t\">among the actions</x-top>";
  open(std::string(kHead) + first("Packen") + kSecond + top + kTail);
  gchar* shown = nullptr;
  GtkTreeIter iter;
  GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(tree_));
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &iter));
  gtk_tree_model_get(model, &iter, DRAVIK_UCA_MODEL_COLUMN_NAME, &shown, -1);
  EXPECT_STREQ(shown, "Packen");
  g_free(shown);
  kal::test::screenshot_if_asked(chooser_, "uca-chooser-german-name");

  auto edit_row = [&](int row, const char* expected_name, const char* new_name) {
    Script script;
    script.then([&](GtkWidget* editor) {
      EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field(editor, "_Name:"))), expected_name);
      retype(field(editor, "_Name:"), new_name);
      kal::test::press_key(editor, GDK_Return);
    });
    GdkRectangle cell;
    GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
    gtk_tree_view_get_cell_area(GTK_TREE_VIEW(tree_), path, nullptr, &cell);
    gtk_tree_path_free(path);
    kal::test::double_click(gtk_tree_view_get_bin_window(GTK_TREE_VIEW(tree_)), cell.x + 40,
                            cell.y + cell.height / 2);
    EXPECT_TRUE(wait_until([&] { return script.done(); }));
  };

  // An edit of the other action leaves this one whole.
  edit_row(1, "Second", "Zweite");
  std::string second = kSecond;
  second.replace(second.find("Second"), 6, "Zweite");
  EXPECT_EQ(uca(), std::string(kHead) + written("Packen") + second + top + kTail);

  // Its German name edited: only that translation changes.
  edit_row(0, "Packen", "Einpacken");
  EXPECT_EQ(uca(), std::string(kHead) + written("Einpacken") + second + top + kTail);
  auto xmllint = kal::test::run_command({"xmllint", "--noout", target_});
  EXPECT_EQ(xmllint.status, 0) << xmllint.err;

  // Read again in another language, the file still speaks it.
  setlocale(LC_MESSAGES, "C");
  auto again = kal::adopt(_dravik_uca_model_new());
  kal::Error error;
  ASSERT_TRUE(_dravik_uca_model_load_from_file(again.get(), target_.c_str(), error.out())) << error.message();
  ASSERT_TRUE(gtk_tree_model_get_iter_first(GTK_TREE_MODEL(again.get()), &iter));
  gtk_tree_model_get(GTK_TREE_MODEL(again.get()), &iter, DRAVIK_UCA_MODEL_COLUMN_NAME, &shown, -1);
  EXPECT_STREQ(shown, "Compress");
  g_free(shown);
}

TEST_F(UcaChooserTest, FailedSaveShowsTheErrorAndLeavesTheFile) {
  const std::string old = std::string(kHead) + kFirst + kSecond + kTail;
  open(old);
  click_row(0);
  kal::test::DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
  signal(SIGXFSZ, SIG_IGN);
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  struct rlimit small = {rlim_t(old.size() / 2), saved.rlim_max};
  setrlimit(RLIMIT_FSIZE, &small);
  press(GTK_STOCK_GO_DOWN);
  setrlimit(RLIMIT_FSIZE, &saved);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to save actions to disk.");
  EXPECT_EQ(answerer.seen()[0].secondary_text, std::string(g_strerror(EFBIG)) + ".");
  EXPECT_EQ(uca(), old);
  EXPECT_EQ(selected_row(), 1) << "the model keeps the move";

  // The next change writes both.
  press(GTK_STOCK_GO_UP);
  press(GTK_STOCK_GO_DOWN);
  EXPECT_EQ(uca(), std::string(kHead) + kSecond + kFirst + kTail);
  EXPECT_EQ(answerer.seen().size(), 1u);
}

// The window manager's close button closes the dialog as Close does.
TEST_F(UcaChooserTest, WindowManagerCloseClosesIt) {
  open(std::string(kHead) + kTail);
  EXPECT_EQ(buttons(), "a----") << "no actions";
  kal::test::send_delete_event(chooser_);
  EXPECT_TRUE(wait_until([&] { return chooser_ == nullptr; }));
}

// An icon that does not load costs one look-up, not one per redraw; a
// change of the row tries again.
TEST_F(UcaChooserTest, MissingIconIsLookedUpOncePerChange) {
  kal::test::LogCapture log;
  open(std::string(kHead) +
       "<action><icon>kal-missing-icon</icon><name>Lost</name><command>x %f</command><text-files/></action>" +
       kTail);
  for (int i = 0; i < 5; ++i) {
    gtk_widget_queue_draw(tree_);
    kal::test::run_until_idle(20);
  }
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "kal-missing-icon"), 1) << log.dump();
  GtkTreeModel* model = gtk_tree_view_get_model(GTK_TREE_VIEW(tree_));
  GtkTreeIter iter;
  ASSERT_TRUE(gtk_tree_model_get_iter_first(model, &iter));
  dravik_uca_model_update(DRAVIK_UCA_MODEL(model), &iter, "Lost", nullptr, "kal-missing-icon", "x %f", nullptr,
                          DRAVIK_UCA_TYPE_TEXT_FILES);
  for (int i = 0; i < 5; ++i) {
    gtk_widget_queue_draw(tree_);
    kal::test::run_until_idle(20);
  }
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "kal-missing-icon"), 2) << log.dump();
}

class UcaEditorTest : public kal::test::HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dravik_builtin_extensions_register();
    factory_ = dravikx_provider_factory_get_default();
    GList* providers = dravikx_provider_factory_list_providers(factory_, DRAVIKX_TYPE_MENU_PROVIDER);
    g_list_free_full(providers, g_object_unref);
  }
  void TearDown() override {
    if (factory_ != nullptr) {
      g_object_unref(factory_);
      dravikx_provider_factory_release_default();
    }
    HomeTest::TearDown();
  }
  DravikxProviderFactory* factory_ = nullptr;
};

// A picked program becomes command text that /bin/sh reads as that very
// file, whatever its name holds; names of plain characters stay bare.
TEST_F(UcaEditorTest, BrowsedProgramsBecomeOneLiteralWord) {
  struct Case {
    const char* file;
    const char* text;  // NULL: only checked through the shell
  } cases[] = {
      {"/usr/bin/gimp", "/usr/bin/gimp %f"},
      {"/opt/x-1.2/a_b+c,d:e@f=g", "/opt/x-1.2/a_b+c,d:e@f=g %f"},
      {"/opt/My Tools/run", "'/opt/My Tools/run' %f"},
      {"/opt/100%/run", "'/opt/100%%/run' %f"},
      {"/opt/a;b", "'/opt/a;b' %f"},
      {"/opt/a|b", "'/opt/a|b' %f"},
      {"/opt/$(touch PWNED)", "'/opt/$(touch PWNED)' %f"},
      {"/opt/back\\slash", "'/opt/back\\slash' %f"},
      {"/opt/it's", nullptr},
      {"/opt/`touch PWNED`\"\n~*?#", nullptr},
  };
  auto model = kal::adopt(_dravik_uca_model_new());
  GtkTreeIter iter;
  dravik_uca_model_append(model.get(), &iter);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    kal::GChars text(_dravik_uca_editor_command_for_program(c.file));
    if (c.text != nullptr) {
      EXPECT_STREQ(text.get(), c.text);
    }
    // The line the action runs, with no files: the program is its first
    // word, as the shell reads it.
    dravik_uca_model_update(model.get(), &iter, "x", nullptr, nullptr, text.get(), nullptr, DravikUcaTypes(0));
    kal::GStrv argv;
    kal::Error error;
    ASSERT_TRUE(dravik_uca_model_parse_argv(model.get(), &iter, nullptr, nullptr, kal::out(argv), error.out()));
    kal::GChars here(g_shell_quote(root().c_str()));
    std::string script = std::string("cd ") + here.get() + " || exit 9\nset -- " + argv.get()[2] +
                         "\nprintf '%s|%s' \"$#\" \"$1\"";
    auto result = kal::test::run_command({"/bin/sh", "-c", script});
    EXPECT_EQ(result.out, std::string("1|") + c.file) << argv.get()[2];
  }
  EXPECT_FALSE(g_file_test(path("PWNED").c_str(), G_FILE_TEST_EXISTS));
}

// Loading a row and saving it back keeps every field; empty entries clear
// theirs, an empty pattern entry becomes "*".
TEST_F(UcaEditorTest, LoadAndSaveKeepTheRow) {
  auto model = kal::adopt(_dravik_uca_model_new());
  GtkTreeIter iter;
  dravik_uca_model_append(model.get(), &iter);
  const guint types = DRAVIK_UCA_TYPE_AUDIO_FILES | DRAVIK_UCA_TYPE_OTHER_FILES | DRAVIK_UCA_TYPE_VIDEO_FILES;
  std::string image = write_file("icon.png", "");
  {
    auto pixbuf = kal::adopt(gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, 200, 100));
    gdk_pixbuf_fill(pixbuf.get(), 0xff0000ff);
    ASSERT_TRUE(gdk_pixbuf_save(pixbuf.get(), image.c_str(), "png", nullptr, nullptr));
  }
  dravik_uca_model_update(model.get(), &iter, "N", "D", image.c_str(), "c %F", "*.a;*.b", DravikUcaTypes(types));

  auto* editor = DRAVIK_UCA_EDITOR(g_object_new(DRAVIK_TYPE_UCA_EDITOR, nullptr));
  GtkWidget* widget = GTK_WIDGET(editor);
  dravik_uca_editor_load(editor, model.get(), &iter);
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field(widget, "_Name:"))), "N");
  EXPECT_STREQ(gtk_entry_get_text(GTK_ENTRY(field(widget, "_File Pattern:"))), "*.a;*.b");
  EXPECT_STREQ(_dravik_uca_editor_get_icon_name(editor), image.c_str());
  // The image shows at most 48 by 48, its aspect kept.
  auto images = find_widgets(field(widget, "_Icon:"), GTK_TYPE_IMAGE);
  ASSERT_EQ(images.size(), 1u);
  GdkPixbuf* shown = gtk_image_get_pixbuf(GTK_IMAGE(images[0]));
  EXPECT_EQ(gdk_pixbuf_get_width(shown), 48);
  EXPECT_EQ(gdk_pixbuf_get_height(shown), 24);

  dravik_uca_model_update(model.get(), &iter, nullptr, nullptr, nullptr, nullptr, nullptr, DravikUcaTypes(0));
  dravik_uca_editor_save(editor, model.get(), &iter);
  gchar *name, *description, *icon, *command, *patterns;
  guint saved_types = 0;
  gtk_tree_model_get(GTK_TREE_MODEL(model.get()), &iter, DRAVIK_UCA_MODEL_COLUMN_NAME, &name,
                     DRAVIK_UCA_MODEL_COLUMN_DESCRIPTION, &description, DRAVIK_UCA_MODEL_COLUMN_ICON, &icon,
                     DRAVIK_UCA_MODEL_COLUMN_COMMAND, &command, DRAVIK_UCA_MODEL_COLUMN_PATTERNS, &patterns,
                     DRAVIK_UCA_MODEL_COLUMN_TYPES, &saved_types, -1);
  EXPECT_STREQ(name, "N");
  EXPECT_STREQ(description, "D");
  EXPECT_STREQ(icon, image.c_str());
  EXPECT_STREQ(command, "c %F");
  EXPECT_STREQ(patterns, "*.a;*.b");
  EXPECT_EQ(saved_types, types);
  g_free(name);
  g_free(description);
  g_free(icon);
  g_free(command);
  g_free(patterns);

  // Emptied entries and an icon that does not load.
  for (const char* label : {"_Name:", "_Description:", "_Command:", "_File Pattern:"})
    gtk_entry_set_text(GTK_ENTRY(field(widget, label)), "");
  dravik_uca_editor_set_icon_name(editor, "/nonexistent/icon.png");
  EXPECT_EQ(_dravik_uca_editor_get_icon_name(editor), nullptr);
  EXPECT_EQ(kal::test::label_texts(field(widget, "_Icon:")), std::vector<std::string>{"No icon"});
  dravik_uca_editor_save(editor, model.get(), &iter);
  gtk_tree_model_get(GTK_TREE_MODEL(model.get()), &iter, DRAVIK_UCA_MODEL_COLUMN_NAME, &name,
                     DRAVIK_UCA_MODEL_COLUMN_COMMAND, &command, DRAVIK_UCA_MODEL_COLUMN_ICON, &icon,
                     DRAVIK_UCA_MODEL_COLUMN_PATTERNS, &patterns, -1);
  EXPECT_STREQ(name, "");
  EXPECT_EQ(command, nullptr);
  EXPECT_EQ(icon, nullptr);
  EXPECT_STREQ(patterns, "*");
  g_free(name);
  g_free(patterns);
  gtk_widget_destroy(widget);
}

}  // namespace
