// The bulk renamer's model: which part of a name the renamer sees, when two
// rows collide, what "can-rename" says, rows inserted, reordered, removed
// and changed on disk, and the row index a renamer is given.
#include "app/dialogs/dravik-renamer-model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-file-monitor.h"
#include "tests/app/dialogs/renamer-fixture.h"

namespace {

using kal::test::RenameTable;
using kal::test::Row;
using kal::test::rows_of;
using kal::test::settle;

// Holds one model and one renamer at a time, both made by model_with(). The renamer maps names by
// a table, so a test states old and new names directly. Changes to the model take effect later
// from the main loop, hence settle() before rows are compared.
class RenamerModelTest : public kal::test::RenamerTest {
 protected:
  void TearDown() override {
    // The model goes before the renamer it uses. The renamer is a widget, so it is destroyed
    // explicitly and not just released, and it is null if a test never called model_with().
    model_.reset();
    if (renamer_) gtk_widget_destroy(GTK_WIDGET(renamer_.get()));
    renamer_.reset();
    RenamerTest::TearDown();
  }
  // Uses the empty table_. A name the table does not list comes back in upper case, so "b" becomes
  // "B".
  DravikRenamerModel* model_with(const std::vector<std::string>& names) { return model_with(names, &table_); }
  DravikRenamerModel* model_with(const std::vector<std::string>& names, const RenameTable* table) {
    model_ = kal::adopt(dravik_renamer_model_new());
    renamer_ = kal::adopt(kal::test::table_renamer_new(table));
    for (const auto& name : names) {
      // A name with a slash, such as "d1/a", stands for a file in a folder of the test's home; the
      // folder and the file are made just below, before the model sees them. make_file() creates a
      // plain name and returns its path.
      std::string path = name.find('/') != std::string::npos ? home() + "/" + name : make_file(name);
      if (name.find('/') != std::string::npos) {
        make_dir(name.substr(0, name.rfind('/')));
        write_file("home/" + name, "");
      }
      dravik_renamer_model_append(model_.get(), file_for(path).get());
    }
    // Set after the files are in. The names are not computed on return, so callers have to settle
    // the model first.
    dravik_renamer_model_set_renamer(model_.get(), renamer_.get());
    return model_.get();
  }
  gboolean can_rename() { return dravik_renamer_model_get_can_rename(model_.get()); }

  RenameTable table_;
  kal::Ref<DravikRenamerModel> model_;
  kal::Ref<DravikxRenamer> renamer_;
};

TEST_F(RenamerModelTest, TheModeChoosesThePartOfTheNameTheRenamerSees) {
  // The suffix is what follows the last dot: in "a.tar.gz" name mode hands over "a.tar", and the
  // result is "A.TAR" with ".gz" put back. An empty new_name means the row gets none.
  struct Case {
    const char* name;
    DravikRenamerMode mode;
    const char* new_name;
  } cases[] = {
      {"photo.jpg", DRAVIK_RENAMER_MODE_SUFFIX, "photo.JPG"},
      {"photo.jpg", DRAVIK_RENAMER_MODE_NAME, "PHOTO.jpg"},
      {"photo.jpg", DRAVIK_RENAMER_MODE_BOTH, "PHOTO.JPG"},
      {"a.tar.gz", DRAVIK_RENAMER_MODE_NAME, "A.TAR.gz"},
      // No suffix dot: a leading or a trailing dot is none.
      {".bashrc", DRAVIK_RENAMER_MODE_SUFFIX, ""},
      {".bashrc", DRAVIK_RENAMER_MODE_NAME, ".BASHRC"},
      {"archive.", DRAVIK_RENAMER_MODE_SUFFIX, ""},
      {"archive.", DRAVIK_RENAMER_MODE_NAME, "ARCHIVE."},
      // A result equal to the name is no new name.
      {"UP.TXT", DRAVIK_RENAMER_MODE_BOTH, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
    auto* model = model_with({c.name});
    dravik_renamer_model_set_mode(model, c.mode);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(rows_of(model), (std::vector<Row>{{c.name, c.new_name, false}}));
    EXPECT_EQ(can_rename(), *c.new_name != '\0');
    // "photo.jpg" comes up in three cases, so the file is removed for the next one to create it
    // anew.
    g_unlink((home() + "/" + c.name).c_str());
  }
}

TEST_F(RenamerModelTest, CollidingTargetsOfOneFolderAreMarked) {
  // A name in use is no obstacle if the row that holds it gives it up. In the swap "a" and "b"
  // trade names, and in the chain "b" moves on to "c" before its name matters to "a". Only two
  // rows that end on one name in one folder collide.
  struct Case {
    const char* what;
    std::vector<std::string> names;
    RenameTable table;
    std::vector<Row> rows;
    bool can_rename;
  } cases[] = {
      {"two rows to one name", {"a", "b"}, {{"a", "x"}, {"b", "x"}}, {{"a", "x", true}, {"b", "x", true}}, false},
      {"the same name in two folders",
       {"d1/a", "d2/b"},
       {{"a", "x"}, {"b", "x"}},
       {{"a", "x", false}, {"b", "x", false}},
       true},
      // A row keeping its name shows it as its new name when another row
      // of its folder is to take it.
      {"onto a name that stays", {"keep", "b"}, {{"keep", "keep"}, {"b", "keep"}},
       {{"keep", "keep", true}, {"b", "keep", true}}, false},
      {"a swap", {"a", "b"}, {{"a", "b"}, {"b", "a"}}, {{"a", "b", false}, {"b", "a", false}}, true},
      {"a chain", {"a", "b"}, {{"a", "b"}, {"b", "c"}}, {{"a", "b", false}, {"b", "c", false}}, true},
      {"two rows keeping their names", {"a", "b"}, {{"a", "a"}, {"b", "b"}}, {{"a", "", false}, {"b", "", false}},
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Gives each case an empty home, as the cases reuse the same names. Only the home is set up
    // again; the rest of the fixture stays, and model_with() replaces the model.
    HomeTest::TearDown();
    HomeTest::SetUp();
    auto* model = model_with(c.names, &c.table);
    ASSERT_TRUE(settle(model));
    EXPECT_EQ(rows_of(model), c.rows);
    EXPECT_EQ(can_rename(), c.can_rename);
  }
}

TEST_F(RenamerModelTest, AMarkGoesWhenItsCauseChanges) {
  // "a" and "b" both go to "x" and collide. Once "a" is renamed on disk to "a2" its row maps to
  // "z", which leaves "x" to "b" alone.
  RenameTable table = {{"a", "x"}, {"b", "x"}, {"a2", "z"}};
  auto* model = model_with({"a", "b"}, &table);
  ASSERT_TRUE(settle(model));
  ASSERT_EQ(rows_of(model), (std::vector<Row>{{"a", "x", true}, {"b", "x", true}}));
  // Only the first row changes; the second's mark came from it alone.
  kal::Error error;
  ASSERT_TRUE(dravik_file_rename(file_for(home() + "/a").get(), "a2", error.out())) << error.message();
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(rows_of(model), (std::vector<Row>{{"a2", "z", false}, {"b", "x", false}}));
  EXPECT_TRUE(can_rename());
}

TEST_F(RenamerModelTest, RenamerIndexFollowsTheRowsAndBadResultsAreNoNames) {
  // The "#" stands for the row index the renamer is given, counted from 0, so "n#" gives "n2" in
  // the third row. The result for "bad" is not valid UTF-8 and has to count as no new name.
  RenameTable table = {{"a", "n#"}, {"b", "n#"}, {"c", "n#"}, {"d", "n#"}, {"bad", "\xff\xfe"}};
  auto* model = model_with({"a", "b", "c"}, &table);
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(rows_of(model), (std::vector<Row>{{"a", "n0", false}, {"b", "n1", false}, {"c", "n2", false}}));

  // A row inserted in the middle moves the ones behind it.
  dravik_renamer_model_insert(model, file_for(make_file("d")).get(), 1);
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(rows_of(model),
            (std::vector<Row>{{"a", "n0", false}, {"d", "n1", false}, {"b", "n2", false}, {"c", "n3", false}}));

  // A file already listed is not inserted again, and nothing is emitted.
  kal::test::SignalCount inserted(model, "row-inserted");
  kal::test::SignalCount changed(model, "row-changed");
  // Position 0 is where "a" already is, so the checks are on the signals: no row is added and no
  // name is computed again.
  dravik_renamer_model_insert(model, file_for(home() + "/a").get(), 0);
  EXPECT_EQ(inserted.count, 0);
  EXPECT_FALSE(_dravik_renamer_model_is_updating(model));
  EXPECT_EQ(changed.count, 0);

  GtkTreePath* first = gtk_tree_path_new_from_indices(0, -1);
  dravik_renamer_model_remove(model, first);
  gtk_tree_path_free(first);
  dravik_renamer_model_append(model, file_for(make_file("bad")).get());
  ASSERT_TRUE(settle(model));
  // With "a" gone, "d" moves up to index 0 and the rest follow. "bad" keeps an empty new name and
  // is not marked as a collision.
  EXPECT_EQ(rows_of(model),
            (std::vector<Row>{{"d", "n0", false}, {"b", "n1", false}, {"c", "n2", false}, {"bad", "", false}}));
}

TEST_F(RenamerModelTest, ReorderMovesRowsBeforeThePosition) {
  struct Case {
    gint position;
    std::vector<std::string> order;
  } cases[] = {
      {0, {"f1", "f3", "f0", "f2", "f4"}},
      {-1, {"f0", "f2", "f4", "f1", "f3"}},
      {2, {"f0", "f1", "f3", "f2", "f4"}},
      {99, {"f0", "f2", "f4", "f1", "f3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("position " + std::to_string(c.position));
    RenameTable table;
    auto* model = model_with({"f0", "f1", "f2", "f3", "f4"}, &table);
    ASSERT_TRUE(settle(model));
    kal::test::SignalCount reordered(model, "rows-reordered");
    GList* paths = nullptr;
    // The paths are given as 3, then 1, yet the rows are to keep their order in the list, "f1"
    // before "f3".
    paths = g_list_append(paths, gtk_tree_path_new_from_indices(3, -1));
    paths = g_list_append(paths, gtk_tree_path_new_from_indices(1, -1));
    dravik_renamer_model_reorder(model, paths, c.position);
    g_list_free_full(paths, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
    // Both rows move in one step, so a view hears of one reorder and not of one for each row.
    EXPECT_EQ(reordered.count, 1);
    ASSERT_TRUE(settle(model));
    std::vector<std::string> order;
    for (const auto& row : rows_of(model)) order.push_back(row.old_name);
    EXPECT_EQ(order, c.order);
  }
}

TEST_F(RenamerModelTest, CanRenameNeedsARenamerANameAndNoFreezeOrWork) {
  auto* model = model_with({"a", "b"});
  EXPECT_FALSE(can_rename()) << "names not computed yet";
  ASSERT_TRUE(settle(model));
  EXPECT_TRUE(can_rename());

  kal::test::SignalCount frozen_notes(model, "notify::frozen");
  dravik_renamer_model_set_frozen(model, TRUE);
  EXPECT_FALSE(can_rename());
  EXPECT_FALSE(_dravik_renamer_model_is_updating(model));
  // Setting the value it already has must not notify again, so the count stays at the one from the
  // first call.
  dravik_renamer_model_set_frozen(model, TRUE);
  EXPECT_EQ(frozen_notes.count, 1);
  dravik_renamer_model_set_frozen(model, FALSE);
  EXPECT_TRUE(_dravik_renamer_model_is_updating(model)) << "unfreezing recomputes every row";
  ASSERT_TRUE(settle(model));
  EXPECT_TRUE(can_rename());

  // Without a renamer the rows stay but lose their new names, and so there is nothing to rename.
  // The fixture still holds the renamer, which is set again below.
  dravik_renamer_model_set_renamer(model, nullptr);
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(rows_of(model), (std::vector<Row>{{"a", "", false}, {"b", "", false}}));
  EXPECT_FALSE(can_rename());

  dravik_renamer_model_set_renamer(model, renamer_.get());
  ASSERT_TRUE(settle(model));
  dravik_renamer_model_clear(model);
  EXPECT_EQ(gtk_tree_model_iter_n_children(GTK_TREE_MODEL(model), nullptr), 0);
  ASSERT_TRUE(settle(model));
  // A renamer is set and the model is idle, so only the empty list is left as the reason.
  EXPECT_FALSE(can_rename());
}

TEST_F(RenamerModelTest, ADeletedFileLeavesTheList) {
  auto* model = model_with({"a", "b"});
  ASSERT_TRUE(settle(model));
  // The model is not told directly. It has to notice that the file is gone and drop the row by
  // itself.
  dravik_file_destroy(file_for(home() + "/a").get());
  ASSERT_TRUE(settle(model));
  EXPECT_EQ(rows_of(model), (std::vector<Row>{{"b", "B", false}}));
}

}  // namespace
