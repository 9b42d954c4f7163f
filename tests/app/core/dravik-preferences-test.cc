// The preferences store: defaults, the file it writes (the changed keys,
// once per burst of changes, into the file as another program may have
// left it), the file it reads (with the conversions of stored text) and the
// reload after another program edited the file, also by an editor that
// saves by renaming a new file over the old one.
#include <glib-object.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"

namespace {

using kal::test::LogCapture;

// The stored form of each property's default, in the order of the table.
const std::pair<const char*, const char*> kDefaults[] = {
    {"DefaultView", "void"},
    {"LastCompactViewZoomLevel", "DRAVIK_ZOOM_LEVEL_SMALLEST"},
    {"LastDetailsViewColumnOrder", "DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE,DRAVIK_COLUMN_DATE_MODIFIED"},
    {"LastDetailsViewColumnWidths", ""},
    {"LastDetailsViewFixedColumns", "FALSE"},
    {"LastDetailsViewVisibleColumns",
     "DRAVIK_COLUMN_DATE_MODIFIED,DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE"},
    {"LastDetailsViewZoomLevel", "DRAVIK_ZOOM_LEVEL_SMALLER"},
    {"LastIconViewZoomLevel", "DRAVIK_ZOOM_LEVEL_NORMAL"},
    {"LastLocationBar", "DravikLocationButtons"},
    {"LastSeparatorPosition", "170"},
    {"LastShowHidden", "FALSE"},
    {"LastSidePane", "DravikShortcutsPane"},
    {"LastSortColumn", "DRAVIK_COLUMN_NAME"},
    {"LastSortOrder", "GTK_SORT_ASCENDING"},
    {"LastStatusbarVisible", "TRUE"},
    {"LastView", "DravikIconView"},
    {"LastWindowHeight", "480"},
    {"LastWindowWidth", "640"},
    {"MiscVolumeManagement", "TRUE"},
    {"MiscCaseSensitive", "FALSE"},
    {"MiscDateStyle", "DRAVIK_DATE_STYLE_SIMPLE"},
    {"MiscFoldersFirst", "TRUE"},
    {"MiscHorizontalWheelNavigates", "FALSE"},
    {"MiscRecursivePermissions", "DRAVIK_RECURSIVE_PERMISSIONS_ASK"},
    {"MiscRememberGeometry", "TRUE"},
    {"MiscShowAboutTemplates", "TRUE"},
    {"MiscShowThumbnails", "TRUE"},
    {"MiscSingleClick", "FALSE"},
    {"MiscSingleClickTimeout", "500"},
    {"MiscTextBesideIcons", "FALSE"},
    {"ShortcutsIconEmblems", "TRUE"},
    {"ShortcutsIconSize", "DRAVIK_ICON_SIZE_SMALLER"},
    {"TreeIconEmblems", "TRUE"},
    {"TreeIconSize", "DRAVIK_ICON_SIZE_SMALLEST"},
    {"AlwaysNewWindow", "FALSE"},
    {"InNewProcess", "FALSE"},
    {"ShowToolbar", "FALSE"},
    {"RoxBackspace", "FALSE"},
    {"MouseUpMenu", "FALSE"},
    {"SaneWheelZoom", "FALSE"},
    {"ShowButtonsLocationBar", "FALSE"},
    {"ShowEntryLocationBar", "TRUE"},
    {"LastThumbnailsViewZoomLevel", "DRAVIK_ZOOM_LEVEL_WAV2"},
};

// Every test starts by registering the value transforms, because the tests read properties as text
// and the store converts the text of its file. The tests then work on the one shared store object,
// which lives as long as somebody holds a reference; most of them keep it in a local holder so
// that it is gone before the next test.
class PreferencesTest : public kal::test::VfsHomeTest {
 protected:
  void SetUp() override {
    VfsHomeTest::SetUp();
    dravik_register_value_transforms();
  }

  static constexpr const char* kRc = "home/.config/Dravik/dravikrc";
  std::string rc_file() const { return path(kRc); }
  bool rc_exists() const { return g_file_test(rc_file().c_str(), G_FILE_TEST_EXISTS); }

  // The keys of the file's "Configuration" group with how often each occurs
  // and the last value.
  struct Keys {
    // A count above 1 reveals a key written twice, which the value map alone would hide because
    // the last value wins. groups does the same for a repeated heading.
    std::map<std::string, int> count;
    std::map<std::string, std::string> value;
    int groups = 0;
  };
  Keys read_keys() const {
    Keys keys;
    std::istringstream in(read_file(rc_file()));
    std::string line;
    while (std::getline(in, line)) {
      if (line == "[Configuration]") ++keys.groups;
      // The split is at the first equals sign, so a value may contain more of them.
      // LastView=DravikDetailsView splits at 8, and the value starts at 9. Headings are skipped
      // without being tracked, so keys below any heading land in the same maps.
      auto eq = line.find('=');
      if (eq == std::string::npos || line.empty() || line[0] == '[' || line[0] == '#') continue;
      std::string key = line.substr(0, eq);
      ++keys.count[key];
      keys.value[key] = line.substr(eq + 1);
    }
    return keys;
  }

  // Runs the main loop until pred holds or some seconds passed.
  template <typename Pred>
  bool run_until(Pred pred, int ms = 5000) {
    // The clock counts microseconds, so the default of 5000 ms becomes 5,000,000.
    gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
    // The iteration does not block, because many conditions here look at the file, and a change
    // there need not wake the loop. The short sleep is taken when nothing was dispatched. The
    // condition is asked once more at the end, so one that comes true in the last round still
    // counts.
    while (!pred() && g_get_monotonic_time() < end)
      if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
    return pred();
  }
  // Long enough for the monitor (200 ms) and the idles to have run.
  void settle() {
    // The condition never holds, so this runs the loop for the full 600 ms. Tests use it to show
    // that something does not happen, or to keep two edits apart.
    run_until([] { return false; }, 600);
  }

  // Reads the property in its own type and turns it into text through the registered transforms,
  // so an enum comes back as its value name and a boolean as TRUE or FALSE. An unknown name fails
  // the test and returns early, as the lines below need the pspec. A null string comes back as
  // (null), distinct from an empty one.
  static std::string get_string(DravikPreferences* preferences, const char* name) {
    GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(preferences), name);
    EXPECT_NE(pspec, nullptr) << name;
    if (pspec == nullptr) return "";
    GValue value = G_VALUE_INIT;
    g_value_init(&value, pspec->value_type);
    g_object_get_property(G_OBJECT(preferences), name, &value);
    GValue text = G_VALUE_INIT;
    g_value_init(&text, G_TYPE_STRING);
    EXPECT_TRUE(g_value_transform(&value, &text));
    std::string s = g_value_get_string(&text) ? g_value_get_string(&text) : "(null)";
    g_value_unset(&text);
    g_value_unset(&value);
    return s;
  }
  // g_object_get writes straight through the pointer, so the named property must be an int;
  // another type could write a different size.
  static gint get_int(DravikPreferences* preferences, const char* name) {
    gint value = 0;
    g_object_get(preferences, name, &value, nullptr);
    return value;
  }
  // g_object_get hands over a new string, which the holder frees on return. The std::string result
  // is built before that, so it does not refer to freed memory.
  static std::string get_str(DravikPreferences* preferences, const char* name) {
    kal::GChars value;
    gchar* raw = nullptr;
    g_object_get(preferences, name, &raw, nullptr);
    value.reset(raw);
    return raw ? raw : "(null)";
  }

  // Replaces the file the way an editor writing in place does.
  void edit_in_place(const std::string& contents) {
    // Truncating keeps the same file on disk, unlike the rename below. The text reaches the file
    // at the latest when the stream closes at the end of the function.
    std::ofstream out(rc_file(), std::ios::trunc);
    out << contents;
  }
  // Replaces the file the way an editor that saves by rename does.
  void edit_by_rename(const std::string& contents) {
    // The new file lies in the same folder, so the rename stays within one file system and
    // replaces the old file in one step. The unnamed stream closes at the end of its statement, so
    // the contents are complete before the rename.
    std::string temp = rc_file() + ".new";
    std::ofstream(temp, std::ios::trunc) << contents;
    ASSERT_EQ(std::rename(temp.c_str(), rc_file().c_str()), 0);
  }
};

TEST_F(PreferencesTest, FreshHomeReadsEveryDefaultAndWritesNothing) {
  auto preferences = kal::adopt(dravik_preferences_get_default());
  guint n = 0;
  GParamSpec** specs = g_object_class_list_properties(G_OBJECT_GET_CLASS(preferences.get()), &n);
  // The equal count together with the lookup of each nick below means the table and the class name
  // exactly the same properties. A new property needs a row in the table.
  EXPECT_EQ(n, G_N_ELEMENTS(kDefaults));
  std::map<std::string, GParamSpec*> by_nick;
  for (guint i = 0; i < n; ++i) {
    SCOPED_TRACE(specs[i]->name);
    EXPECT_STREQ(g_param_spec_get_blurb(specs[i]), specs[i]->name);
    EXPECT_EQ(specs[i]->flags & G_PARAM_READWRITE, G_PARAM_READWRITE);
    by_nick[g_param_spec_get_nick(specs[i])] = specs[i];
  }
  // Only the array belongs to the caller. The specs belong to the class, so the pointers in the
  // map stay usable.
  g_free(specs);

  for (const auto& [nick, expected] : kDefaults) {
    SCOPED_TRACE(nick);
    // Stops before by_nick[nick] could insert a null entry for an unknown nick and the next line
    // read through it.
    ASSERT_EQ(by_nick.count(nick), 1u);
    EXPECT_EQ(get_string(preferences.get(), by_nick[nick]->name), expected);
  }
  // A store would run from the main loop, so the loop gets time to run before the file is found
  // missing.
  settle();
  EXPECT_FALSE(rc_exists());
}

TEST_F(PreferencesTest, PropertyTypesAndRanges) {
  auto preferences = kal::adopt(dravik_preferences_get_default());
  GObjectClass* klass = G_OBJECT_GET_CLASS(preferences.get());
  struct Case {
    const char* name;
    GType type;
  } types[] = {
      {"last-compact-view-zoom-level", DRAVIK_TYPE_ZOOM_LEVEL},
      {"last-thumbnails-view-zoom-level", DRAVIK_TYPE_ZOOM_LEVEL},
      {"last-sort-column", DRAVIK_TYPE_COLUMN},
      {"last-sort-order", GTK_TYPE_SORT_TYPE},
      {"misc-date-style", DRAVIK_TYPE_DATE_STYLE},
      {"misc-recursive-permissions", DRAVIK_TYPE_RECURSIVE_PERMISSIONS},
      {"shortcuts-icon-size", DRAVIK_TYPE_ICON_SIZE},
      {"tree-icon-size", DRAVIK_TYPE_ICON_SIZE},
      {"misc-single-click-timeout", G_TYPE_UINT},
      {"last-window-width", G_TYPE_INT},
      {"last-view", G_TYPE_STRING},
      {"in-new-process", G_TYPE_BOOLEAN},
  };
  for (const auto& c : types) {
    SCOPED_TRACE(c.name);
    GParamSpec* pspec = g_object_class_find_property(klass, c.name);
    ASSERT_NE(pspec, nullptr);
    EXPECT_EQ(pspec->value_type, c.type);
  }
  struct Range {
    const char* name;
    gint minimum;
  } ranges[] = {{"last-separator-position", 0}, {"last-window-height", 1}, {"last-window-width", 1}};
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.name);
    // The minimum of 1 for the window sizes is what makes a stored 0 be refused on load, while a
    // separator position of 0 is valid and can be saved.
    auto* pspec = G_PARAM_SPEC_INT(g_object_class_find_property(klass, r.name));
    EXPECT_EQ(pspec->minimum, r.minimum);
    EXPECT_EQ(pspec->maximum, G_MAXINT);
  }
  // The whole unsigned range is allowed, so values above G_MAXINT must survive storing; the burst
  // test uses 4000000000 for this.
  auto* timeout = G_PARAM_SPEC_UINT(g_object_class_find_property(klass, "misc-single-click-timeout"));
  EXPECT_EQ(timeout->minimum, 0u);
  EXPECT_EQ(timeout->maximum, G_MAXUINT);
}

// Watches the preferences folder and counts the times a new dravikrc took
// its place (the rc writer renames a finished file over the old one).
class WriteCounter {
 public:
  // The folder has to exist before it can be watched, and the counter must be made before the
  // first store or that write is missed. The descriptor does not block, so writes() can read until
  // nothing is left.
  explicit WriteCounter(const std::string& folder) {
    g_mkdir_with_parents(folder.c_str(), 0700);
    fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // Both kinds of event are watched, so a file written directly under its final name would be
    // counted too. Events for a temporary file are dropped by the name check in writes().
    inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CLOSE_WRITE);
  }
  ~WriteCounter() { close(fd_); }
  // Returns the total since construction, not the number since the last call: the burst test
  // expects 1 and later 2.
  int writes() {
    alignas(struct inotify_event) char buffer[4096];
    ssize_t got;
    while ((got = read(fd_, buffer, sizeof buffer)) > 0) {
      // Records vary in size: a fixed header followed by len bytes of padded name. The step must
      // add both to reach the next record. Where len is 0 there is no name to read.
      for (char* p = buffer; p < buffer + got;) {
        auto* event = reinterpret_cast<struct inotify_event*>(p);
        if (event->len > 0 && std::string(event->name) == "dravikrc") ++writes_;
        p += sizeof(struct inotify_event) + event->len;
      }
    }
    return writes_;
  }

 private:
  int fd_ = -1;
  int writes_ = 0;
};

TEST_F(PreferencesTest, ABurstOfChangesWritesTheChangedKeysOnce) {
  WriteCounter counter(path("home/.config/Dravik"));
  auto preferences = kal::adopt(dravik_preferences_get_default());
  g_object_set(preferences.get(), "last-view", "DravikDetailsView", "last-window-width", 800, "misc-date-style",
               DRAVIK_DATE_STYLE_ISO, "last-show-hidden", TRUE, "misc-single-click-timeout", 4000000000u,
               "last-icon-view-zoom-level", DRAVIK_ZOOM_LEVEL_WAV, nullptr);
  // The width is set twice before the loop runs. The single write must hold the later value, 900,
  // and the file must not exist until the loop has had a turn.
  g_object_set(preferences.get(), "last-window-width", 900, nullptr);
  EXPECT_FALSE(rc_exists()) << "written before the idle ran";

  ASSERT_TRUE(run_until([&] { return rc_exists(); }));
  settle();
  EXPECT_EQ(counter.writes(), 1);

  Keys keys = read_keys();
  EXPECT_EQ(keys.groups, 1);
  // Only what was set: the other keys stay as the file (here: nothing) had
  // them, so no one else's setting is written over with ours.
  std::map<std::string, std::string> expected;
  expected["LastView"] = "DravikDetailsView";
  expected["LastWindowWidth"] = "900";
  expected["MiscDateStyle"] = "DRAVIK_DATE_STYLE_ISO";
  expected["LastShowHidden"] = "TRUE";
  expected["MiscSingleClickTimeout"] = "4000000000";
  expected["LastIconViewZoomLevel"] = "DRAVIK_ZOOM_LEVEL_WAV";
  // The equal size rules out extra keys, and the loop checks that each expected key occurs once. A
  // timeout of 4000000000 formatted as a signed 32-bit number would read -294967296, so this also
  // covers the unsigned conversion.
  EXPECT_EQ(keys.count.size(), expected.size());
  for (const auto& [key, value] : expected) {
    SCOPED_TRACE(key);
    EXPECT_EQ(keys.count[key], 1);
    EXPECT_EQ(keys.value[key], value);
  }

  // The store's own write is not read back as an outside change, and a
  // second change is a second write.
  g_object_set(preferences.get(), "last-view", "DravikCompactView", nullptr);
  // The wait looks at the file because the object has the new value at once. Settling afterwards
  // gives an unwanted third write time to show up in the count.
  ASSERT_TRUE(run_until([&] { return read_keys().value["LastView"] == "DravikCompactView"; }));
  settle();
  EXPECT_EQ(counter.writes(), 2);
  EXPECT_EQ(get_str(preferences.get(), "last-view"), "DravikCompactView");
}

TEST_F(PreferencesTest, SettingTheValueItHasSchedulesNoStore) {
  auto preferences = kal::adopt(dravik_preferences_get_default());
  // The default while the slot is unset, then a value twice over.
  g_object_set(preferences.get(), "last-view", "DravikIconView", "last-window-height", 480, "misc-folders-first",
               TRUE, "last-sort-column", DRAVIK_COLUMN_NAME, nullptr);
  settle();
  EXPECT_FALSE(rc_exists());

  g_object_set(preferences.get(), "last-window-height", 500, nullptr);
  ASSERT_TRUE(run_until([&] { return rc_exists(); }));
  // With the file gone, any store would bring it back. Setting 500 again must therefore leave the
  // folder without it, which a check of the value alone could not show.
  g_unlink(rc_file().c_str());
  g_object_set(preferences.get(), "last-window-height", 500, nullptr);
  settle();
  EXPECT_FALSE(rc_exists());
}

TEST_F(PreferencesTest, StoredTextIsReadWithItsPropertysConversion) {
  // The system-wide file lies under the user's.
  write_file("etc/xdg/Dravik/dravikrc", "[Configuration]\nMiscSingleClick=TRUE\nLastView=SystemView\n");
  const std::string user_file =
      "[Configuration]\n"
      "LastShowHidden=false\n"
      "LastWindowWidth=0\n"
      "LastWindowHeight=600\n"
      "LastSortColumn=Nonsense\n"
      "LastSortOrder=GTK_SORT_DESCENDING\n"
      "LastSeparatorPosition=250px\n"
      "MiscSingleClickTimeout=750\n"
      "MiscDateStyle=DRAVIK_DATE_STYLE_ISO\n"
      "ShortcutsIconSize=DRAVIK_ICON_SIZE_LARGE\n"
      "LastCompactViewZoomLevel=DRAVIK_ZOOM_LEVEL_LARGER\n"
      "LastView=DravikDetailsView\n"
      "LastDetailsViewColumnWidths=\n"
      "MiscFoldersFirst=FALSE\n"
      "NoSuchKey=1\n"
      "[Other]\n"
      "ShowToolbar=TRUE\n";
  write_file(kRc, user_file);

  // The capture has to start before the store is created, because the file is loaded, and the
  // refused width warned about, at that point.
  LogCapture log;
  auto preferences = kal::adopt(dravik_preferences_get_default());
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"last-show-hidden", "TRUE"},  // only the exact "FALSE" is false
      {"last-window-width", "640"},  // 0 is below the minimum and refused
      {"last-window-height", "600"},
      {"last-sort-column", "DRAVIK_COLUMN_FILE_NAME"},  // no such name: the last value
      {"last-sort-order", "GTK_SORT_DESCENDING"},
      {"last-separator-position", "250"},
      {"misc-single-click-timeout", "750"},
      {"misc-date-style", "DRAVIK_DATE_STYLE_ISO"},
      {"shortcuts-icon-size", "DRAVIK_ICON_SIZE_LARGE"},
      {"last-compact-view-zoom-level", "DRAVIK_ZOOM_LEVEL_LARGER"},
      {"last-view", "DravikDetailsView"},
      {"last-details-view-column-widths", ""},
      {"misc-folders-first", "FALSE"},
      {"misc-single-click", "TRUE"},  // from the system-wide file
      {"show-toolbar", "FALSE"},      // another group
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(get_string(preferences.get(), c.name), c.expected);
  }
  EXPECT_EQ(log.count(G_LOG_LEVEL_WARNING, "last-window-width"), 1) << log.dump();

  // Values set by a load schedule no store: the file stays as written.
  settle();
  // The whole text is compared, so even tidying a value such as 250px to 250 would fail. Unknown
  // keys and other groups must be left alone too.
  EXPECT_EQ(read_file(rc_file()), user_file);
}

TEST_F(PreferencesTest, ValuesSurviveTheLastReference) {
  {
    auto preferences = kal::adopt(dravik_preferences_get_default());
    // The second call gives the same object with a reference of its own, so both holders have to
    // go before the object does. They do so at the end of this block.
    auto again = kal::adopt(dravik_preferences_get_default());
    EXPECT_EQ(preferences.get(), again.get());
    g_object_set(preferences.get(), "last-view", "DravikDetailsView", "last-separator-position", 0,
                 "misc-recursive-permissions", DRAVIK_RECURSIVE_PERMISSIONS_NEVER, "tree-icon-size",
                 DRAVIK_ICON_SIZE_WAV4, "misc-single-click-timeout", 0u, "misc-volume-management", FALSE,
                 "last-sort-order", GTK_SORT_DESCENDING, nullptr);
    // No main loop: the pending store is made when the object goes.
  }
  // Checked directly after the block with no main loop in between: a store left to an idle would
  // not have run yet.
  ASSERT_TRUE(rc_exists());

  auto fresh = kal::adopt(dravik_preferences_get_default());
  struct Case {
    const char* name;
    const char* expected;
  } cases[] = {
      {"last-view", "DravikDetailsView"},
      {"last-separator-position", "0"},
      {"misc-recursive-permissions", "DRAVIK_RECURSIVE_PERMISSIONS_NEVER"},
      {"tree-icon-size", "DRAVIK_ICON_SIZE_WAV4"},
      {"misc-single-click-timeout", "0"},
      {"misc-volume-management", "FALSE"},
      {"last-sort-order", "GTK_SORT_DESCENDING"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(get_string(fresh.get(), c.name), c.expected);
  }
}

TEST_F(PreferencesTest, BooleanHelpersUseTheSharedStore) {
  EXPECT_TRUE(dravik_preferences_get_boolean("misc-volume-management"));
  EXPECT_FALSE(dravik_preferences_get_boolean("in-new-process"));
  dravik_preferences_set_boolean("show-toolbar", TRUE);
  // The helpers hold the store only for the call, so it went and wrote.
  EXPECT_EQ(read_keys().value["ShowToolbar"], "TRUE");
  EXPECT_TRUE(dravik_preferences_get_boolean("show-toolbar"));

  LogCapture log;
  // A null name is refused with a logged critical and FALSE as the result. The capture lets the
  // test count that message.
  EXPECT_FALSE(dravik_preferences_get_boolean(nullptr));
  EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL, "dravik_preferences_get_boolean: assertion 'property_name != NULL'"), 1);
}

// Every way another program can put a new file in place is read; the watch
// keeps working for the edit after it.
TEST_F(PreferencesTest, OutsideEditsReload) {
  enum class Way { InPlace, ByRename, DeletedThenCreated, CreatedWhereThereWasNone };
  struct Case {
    const char* name;
    Way way;
  } cases[] = {
      {"in place", Way::InPlace},
      {"by rename", Way::ByRename},
      {"deleted, then created", Way::DeletedThenCreated},
      {"created where there was none", Way::CreatedWhereThereWasNone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts without the file of the round before, and the store is created after this
    // point so that it loads this round's starting value: 700 from the file, or the default 640
    // where there is none.
    g_unlink(rc_file().c_str());
    if (c.way != Way::CreatedWhereThereWasNone) write_file(kRc, "[Configuration]\nLastWindowWidth=700\n");
    auto preferences = kal::adopt(dravik_preferences_get_default());
    const int before = c.way == Way::CreatedWhereThereWasNone ? 640 : 700;
    ASSERT_EQ(get_int(preferences.get(), "last-window-width"), before);

    const std::string edited = "[Configuration]\nLastWindowWidth=1000\n";
    switch (c.way) {
      case Way::InPlace:
        edit_in_place(edited);
        break;
      case Way::ByRename:
        edit_by_rename(edited);
        break;
      case Way::DeletedThenCreated:
        g_unlink(rc_file().c_str());
        // The deletion is given time to be noticed on its own. The value must stay 700 instead of
        // falling back to the default 640, and the file created next must still be picked up.
        settle();
        EXPECT_EQ(get_int(preferences.get(), "last-window-width"), 700) << "a deletion is no edit";
        edit_in_place(edited);
        break;
      case Way::CreatedWhereThereWasNone:
        edit_in_place(edited);
        break;
    }
    EXPECT_TRUE(run_until([&] { return get_int(preferences.get(), "last-window-width") == 1000; }));

    // The watch still follows the file that is there now.
    settle();
    edit_in_place("[Configuration]\nLastWindowWidth=1100\n");
    EXPECT_TRUE(run_until([&] { return get_int(preferences.get(), "last-window-width") == 1100; }));
    settle();
    edit_by_rename("[Configuration]\nLastWindowWidth=1200\n");
    EXPECT_TRUE(run_until([&] { return get_int(preferences.get(), "last-window-width") == 1200; }));
    settle();
  }
}

TEST_F(PreferencesTest, DeletedFileIsRecreatedByTheNextStore) {
  write_file(kRc, "[Configuration]\nLastView=DravikDetailsView\n");
  auto preferences = kal::adopt(dravik_preferences_get_default());
  g_unlink(rc_file().c_str());
  settle();
  EXPECT_EQ(get_str(preferences.get(), "last-view"), "DravikDetailsView");
  g_object_set(preferences.get(), "show-toolbar", TRUE, nullptr);
  ASSERT_TRUE(run_until([&] { return rc_exists(); }));
  // The new file holds what the program had, not only the change.
  Keys keys = read_keys();
  // The two keys are the value loaded before the deletion and the one just set. When the file
  // still exists, a store adds just the changed keys to it.
  EXPECT_EQ(keys.count.size(), 2u);
  EXPECT_EQ(keys.value["LastView"], "DravikDetailsView");
  EXPECT_EQ(keys.value["ShowToolbar"], "TRUE");
}

// Another program's edit made just before our own change (while our store
// is pending, and so before any reload) is neither written over nor
// forgotten: the store writes only its own key and then reads the edit.
TEST_F(PreferencesTest, AnEditWhileAStoreIsPendingIsKept) {
  // The delays stay below the 200 ms the monitor waits, and g_usleep does not run the main loop,
  // so the store has not yet seen the edit when last-view is set.
  for (int delay_ms : {0, 50, 150}) {
    SCOPED_TRACE(delay_ms);
    write_file(kRc, "[Configuration]\nLastWindowWidth=700\n");
    auto preferences = kal::adopt(dravik_preferences_get_default());
    ASSERT_EQ(get_int(preferences.get(), "last-window-width"), 700);
    edit_in_place("[Configuration]\nLastWindowWidth=1000\nMiscSingleClick=TRUE\n");
    g_usleep(gulong(delay_ms) * 1000);
    g_object_set(preferences.get(), "last-view", "DravikCompactView", nullptr);
    ASSERT_TRUE(run_until([&] { return read_keys().value["LastView"] == "DravikCompactView"; }));
    // The window width of 1000 comes from the other program's edit. The store's own write must not
    // make it pass for already read, or the object would stay at 700.
    EXPECT_TRUE(run_until([&] { return get_int(preferences.get(), "last-window-width") == 1000; }));
    settle();
    Keys keys = read_keys();
    EXPECT_EQ(keys.value["LastWindowWidth"], "1000");
    EXPECT_EQ(keys.value["MiscSingleClick"], "TRUE");
    // Three keys are the two edited from outside plus LastView. More would mean that defaults or
    // values held in memory had been written as well.
    EXPECT_EQ(keys.count.size(), 3u);
    EXPECT_EQ(get_int(preferences.get(), "last-window-width"), 1000);
    EXPECT_TRUE(dravik_preferences_get_boolean("misc-single-click"));
    EXPECT_EQ(get_str(preferences.get(), "last-view"), "DravikCompactView");
  }
}

TEST_F(PreferencesTest, AKeyRemovedFromTheFileKeepsItsValue) {
  write_file(kRc, "[Configuration]\nLastView=DravikDetailsView\nLastWindowWidth=700\n");
  auto preferences = kal::adopt(dravik_preferences_get_default());
  edit_in_place("[Configuration]\nLastWindowWidth=1000\n");
  // The changed width shows that the reload has happened. Without waiting for it, the check of
  // last-view could pass before the file was read again. The kept value differs from the default
  // DravikIconView, so a reset would be noticed.
  ASSERT_TRUE(run_until([&] { return get_int(preferences.get(), "last-window-width") == 1000; }));
  EXPECT_EQ(get_str(preferences.get(), "last-view"), "DravikDetailsView");
}

TEST_F(PreferencesTest, ReloadNotifiesWhatChanged) {
  write_file(kRc, "[Configuration]\nLastWindowWidth=700\n");
  auto preferences = kal::adopt(dravik_preferences_get_default());
  int notified = 0;
  g_signal_connect(preferences.get(), "notify::last-window-width", G_CALLBACK(+[](GObject*, GParamSpec*, gpointer n) {
                     ++*static_cast<int*>(n);
                   }),
                   &notified);
  edit_in_place("[Configuration]\nLastWindowWidth=1000\n");
  // Waits for at least one notification and does not pin the number.
  ASSERT_TRUE(run_until([&] { return notified > 0; }));
  EXPECT_EQ(get_int(preferences.get(), "last-window-width"), 1000);
  // The handler writes to notified, which is destroyed before preferences because it was declared
  // later. Disconnecting by its address makes sure no late notification writes to it.
  g_signal_handlers_disconnect_matched(preferences.get(), G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &notified);
}

}  // namespace
