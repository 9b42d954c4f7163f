// "kalmora-probe window-actions" and "window-menu" end to end: the main
// window's action group and its menus as built, for a browser window and
// for the desktop window, against the window's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {
namespace {

// Runs the probe as a child process on a small home folder and compares its tab-separated output
// with text written out here. SetUp fills the home and probe() runs a command in it, so both tests
// depend on the same folders and bookmarks: these decide which special folder actions are visible
// and which bookmark actions exist. One test joins a table into the full expected list of actions,
// once for a browser window and once for the desktop. The other asks for menus by path and checks
// their items and order.
class ProbeWindowActionsTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    // A skip in SetUp returns at once and keeps the test body from running, so the folders below
    // are not needed then.
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    // "shown" is the folder the window opens, "a_b" and "c" are bookmark targets. "Download" and
    // "Music" make their two Go actions visible; the other special folders are left out, so their
    // rows expect a hidden action. Adding one here changes both kActions and the Go menu's list.
    for (const char* dir : {"shown", "Download", "Music", "a_b", "c"})
      g_mkdir_with_parents((home() + "/" + dir).c_str(), 0755);
    // A bookmark whose folder name holds "_", and one named with a "/".
    write_file("home/.gtk-bookmarks", uri("a_b") + "\n" + uri("c") + " sl/ash\n");
  }
  // Bookmarks are stored as URIs. g_filename_to_uri accepts absolute paths only and returns null
  // for others, so home() has to be absolute. The returned string is a copy and outlives the
  // holder.
  std::string uri(const std::string& name) {
    GChars text(g_filename_to_uri((home() + "/" + name).c_str(), nullptr, nullptr));
    return text.get();
  }
  // The arguments are taken by value, so the program's path can be put in front without touching
  // the caller's list. The C locale keeps the labels untranslated, as the tables have them.
  CommandResult probe(std::vector<std::string> args) {
    args.insert(args.begin(), probe_program());
    return run_command(args, {"LANG=C", "LC_ALL=C"});
  }
  // The accelerator as the probe names it, from the tables' notation.
  static std::string accelerator(const char* text) {
    // Null and "" both become "-", the text that stands for no accelerator in the output; this
    // also keeps null away from the parser.
    if (text == nullptr || *text == '\0') return "-";
    guint key = 0;
    GdkModifierType mods = GdkModifierType(0);
    // Parsing and naming again gives GTK's own spelling, which can differ from the table's: the
    // capital N of "<control>N" comes back in lower case.
    gtk_accelerator_parse(text, &key, &mods);
    GChars name(gtk_accelerator_name(key, mods));
    return name.get();
  }
};

// One expected line of output for each kind of window. Name, label, accelerator and state are
// joined with tabs in that order.
struct ActionRow {
  const char* name;
  // Compared with its underscores in place: a single one marks the mnemonic, a doubled one stands
  // for a real underscore, so folder "a_b" is expected as "a__b".
  const char* label;
  const char* accelerator;  // nullptr or "": none
  // The exact text of the last column, so the order of the flags within it counts too.
  const char* browser_state;
  const char* desktop_state;
  // When false, the desktop window expects "-" even if the row has an accelerator. "open-parent"
  // has <alt>Up in a browser and "-" on the desktop, while "back" has <alt>Left in both.
  bool keeps_accelerator_on_desktop;
};

// V visible, S sensitive, A active.
constexpr const char* VS = "visible,sensitive";
// For toggles and radio items that are switched on.
constexpr const char* VSA = "visible,sensitive,active";
// Sensitive but not visible: the action exists and is left out of view, like a special folder the
// home lacks.
constexpr const char* S = "sensitive";
// Visible but greyed out.
constexpr const char* V = "visible";

// Row order counts: the rows are joined into one text and compared whole, so an action added,
// dropped or moved fails the test. The bookmark rows follow the lines SetUp writes: the first,
// "a_b", gets the suffix 1 and <control>1, the second gets 2.
const ActionRow kActions[] = {
    {"file-menu", "_File", nullptr, VS, VS, false},
    {"open-new-window", "Open New _Window", "<control>N", VS, VS, false},
    {"sendto-menu", "_Send To", nullptr, VS, VS, false},
    // Only in the trash.
    {"empty-trash", "_Empty Trash", nullptr, S, S, false},
    {"close-all-windows", "Close _All Windows", "<control><shift>W", VS, VS, false},
    // No Control+W: the empty accelerator beats the stock item's.
    {"close", "_Close", "", VS, VS, false},
    {"edit-menu", "_Edit", nullptr, VS, VS, false},
    {"preferences", "Pr_eferences...", nullptr, VS, VS, false},
    {"view-menu", "_View", nullptr, VS, VS, false},
    {"reload", "_Reload", "<control>R", VS, VS, false},
    {"save-folder-settings", "_Save folder settings", "", VS, VS, false},
    {"save-folder-settings-recursively", "Save folder settings recursively", "", VS, VS, false},
    {"view-location-selector-menu", "_Location Selector", nullptr, VS, VS, false},
    {"view-side-pane-menu", "_Side Pane", nullptr, VS, VS, false},
    {"zoom-in", "Zoom I_n", "<control>plus", VS, VS, false},
    {"zoom-out", "Zoom _Out", "<control>minus", VS, VS, false},
    {"zoom-reset", "Normal Si_ze", "<control>equal", VS, VS, false},
    {"go-menu", "_Go", nullptr, VS, VS, false},
    {"open-parent", "Open _Parent", "<alt>Up", VS, VS, false},
    {"open-parent-in-same-window", "Open _parent in same window", nullptr, S, S, false},
    {"open-home", "_Home", "<alt>Home", VS, VS, false},
    // Special folders: visible where the home has them.
    {"open-desktop", "Desktop", nullptr, S, S, false},
    {"open-documents", "Documents", nullptr, S, S, false},
    {"open-downloads", "Download", nullptr, VS, VS, false},
    {"open-music", "Music", nullptr, VS, VS, false},
    {"open-pictures", "Pictures", nullptr, S, S, false},
    {"open-videos", "Videos", nullptr, S, S, false},
    {"open-public", "Public", nullptr, S, S, false},
    {"open-templates", "T_emplates", nullptr, S, S, false},
    {"open-location", "_Open Location...", "<control>L", VS, VS, false},
    {"add-bookmark", "A_dd bookmark", "<control>D", VS, VS, false},
    {"bookmark-context-menu", "Bookmark Context Menu", nullptr, VS, VS, false},
    {"remove-this-bookmark", "_Remove this bookmark", "", VS, VS, false},
    {"rename-this-bookmark", "Re_name this bookmark", "", VS, VS, false},
    {"help-menu", "_Help", nullptr, VS, VS, false},
    {"contents", "_Contents", "F1", VS, VS, false},
    {"about", "_About", nullptr, VS, VS, false},
    // Toggles, with the preferences' defaults; on the desktop all off but
    // the two view flags its icon view shows.
    {"show-hidden", "Show _Hidden Files", "<control>H", VS, VS, false},
    {"view-location-selector-pathbar", "_Pathbar Style", nullptr, VS, VS, false},
    {"view-location-selector-toolbar", "_URL Style", nullptr, VSA, VS, false},
    {"view-side-pane-shortcuts", "_Shortcuts", "<control>B", VSA, VS, false},
    {"view-side-pane-tree", "_Tree", "<control>T", VS, VS, false},
    {"view-statusbar", "St_atusbar", nullptr, VSA, VS, false},
    {"view-toolbar", "_Toolbar", nullptr, VS, VS, false},
    {"show-icon", "Show icons", nullptr, VSA, VSA, false},
    {"show-name", "Show file names", nullptr, VSA, VSA, false},
    {"show-thumbnail", "Show image thumbnails", nullptr, VS, VS, false},
    {"show-metadata", "Show image metadata", nullptr, VS, VS, false},
    // The history's, insensitive in a new window.
    {"back", "Back", "<alt>Left", V, V, true},
    {"forward", "Forward", "<alt>Right", V, V, true},
    {"open-trash", "T_rash", nullptr, VS, VS, false},
    {"view-as-icons", "View as _Icons", "<control><alt>i", VSA, VSA, false},
    {"view-as-detailed-list", "View as _Detailed List", "<control><alt>d", VS, VS, false},
    {"view-as-compact-list", "View as _Compact List", "<control><alt>l", VS, VS, false},
    {"view-as-thumbnails", "View as _Thumbnails", "<control><alt>t", VS, VS, false},
    // The bookmarks keep their keys on the desktop; "_" is no mnemonic.
    {"open-bookmark-a_b-1", "a__b", "<control>1", VS, VS, true},
    {"open-bookmark-sl/ash-2", "sl/ash", "<control>2", VS, VS, true},
    // The custom actions extension's, from the window's idle.
    {"DravikUca::manage-actions", "Configure c_ustom actions...", nullptr, VS, VS, false},
};

TEST_F(ProbeWindowActionsTest, ActionsOfABrowserAndOfTheDesktopWindow) {
  for (bool desktop : {false, true}) {
    SCOPED_TRACE(desktop ? "desktop" : "browser");
    std::string expected;
    for (const ActionRow& row : kActions) {
      // The conditional binds more loosely than "||", so this reads as (browser window or kept
      // key) ? accelerator : "-".
      std::string accel = !desktop || row.keeps_accelerator_on_desktop ? accelerator(row.accelerator) : "-";
      expected += std::string(row.name) + "\t" + row.label + "\t" + accel + "\t" +
                  (desktop ? row.desktop_state : row.browser_state) + "\n";
    }
    std::vector<std::string> args = {"window-actions"};
    if (desktop) args.push_back("--desktop");
    args.push_back(home() + "/shown");
    CommandResult result = probe(args);
    // A failed run ends the whole test here, so a failure for the browser window leaves the
    // desktop window untried. A mere difference in the text below lets the loop go on.
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, expected);
  }
}

// The visible items under a path and the hidden items that stand for an
// action (GTK's own tear-off and placeholder separators left out).
std::string shown_items(const std::string& out) {
  std::string kept;
  GStrv lines(g_strsplit(out.c_str(), "\n", -1));
  for (gchar** line = lines.get(); *line != nullptr; ++line) {
    // The text ends with a newline, so the split yields an empty last piece; kept, it would add a
    // blank line.
    if (**line == '\0') continue;
    GStrv fields(g_strsplit(*line, "\t", -1));
    // A visible item has four fields: depth, kind, action and label. A hidden one has "hidden" as
    // a fifth. The visible separator "0\tseparator\t-\t" still counts four, because its empty
    // label is a field.
    bool hidden = g_strv_length(fields.get()) == 5;
    // Five fields are certain at this point, so index 2, the action, exists. "-" there means the
    // item has no action.
    if (hidden && std::string(fields.get()[2]) == "-") continue;
    kept += std::string(*line) + "\n";
  }
  return kept;
}

// Most menus are compared as whole lists after shown_items has filtered them; the View menu is
// checked by fragments, and a path that names no menu must fail.
TEST_F(ProbeWindowActionsTest, MenusAsTheWindowBuildsThem) {
  const struct {
    const char* path;
    bool desktop;
    const char* items;
    bool tail;  // the last items only: the views merge their own before them
  } cases[] = {
      {"/main-menu/go-menu", false,
       "0\titem\topen-parent\tOpen _Parent\n"
       "0\titem\topen-parent-in-same-window\tOpen _parent in same window\thidden\n"
       "0\titem\tback\tBack\n"
       "0\titem\tforward\tForward\n"
       "0\titem\topen-location\t_Open Location...\n"
       "0\tseparator\t-\t\n"
       "0\titem\topen-home\t_Home\n"
       "0\titem\topen-trash\tT_rash\n"
       "0\titem\topen-desktop\tDesktop\thidden\n"
       "0\titem\topen-documents\tDocuments\thidden\n"
       "0\titem\topen-downloads\tDownload\n"
       "0\titem\topen-music\tMusic\n"
       "0\titem\topen-pictures\tPictures\thidden\n"
       "0\titem\topen-videos\tVideos\thidden\n"
       "0\titem\topen-public\tPublic\thidden\n"
       "0\titem\topen-templates\tT_emplates\thidden\n"
       "0\tseparator\t-\t\n"
       "0\titem\topen-bookmark-a_b-1\ta__b\n"
       "0\titem\topen-bookmark-sl/ash-2\tsl/ash\n"
       "0\tseparator\t-\t\n"
       "0\titem\tadd-bookmark\tA_dd bookmark\n",
       false},
      // The extensions' actions come right before "Preferences...".
      {"/main-menu/edit-menu", false,
       "0\tseparator\t-\t\n"
       "0\titem\tDravikUca::manage-actions\tConfigure c_ustom actions...\n"
       "0\titem\tpreferences\tPr_eferences...\n",
       true},
      {"/main-menu/help-menu", false, "0\titem\tcontents\t_Contents\n0\titem\tabout\t_About\n", false},
      {"/main-menu/view-menu/view-side-pane-menu", false,
       "0\ttoggle\tview-side-pane-shortcuts\t_Shortcuts\n0\ttoggle\tview-side-pane-tree\t_Tree\n", false},
      {"/bookmark-context-menu", true,
       "0\titem\tremove-this-bookmark\t_Remove this bookmark\n0\titem\trename-this-bookmark\tRe_name this bookmark\n",
       false},
      {"/location-toolbar", false,
       "0\titem\tback\tBack\n0\titem\tforward\tForward\n0\titem\topen-parent\tOpen _Parent\n"
       "0\titem\treload\t_Reload\n0\tseparator\t-\t\n0\titem\topen-home\t_Home\n",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::vector<std::string> args = {"window-menu"};
    if (c.desktop) args.push_back("--desktop");
    args.push_back(home() + "/shown");
    args.push_back(c.path);
    CommandResult result = probe(args);
    ASSERT_EQ(result.status, 0) << result.err;
    std::string items = shown_items(result.out);
    std::string expected = c.items;
    // Cuts from the end by length, so the last items line up with the expected text. Output
    // shorter than that is left whole and fails the comparison.
    if (c.tail && items.size() > expected.size()) items = items.substr(items.size() - expected.size());
    // Prints the unfiltered output on failure, including the hidden items that shown_items
    // dropped.
    EXPECT_EQ(items, expected) << result.out;
  }

  // The view radios and toggles of the View menu, in the menu's order.
  CommandResult view = probe({"window-menu", home() + "/shown", "/main-menu/view-menu"});
  ASSERT_EQ(view.status, 0) << view.err;
  // Each fragment runs over a line break, so it proves that two items are neighbours in this
  // order, which two separate searches would not. It stops after the second action's name. The
  // leading number is the depth below the requested menu: 1 for the items of a submenu.
  for (const char* item : {"0\tradio\tview-as-icons\tView as _Icons\n0\tradio\tview-as-detailed-list\t",
                           "0\ttoggle\tshow-metadata\tShow image metadata\n0\ttoggle\tshow-thumbnail\t",
                           "1\ttoggle\tview-location-selector-pathbar\t_Pathbar Style\n1\ttoggle\tview-location-selector-toolbar\t"}) {
    EXPECT_NE(view.out.find(item), std::string::npos) << item << "\n" << view.out;
  }

  // An unknown path has to give an error that names it, not an empty list with status 0.
  CommandResult missing = probe({"window-menu", home() + "/shown", "/main-menu/no-such-menu"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("no menu at /main-menu/no-such-menu"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace kal::test
