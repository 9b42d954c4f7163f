// The Permissions page: what it shows for a mode, the four values each
// control sends and the mode that results, the recursion question and its
// standing answers, the repair of a folder, the group list's order, a
// change that fails (the controls go back to the file's real state), jobs
// followed to their end, and, through the probe as an unprivileged user,
// the cases where permissions really apply.
#include "app/dialogs/dravik-permissions-chooser.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/core/dravik-enum-types.h"
#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "app/dialogs/dravik-permissions-chooser-private.h"
#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "widgets/ruk-gtk-extensions.h"

namespace {

using kal::test::CommandResult;
using kal::test::DialogAnswerer;

// Indexed by a combo's value, which is the read and write bits of one mode digit shifted right by
// one: 4 gives 2, "Read only", and 6 gives 3, "Read & Write". The execute bit plays no part, so 5
// also gives 2.
const char* const kAccessTexts[4] = {"None", "Write only", "Read only", "Read & Write"};

// Drives a real chooser in a window and looks at both ends of a change: the masks the chooser
// sends, caught by the hook in changes_, and the mode the file has on disk once the jobs are over.
class PermissionsChooserTest : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    dravik_register_value_transforms();
    preferences_ = kal::adopt(dravik_preferences_get_default());
    // The preference object is the shared default one, so each test starts from "never" whatever
    // the one before it chose. It also keeps folder changes from raising a question the test does
    // not expect.
    set_recursion(DRAVIK_RECURSIVE_PERMISSIONS_NEVER);
    // The hook gets this fixture as its data and copies each change, so the entries stay valid
    // after the call. TearDown has to take the hook away again before the fixture is gone.
    _dravik_permissions_chooser_set_change_hook(
        [](const DravikPermissionsChange* change, gpointer data) {
          static_cast<PermissionsChooserTest*>(data)->changes_.push_back(*change);
        },
        this);
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    chooser_ = dravik_permissions_chooser_new();
    gtk_container_add(GTK_CONTAINER(window_), chooser_);
    gtk_widget_show_all(window_);
    _dravik_permissions_chooser_get_widgets(DRAVIK_PERMISSIONS_CHOOSER(chooser_), &w_);
  }
  // Runs after a skipped SetUp too, hence the check for a window. The hook goes first because it
  // points at this fixture; then the window is destroyed and the main loop drained, so that
  // pending work is done before the file, the preferences and the test's folders go.
  void TearDown() override {
    _dravik_permissions_chooser_set_change_hook(nullptr, nullptr);
    if (window_ != nullptr) gtk_widget_destroy(window_);
    kal::test::run_until_idle();
    file_.reset();
    preferences_.reset();
    FileTest::TearDown();
  }

  void set_recursion(DravikRecursivePermissions value) {
    g_object_set(preferences_.get(), "misc-recursive-permissions", value, nullptr);
  }
  DravikRecursivePermissions recursion() {
    DravikRecursivePermissions value;
    g_object_get(preferences_.get(), "misc-recursive-permissions", &value, nullptr);
    return value;
  }

  void show(const std::string& name) {
    file_ = file_for(name);
    g_object_set(chooser_, "file", file_.get(), nullptr);
  }

  // Others, group, owner as the combos show them.
  std::vector<std::string> access() {
    // One text for each combo, in the order of the expected lists. A combo with no active row has
    // the value -1 and gives "?", which matches no expected text and so fails the comparison
    // instead of reading outside the array.
    std::vector<std::string> texts;
    for (GtkWidget* combo : w_.access_combos) {
      gint value = gtk_combo_box_get_active(GTK_COMBO_BOX(combo));
      texts.push_back(value >= 0 && value < 4 ? kAccessTexts[value] : "?");
    }
    return texts;
  }
  bool is_mutable() {
    gboolean value = FALSE;
    g_object_get(chooser_, "mutable", &value, nullptr);
    return value;
  }
  // Changes are carried out by jobs, so the mode on disk and the state of the controls are settled
  // only when the count is back to 0. Callers assert the result, as checks made after a wait that
  // ran out would mean nothing.
  bool wait_for_jobs() {
    return wait_for([&] { return _dravik_permissions_chooser_count_jobs(DRAVIK_PERMISSIONS_CHOOSER(chooser_)) == 0; });
  }
  // The mask drops the file type and keeps the permission bits together with set-user-ID,
  // set-group-ID and sticky, so a change that disturbed one of those would show.
  static guint mode_of(const std::string& name) {
    struct stat st;
    EXPECT_EQ(stat(name.c_str(), &st), 0) << name;
    return st.st_mode & 07777;
  }

  // Runs the chooser in a separate process under the unprivileged account; the checks then read
  // its printed output and the modes on disk. changes_ stays empty here, as the hook belongs to
  // this process.
  CommandResult probe(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kal::test::probe_program(), "permissions"};
    argv.insert(argv.end(), args.begin(), args.end());
    return kal::test::run_command_unprivileged(argv);
  }

  kal::Ref<DravikPreferences> preferences_;
  GtkWidget* window_ = nullptr;
  GtkWidget* chooser_ = nullptr;
  // Pointers to the chooser's own widgets. They must not be used once the window has been
  // destroyed.
  DravikPermissionsChooserWidgets w_ = {};
  kal::Ref<DravikFile> file_;
  std::vector<DravikPermissionsChange> changes_;
};

// The program button depends on the content as well as the mode: the 0754 text has execute bits
// and no button, while the script with 0644 has a button that is off. A folder with 0744 can be
// read but not entered by group and others, which brings up the warning and the repair button;
// 0750 does not.
TEST_F(PermissionsChooserTest, ShowsTheMode) {
  const std::string script = make_file("run.sh", "#!/bin/sh\necho hi\n", 0755);
  kal::test::show_and_focus(window_);
  const struct {
    const char* name;
    std::string file;
    std::vector<std::string> access;  // others, group, owner
    bool program_visible, program_active, warning, repair;
  } cases[] = {
      {"0754 text", make_file("a.txt", "x", 0754), {"Read only", "Read only", "Read & Write"}, false, false, false,
       false},
      {"0620 text", make_file("b.txt", "x", 0620), {"None", "Write only", "Read & Write"}, false, false, false, false},
      {"shell script", script, {"Read only", "Read only", "Read & Write"}, true, true, false, false},
      {"script that may not run", make_file("off.sh", "#!/bin/sh\n", 0644), {"Read only", "Read only", "Read & Write"},
       true, false, false, false},
      {"consistent folder", make_dir("ok", 0750), {"None", "Read only", "Read & Write"}, false, false, false, false},
      {"folder readable but not enterable", make_dir("odd", 0744), {"Read only", "Read only", "Read & Write"}, false,
       false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    show(c.file);
    EXPECT_EQ(access(), c.access);
    EXPECT_EQ(bool(ruk_widget_is_visible(w_.program_button)), c.program_visible);
    if (c.program_visible) {
      EXPECT_EQ(bool(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(w_.program_button))), c.program_active);
    }
    EXPECT_EQ(bool(ruk_widget_is_visible(w_.folder_warning_label)), c.warning);
    EXPECT_EQ(bool(ruk_widget_is_visible(w_.repair_button)), c.repair);
    EXPECT_TRUE(is_mutable());
    std::string shot = std::string("permissions-") + c.name;
    // Makes the case name fit for a file name: "permissions-0754 text" becomes
    // "permissions-0754-text".
    for (char& ch : shot) ch = g_ascii_isalnum(ch) ? ch : '-';
    kal::test::screenshot_if_asked(window_, shot);
  }
  // Filling the combos for a file moves them just as a user would, so a chooser that took its own
  // updates for input would have sent changes by now.
  EXPECT_TRUE(changes_.empty()) << "showing a file changes nothing";
}

// A mask names the bits to touch and a mode their new values: result = (old & ~mask) | mode. For a
// folder the execute bit goes along with read, so "group read only" on 0700 clears 070 and sets
// 050, giving 0750. The file masks leave execute alone, so programs inside a folder stay programs.
TEST_F(PermissionsChooserTest, EachControlSendsItsMasksAndTheModeFollows) {
  const struct {
    const char* name;
    bool folder;
    guint mode;
    int combo;  // 0 others, 1 group, 2 owner; -1 the program button
    int value;  // access value, or the button's new state
    guint dir_mask, dir_mode, file_mask, file_mode;
    guint result;
  } cases[] = {
      {"file, others none", false, 0754, 0, 0, 06, 0, 06, 0, 0750},
      {"file 0644, others none", false, 0644, 0, 0, 06, 0, 06, 0, 0640},
      {"file, group read & write", false, 0600, 1, 3, 060, 060, 060, 060, 0660},
      {"file, owner write only", false, 0644, 2, 1, 0600, 0200, 0600, 0200, 0244},
      {"folder, group read only", true, 0700, 1, 2, 070, 050, 060, 040, 0750},
      {"folder, others write only", true, 0755, 0, 1, 07, 02, 06, 02, 0752},
      {"folder, owner none", true, 0755, 2, 0, 0700, 0, 0600, 0, 0055},
      {"program on", false, 0644, -1, 1, 0, 0, 0111, 0111, 0755},
      {"program off", false, 0755, -1, 0, 0, 0, 0111, 0, 0644},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new name for each case, so that no mode carries over from the case before. The ".sh" name
    // and the "#!" line make the program button available for the last two cases.
    std::string name = "item" + std::to_string(n++);
    std::string file = c.folder ? make_dir(name, c.mode) : make_file(name + ".sh", "#!/bin/sh\n", c.mode);
    show(file);
    changes_.clear();
    // Setting the value from code emits the same signal as a user's choice, but only if the value
    // differs from the present one; a new case must therefore start from another value than it
    // sets.
    if (c.combo >= 0)
      gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[c.combo]), c.value);
    else
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w_.program_button), c.value != 0);
    // Checked before the main loop runs, so the change has to be sent from within the signal. It
    // is an ASSERT because the first entry is read next.
    ASSERT_EQ(changes_.size(), 1u);
    const auto& sent = changes_[0];
    EXPECT_FALSE(sent.is_group);
    EXPECT_EQ(sent.dir_mask, c.dir_mask);
    EXPECT_EQ(sent.dir_mode, c.dir_mode);
    EXPECT_EQ(sent.file_mask, c.file_mask);
    EXPECT_EQ(sent.file_mode, c.file_mode);
    EXPECT_FALSE(sent.recursive);
    ASSERT_TRUE(wait_for_jobs());
    EXPECT_EQ(mode_of(file), c.result);
    if (c.combo >= 0) {
      EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(w_.access_combos[c.combo])), c.value);
    }
  }
}

// The steps build on each other. Others none gives the folder 0750 and leaves the inner file at
// 0644; group none, now recursive, gives 0700 and 0604. The inner file keeps its read bit for
// others because the first change never reached it.
TEST_F(PermissionsChooserTest, RecursionByPreferenceAndByQuestion) {
  const std::string folder = make_dir("tree", 0755);
  const std::string inner = make_file("tree/inner.txt", "x", 0644);
  show(folder);

  // Never: the folder alone, no question.
  {
    DialogAnswerer answerer;
    gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[0]), 0);
    ASSERT_TRUE(wait_for_jobs());
    EXPECT_TRUE(answerer.seen().empty());
  }
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_FALSE(changes_[0].recursive);
  EXPECT_EQ(mode_of(folder), 0750u);
  EXPECT_EQ(mode_of(inner), 0644u);

  // Always: everything below too, no question.
  set_recursion(DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS);
  {
    DialogAnswerer answerer;
    gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[1]), 0);
    ASSERT_TRUE(wait_for_jobs());
    EXPECT_TRUE(answerer.seen().empty());
  }
  ASSERT_EQ(changes_.size(), 2u);
  EXPECT_TRUE(changes_[1].recursive);
  EXPECT_EQ(mode_of(folder), 0700u);
  EXPECT_EQ(mode_of(inner), 0604u);

  // Ask, answered No: the folder alone.
  set_recursion(DRAVIK_RECURSIVE_PERMISSIONS_ASK);
  {
    // The answerer must exist before the combo is changed, since the question comes up during that
    // call. Its scope ends with the block, so each step counts its own dialogs.
    DialogAnswerer answerer({GTK_RESPONSE_NO});
    // Group read only: the folder goes from 0700 to 0750. Had the No been ignored, the inner file
    // would have gone from 0604 to 0644.
    gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[1]), 2);
    ASSERT_TRUE(wait_for_jobs());
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].title, "Question");
  }
  ASSERT_EQ(changes_.size(), 3u);
  EXPECT_FALSE(changes_[2].recursive);
  EXPECT_EQ(mode_of(folder), 0750u);
  EXPECT_EQ(mode_of(inner), 0604u);
  EXPECT_EQ(recursion(), DRAVIK_RECURSIVE_PERMISSIONS_ASK) << "nothing remembered";

  // Cancelled: nothing sent, and the combo shows the folder's real value.
  {
    DialogAnswerer answerer({GTK_RESPONSE_CANCEL});
    gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[2]), 0);
    // There is no job to wait for after a cancel, so the loop is just drained, which gives a
    // change sent by mistake the time to appear.
    kal::test::run_until_idle();
    EXPECT_EQ(answerer.seen().size(), 1u);
  }
  EXPECT_EQ(changes_.size(), 3u);
  EXPECT_EQ(access(), (std::vector<std::string>{"None", "Read only", "Read & Write"}));
  EXPECT_EQ(mode_of(folder), 0750u);
}

// The mask 0511 covers the owner's read and execute and the others' execute bits. The owner gets
// both, group and others may enter just where they may read: 0744 gets 0511 and ends as 0755. In
// 0611 group and others have execute without read, so they lose it: 0611 & ~0511 is 0200, and with
// 0500 that makes 0700.
TEST_F(PermissionsChooserTest, RepairMakesTheFolderEnterableWhereReadable) {
  const struct {
    guint mode;
    guint dir_mode;
    guint result;
  } cases[] = {
      {0744, 0511, 0755},
      {0740, 0510, 0750},
      {0704, 0501, 0705},
      {0611, 0500, 0700},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The trace prints the number in decimal: 0744 appears as 484.
    SCOPED_TRACE(c.mode);
    std::string folder = make_dir("fix" + std::to_string(n++), c.mode);
    show(folder);
    ASSERT_TRUE(ruk_widget_is_visible(w_.repair_button));
    changes_.clear();
    {
      DialogAnswerer answerer({GTK_RESPONSE_OK});
      gtk_button_clicked(GTK_BUTTON(w_.repair_button));
      ASSERT_EQ(answerer.seen().size(), 1u);
      EXPECT_EQ(answerer.seen()[0].text, "Correct folder permissions automatically?");
    }
    ASSERT_EQ(changes_.size(), 1u);
    EXPECT_EQ(changes_[0].dir_mask, 0511u);
    EXPECT_EQ(changes_[0].dir_mode, c.dir_mode);
    // An empty file mask means the repair touches folders alone.
    EXPECT_EQ(changes_[0].file_mask, 0u);
    EXPECT_FALSE(changes_[0].recursive);
    ASSERT_TRUE(wait_for_jobs());
    EXPECT_EQ(mode_of(folder), c.result);
    EXPECT_FALSE(ruk_widget_is_visible(w_.folder_warning_label));
  }
  // Cancelled: nothing.
  std::string folder = make_dir("kept", 0744);
  show(folder);
  changes_.clear();
  DialogAnswerer answerer({GTK_RESPONSE_CANCEL});
  gtk_button_clicked(GTK_BUTTON(w_.repair_button));
  EXPECT_TRUE(changes_.empty());
  EXPECT_EQ(mode_of(folder), 0744u);
}

TEST_F(PermissionsChooserTest, GroupListOrder) {
  // The file's group first, a separator, the groups of ordinary accounts
  // (id 100 and above) by name, a second separator, the system's by name.
  const std::string file = make_file("g.txt", "x");
  show(file);
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(w_.group_combo));
  ASSERT_NE(model, nullptr);
  struct Row {
    std::string name;
    guint id;
    bool separator;
  };
  std::vector<Row> rows;
  GtkTreeIter iter;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
    gchar* name = nullptr;
    guint id = 0;
    // Column 0 is the name and column 1 the id; a row without a name is a separator. The call
    // hands out a copy of the string, which is why it is freed in each round, and -1 ends the
    // column list.
    gtk_tree_model_get(model, &iter, 0, &name, 1, &id, -1);
    rows.push_back({name != nullptr ? name : "", id, name == nullptr});
    g_free(name);
  }
  ASSERT_GE(rows.size(), 1u);
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(rows[0].id, st.st_gid);
  EXPECT_FALSE(rows[0].separator);
  ASSERT_TRUE(gtk_combo_box_get_active_iter(GTK_COMBO_BOX(w_.group_combo), &iter));
  GtkTreePath* active = gtk_tree_model_get_path(model, &iter);
  EXPECT_EQ(gtk_tree_path_get_indices(active)[0], 0);
  gtk_tree_path_free(active);

  int separators = 0;
  // Row 0, the file's own group, was checked above and may have any id, so the order is tested
  // from row 1 on.
  for (size_t i = 1; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    if (rows[i].separator) {
      ++separators;
      if (separators == 1) {
        EXPECT_EQ(i, 1u);
      }
      // A second separator needs at least one group between it and the first, so it cannot stand
      // before row 3, and it must have a row after it.
      if (separators == 2) {
        EXPECT_GE(i, 3u);
        ASSERT_LT(i + 1, rows.size());
        EXPECT_LT(rows[i + 1].id, 100u) << "the second separator leads the system's groups";
        if (i > 3) {
          EXPECT_GE(rows[i - 1].id, 100u);
        }
      }
      continue;
    }
    // Compares neighbours with no separator between them. An ordinary group may come before a
    // system group but not the other way round, and within one kind the names ascend without
    // regard to case; equal names pass.
    if (i + 1 < rows.size() && !rows[i + 1].separator) {
      const Row& a = rows[i];
      const Row& b = rows[i + 1];
      EXPECT_TRUE((a.id >= 100) == (b.id >= 100) || a.id >= 100) << a.name << " before " << b.name;
      if ((a.id >= 100) == (b.id >= 100)) {
        EXPECT_LE(g_ascii_strcasecmp(a.name.c_str(), b.name.c_str()), 0);
      }
    }
  }
  EXPECT_LE(separators, 2);
  if (geteuid() == 0) {
    // The superuser may give any group: every group of the system is there.
    setgrent();
    // The file's own group is left out of this count, and its row is subtracted below together
    // with the separators, so both sides count the same groups.
    size_t groups = 0;
    while (struct group* g = getgrent()) groups += g->gr_gid != st.st_gid;
    endgrent();
    EXPECT_EQ(rows.size() - separators - 1, groups);
  }
}

TEST_F(PermissionsChooserTest, GroupChangeSendsTheChosenId) {
  const std::string folder = make_dir("grp", 0755);
  show(folder);
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(w_.group_combo));
  GtkTreeIter iter;
  // Row 0 is the file's present group and row 1 the separator, so row 2 is the first group that
  // would be a change.
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(model, &iter, nullptr, 2)) << "needs a second group";
  guint gid = 0;
  gtk_tree_model_get(model, &iter, 1, &gid, -1);
  // With "always" no question interrupts the change, and the recursive flag can be checked for a
  // group as it is for a mode.
  set_recursion(DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS);
  gtk_combo_box_set_active_iter(GTK_COMBO_BOX(w_.group_combo), &iter);
  ASSERT_EQ(changes_.size(), 1u);
  EXPECT_TRUE(changes_[0].is_group);
  EXPECT_EQ(changes_[0].gid, gid);
  EXPECT_TRUE(changes_[0].recursive);
  ASSERT_TRUE(wait_for_jobs());
  struct stat st;
  ASSERT_EQ(stat(folder.c_str(), &st), 0);
  if (geteuid() == 0) {
    EXPECT_EQ(st.st_gid, gid);
  }
}

TEST_F(PermissionsChooserTest, AfterAJobTheControlsShowTheDisk) {
  // The file object believes 0600 while the disk holds 0644, and nothing
  // watches it: only the chooser's own re-read after the job can show the
  // result (a change that fails makes no monitor event either).
  const std::string name = make_file("stale.txt", "x", 0644);
  file_ = file_with(name, [](DravikVfsInfo* info) { info->mode = 0600; });
  g_object_set(chooser_, "file", file_.get(), nullptr);
  EXPECT_EQ(access(), (std::vector<std::string>{"None", "None", "Read & Write"}));
  // Owner read only touches 0600 alone: the 0644 on disk becomes 0444. Controls that went on from
  // the believed 0600 would show "None" for group and others instead of "Read only".
  gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[2]), 2);
  ASSERT_TRUE(wait_for_jobs());
  EXPECT_EQ(mode_of(name), 0444u);
  EXPECT_EQ(access(), (std::vector<std::string>{"Read only", "Read only", "Read only"}));
  EXPECT_FALSE(ruk_widget_is_visible(w_.progress_bar));
  EXPECT_TRUE(ruk_widget_is_sensitive(w_.table));
}

// Three changes are made without waiting, and the count is read before the main loop runs again,
// so none can have been taken off yet. Their masks do not overlap, so they add up in any order:
// 0644 loses 06 and 060, and the owner keeps read, which leaves 0400.
TEST_F(PermissionsChooserTest, EveryJobIsFollowedToItsEnd) {
  const std::string file = make_file("busy.txt", "x", 0644);
  show(file);
  gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[0]), 0);
  gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[1]), 0);
  gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[2]), 2);
  EXPECT_EQ(_dravik_permissions_chooser_count_jobs(DRAVIK_PERMISSIONS_CHOOSER(chooser_)), 3u);
  ASSERT_TRUE(wait_for_jobs());
  EXPECT_EQ(mode_of(file), 0400u);
  EXPECT_EQ(access(), (std::vector<std::string>{"None", "None", "Read only"}));

  // Gone while a job still runs: the job is stopped and nothing reaches the
  // freed chooser.
  const std::string folder = make_dir("deep", 0755);
  // Enough files to keep the recursive job busy when the window is destroyed.
  for (int i = 0; i < 50; ++i) make_file("deep/f" + std::to_string(i), "x");
  set_recursion(DRAVIK_RECURSIVE_PERMISSIONS_ALWAYS);
  show(folder);
  gtk_combo_box_set_active(GTK_COMBO_BOX(w_.access_combos[0]), 0);
  EXPECT_FALSE(ruk_widget_get_sensitive(w_.table)) << "insensitive during a recursive job";
  gtk_widget_destroy(window_);
  // Keeps TearDown from destroying the window a second time.
  window_ = nullptr;
  kal::test::run_until_idle(300);
}

TEST_F(PermissionsChooserTest, NotMutableInTheTrashOrWithoutAFile) {
  EXPECT_FALSE(is_mutable());
  EXPECT_FALSE(ruk_widget_get_sensitive(w_.access_combos[0]));
  // A trashed file is a pair: the file below "files" and a description of the same name plus
  // ".trashinfo" below "info". Both are needed for the trash to list it.
  const std::string trashed = write_file("home/.local/share/Trash/files/old.txt", "x");
  write_file("home/.local/share/Trash/info/old.txt.trashinfo",
             "[Trash Info]\nPath=" + home() + "/old.txt\nDeletionDate=2020-01-01T00:00:00\n");
  show("trash:///0-old.txt");
  EXPECT_FALSE(is_mutable());
  for (GtkWidget* control : {w_.access_combos[0], w_.access_combos[1], w_.access_combos[2], w_.group_combo})
    EXPECT_FALSE(ruk_widget_get_sensitive(control));
  kal::test::show_and_focus(window_);
  kal::test::screenshot_if_asked(window_, "permissions-trashed-file");
  g_object_set(chooser_, "file", nullptr, nullptr);
  EXPECT_FALSE(is_mutable());
}

// As the unprivileged user, through the probe: the superuser would pass
// every permission check.

TEST_F(PermissionsChooserTest, UnprivilegedModeChangesAndRepair) {
  if (!kal::test::running_as_root()) GTEST_SKIP() << "the unprivileged runs need the superuser to set them up";
  const std::string file = make_file("own.txt", "x", 0644);
  const std::string folder = make_dir("odd", 0744);
  // Comes after the files are made, so that they change hands too. Where a test needs a file of
  // the superuser, it takes that one back afterwards.
  kal::test::give_to_unprivileged(root());

  CommandResult r = probe({"--set=others:none", file});
  ASSERT_EQ(r.status, 0) << r.err;
  // The lines are matched as one string, so they must follow each other directly. The four numbers
  // are folder mask and mode, then file mask and mode; the last field is "-" for a change that is
  // not recursive.
  EXPECT_NE(r.out.find("mutable\tyes\ndo\tset\tothers:none\nchmod\t0006\t0000\t0006\t0000\t-\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(mode_of(file), 0640u);
  EXPECT_NE(r.out.find("access\tothers\tnone\nprogram\thidden\nwarning\thidden\t-\nmutable\tyes\nend\n"),
            std::string::npos)
      << r.out;

  r = probe({"--repair", "--answer=ok", folder});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("warning\tshown\trepair\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("chmod\t0511\t0511\t0000\t0000\t-\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("warning\thidden\t-\nmutable\tyes\nend\n"), std::string::npos) << r.out;
  EXPECT_EQ(mode_of(folder), 0755u);
}

TEST_F(PermissionsChooserTest, UnprivilegedRecursiveChangeSkipsWhatItMayNotChange) {
  if (!kal::test::running_as_root()) GTEST_SKIP() << "the unprivileged runs need the superuser to set them up";
  const std::string folder = make_dir("mixed", 0755);
  const std::string mine = make_file("mixed/mine.txt", "x", 0644);
  const std::string theirs = make_file("mixed/theirs.txt", "x", 0644);
  kal::test::give_to_unprivileged(root());
  ASSERT_EQ(chown(theirs.c_str(), 0, 0), 0);

  // The answers are used in order: "yes" for the recursion question, "skip" for the file that
  // cannot be changed.
  CommandResult r = probe({"--set=group:none", "--answer=yes", "--answer=skip", folder});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("dialog\tQuestion\tApply recursively?\t\tyes\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("chmod\t0070\t0000\t0060\t0000\trecursive\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("dialog\t\tFailed to change permissions of \"theirs.txt\".\tOperation not permitted.\\n\\nDo "
                       "you want to skip it?\tskip\n"),
            std::string::npos)
      << r.out;
  // The skip loses just the one file: the folder goes from 0755 to 0705 and the user's own file
  // from 0644 to 0604, while the superuser's keeps 0644.
  EXPECT_EQ(mode_of(folder), 0705u);
  EXPECT_EQ(mode_of(mine), 0604u);
  EXPECT_EQ(mode_of(theirs), 0644u);
  EXPECT_NE(r.out.find("access\tgroup\tnone\n"), std::string::npos) << "the state after the job: " << r.out;
}

TEST_F(PermissionsChooserTest, UnprivilegedViewsOfOtherUsersFilesAndGroups) {
  if (!kal::test::running_as_root()) GTEST_SKIP() << "the unprivileged runs need the superuser to set them up";
  const std::string own = make_file("own.txt", "x", 0644);
  const std::string foreign = make_file("foreign.txt", "x", 0644);
  kal::test::give_to_unprivileged(root());
  ASSERT_EQ(chown(foreign.c_str(), 0, 0), 0);

  CommandResult r = probe({"--set=others:none", foreign});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("mutable\tno\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("refused\tothers\n"), std::string::npos) << r.out;
  // The word must not occur anywhere in the output: the change has to be refused before it is
  // sent, not fail afterwards.
  EXPECT_EQ(r.out.find("chmod"), std::string::npos) << r.out;
  EXPECT_EQ(mode_of(foreign), 0644u);

  // Only the groups this process holds are offered: a group it lacks (one
  // the account was given after the session began, say) is not, and
  // asking for it changes nothing.
  struct group* root_group = getgrgid(0);
  ASSERT_NE(root_group, nullptr);
  // Copied at once, because getgrgid returns storage that a later group lookup may overwrite.
  const std::string root_group_name = root_group->gr_name;
  r = probe({"--group=" + root_group_name, own});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("refused\tgroup\t" + root_group_name + " is not offered\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("chgrp"), std::string::npos) << r.out;
  struct stat st;
  ASSERT_EQ(stat(own.c_str(), &st), 0);
  EXPECT_EQ(st.st_gid, kal::test::unprivileged_gid());
}

}  // namespace
