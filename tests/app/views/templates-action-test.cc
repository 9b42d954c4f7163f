// The templates menu: rebuilt from ~/Templates each time it is shown.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/views/dravik-templates-action.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"

namespace {

// One line per item: its label, "-" for a separator, "(off)" after an
// insensitive one, and the items of a submenu indented below it.
void describe(GtkWidget* menu, const std::string& indent, std::vector<std::string>* lines) {
  // The list is a fresh copy that must be freed, but the widgets in it still belong to the menu.
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* lp = children; lp != nullptr; lp = lp->next) {
    GtkWidget* item = GTK_WIDGET(lp->data);
    // Separators are menu items too, so they are sorted out before the label is read.
    if (GTK_IS_SEPARATOR_MENU_ITEM(item)) {
      lines->push_back(indent + "-");
      continue;
    }
    const gchar* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
    lines->push_back(indent + (label != nullptr ? label : "?") + (gtk_widget_get_sensitive(item) ? "" : " (off)"));
    // Each level adds two spaces, so an item two folders deep, such as "z" in Alpha/deeper, comes
    // out as "    z".
    if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) describe(submenu, indent + "  ", lines);
  }
  g_list_free(children);
}

// Searches the top level only and compares the raw label, mnemonic underscore included, as in
// "_Empty File". Returns nullptr when nothing matches. The menu owns the result, so look it up
// again after the menu has been rebuilt.
GtkWidget* find_item(GtkWidget* menu, const std::string& label) {
  GList* children = gtk_container_get_children(GTK_CONTAINER(menu));
  GtkWidget* found = nullptr;
  for (GList* lp = children; lp != nullptr && found == nullptr; lp = lp->next) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(lp->data)) continue;
    const gchar* text = gtk_menu_item_get_label(GTK_MENU_ITEM(lp->data));
    if (text != nullptr && label == text) found = GTK_WIDGET(lp->data);
  }
  g_list_free(children);
  return found;
}

class TemplatesActionTest : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    // A skip leaves SetUp with all three pointers still null, and TearDown runs even then, hence
    // its null checks.
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    action_ = dravik_templates_action_new("create-document", "Create _Document");
    // A new menu item has a floating reference; sinking it makes the fixture an owner, which
    // TearDown pays back with its unref.
    item_ = GTK_WIDGET(g_object_ref_sink(gtk_action_create_menu_item(action_)));
    // Borrowed from item_ and not released separately.
    menu_ = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item_));
  }
  void TearDown() override {
    if (item_ != nullptr) {
      gtk_widget_destroy(item_);
      g_object_unref(item_);
    }
    if (action_ != nullptr) g_object_unref(action_);
    FileTest::TearDown();
  }

  // What the submenu shows when it opens now.
  std::vector<std::string> shown() {
    // Showing a visible widget does nothing, so without the hide a second call in the same test
    // would read the old items instead of a rebuilt menu.
    gtk_widget_hide(menu_);
    gtk_widget_show(menu_);
    std::vector<std::string> lines;
    describe(menu_, "", &lines);
    return lines;
  }

  GtkAction* action_ = nullptr;
  GtkWidget* item_ = nullptr;
  GtkWidget* menu_ = nullptr;
};

TEST_F(TemplatesActionTest, ActionAndMenuItem) {
  // Starts as TRUE so that the FALSE below can only come from the property. GTK hides menu items
  // with an empty submenu while this property is TRUE.
  gboolean hide_if_empty = TRUE;
  gchar* name = nullptr;
  g_object_get(action_, "hide-if-empty", &hide_if_empty, "name", &name, nullptr);
  EXPECT_FALSE(hide_if_empty);
  EXPECT_STREQ(name, "create-document");
  g_free(name);
  ASSERT_TRUE(GTK_IS_MENU(menu_));
  EXPECT_STREQ(gtk_menu_item_get_label(GTK_MENU_ITEM(item_)), "Create _Document");
}

TEST_F(TemplatesActionTest, WithoutTemplatesFolderOnlyTheEmptyFile) {
  const std::vector<std::string> expected = {"No Templates installed (off)", "-", "_Empty File"};
  EXPECT_EQ(shown(), expected);
  // An empty folder, or one with hidden files only, is the same.
  make_file("Templates/.hidden");
  // Comparing the whole list also shows that the rebuild replaced the earlier items instead of
  // adding to them.
  EXPECT_EQ(shown(), expected);
}

TEST_F(TemplatesActionTest, TemplatesSortedFoldersFirstWithoutExtensions) {
  make_file("Templates/Letter.odt");
  make_file("Templates/Report.final.txt");
  make_file("Templates/plain");
  make_file("Templates/My_Memo.txt");
  make_file("Templates/.secret.txt");
  make_file("Templates/beta/x.txt");
  make_file("Templates/Alpha/y.html");
  make_dir("Templates/empty");
  make_file("Templates/onlyhidden/.z");
  make_file("Templates/Alpha/deeper/z.csv");
  // A pipe is neither a regular file nor a folder and gets no entry, like the folders without a
  // visible template.
  ASSERT_EQ(mkfifo((home() + "/Templates/pipe").c_str(), 0644), 0);
  // Only the last extension goes: "Report.final.txt" becomes "Report.final". Case does not count
  // in the order, or "Report.final" would come before "plain". Folders come first inside "Alpha"
  // as well.
  EXPECT_EQ(shown(), (std::vector<std::string>{"Alpha", "  deeper", "    z", "  y", "beta", "  x", "Letter",
                                                "My_Memo", "plain", "Report.final", "-", "_Empty File"}));

  // A template added meanwhile is there the next time.
  make_file("Templates/Card.txt");
  std::vector<std::string> again = shown();
  EXPECT_EQ(std::count(again.begin(), again.end(), "Card"), 1);
  // The twelve lines from before plus "Card".
  EXPECT_EQ(again.size(), 13u);
}

TEST_F(TemplatesActionTest, ChoosingAnEntryOnlySignals) {
  std::string letter = make_file("Templates/Letter.odt");
  // Fills the submenu, which find_item searches below.
  shown();
  std::vector<std::string> seen;
  g_signal_connect(action_, "create-template", G_CALLBACK(+[](GtkAction*, DravikVfsInfo* info, gpointer data) {
                     kal::GChars name(dravik_vfs_path_dup_string(info->path));
                     static_cast<std::vector<std::string>*>(data)->push_back(name.get());
                   }),
                   &seen);
  g_signal_connect(action_, "create-empty-file", G_CALLBACK(+[](GtkAction*, gpointer data) {
                     static_cast<std::vector<std::string>*>(data)->push_back("empty");
                   }),
                   &seen);
  GtkWidget* item = find_item(menu_, "Letter");
  ASSERT_NE(item, nullptr);
  // The item holds the template's information.
  auto* info = static_cast<DravikVfsInfo*>(g_object_get_data(G_OBJECT(item), "dravik-vfs-info"));
  ASSERT_NE(info, nullptr);
  EXPECT_STREQ(info->display_name, "Letter.odt");
  gtk_menu_item_activate(GTK_MENU_ITEM(item));
  gtk_menu_item_activate(GTK_MENU_ITEM(find_item(menu_, "_Empty File")));
  // The template arrives as its full path, and the two signals come in the order of the
  // activations.
  EXPECT_EQ(seen, (std::vector<std::string>{letter, "empty"}));
  // The template itself is still in place after being chosen.
  EXPECT_TRUE(g_file_test(letter.c_str(), G_FILE_TEST_IS_REGULAR));
}

TEST_F(TemplatesActionTest, SymbolicLinkLoopsAreNotFollowed) {
  make_file("Templates/Letter.txt");
  make_file("Templates/sub/inner.txt");
  make_dir("Outside");
  make_file("Outside/far.txt");
  // Back to the templates folder and to the folder itself: loops. The home
  // folder and a folder beside the chain are not on it: they are listed,
  // down to where they lead back into it.
  make_link("..", "Templates/sub/up");
  make_link(".", "Templates/sub/self");
  make_link(home(), "Templates/home");
  // The target is relative to the folder of the link: two levels up from Templates/sub is the home
  // folder.
  make_link("../../Outside", "Templates/sub/outside");
  // "home" lists Outside but not Templates, which is already on the chain. Outside appears twice
  // because only folders on the current chain are left out, not every folder seen before.
  EXPECT_EQ(shown(), (std::vector<std::string>{"home", "  Outside", "    far", "sub", "  outside", "    far",
                                                "  inner", "Letter", "-", "_Empty File"}));
}

}  // namespace
