// The column model: the layout read from the three preferences (order by
// swaps, visibility, widths as signed decimals), what each change emits
// and writes and in which order, the changes others make, and the ten-row
// list it shows the column editor.
#include "app/views/dravik-column-model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/dravik-preferences.h"
#include "app/core/dravik-value-transforms.h"
#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"

namespace {

// Property names of the preferences. A loop below tells them apart by pointer, so the same
// constants must be used there rather than equal literals.
constexpr const char* kOrder = "last-details-view-column-order";
constexpr const char* kVisible = "last-details-view-visible-columns";
constexpr const char* kWidths = "last-details-view-column-widths";

class ColumnModelTest : public kal::test::VfsHomeTest {
 protected:
  void SetUp() override {
    VfsHomeTest::SetUp();
    dravik_register_value_transforms();
    preferences_ = kal::adopt(dravik_preferences_get_default());
  }
  void TearDown() override {
    // The model goes before the preferences it reads and writes, and both before the base class
    // cleans up.
    model_.reset();
    preferences_.reset();
    VfsHomeTest::TearDown();
  }

  DravikColumnModel* fresh_model() {
    // Lets go of the old model first. The default model is shared while someone holds it, so
    // asking before releasing would return the old one and the preferences would not be read
    // again.
    model_.reset();
    model_ = kal::adopt(dravik_column_model_get_default());
    return model_.get();
  }

  // The names of the columns in display order, as the tree model shows
  // them.
  std::vector<std::string> shown_names() {
    std::vector<std::string> names;
    GtkTreeModel* tree = GTK_TREE_MODEL(model_.get());
    GtkTreeIter iter;
    for (gboolean ok = gtk_tree_model_get_iter_first(tree, &iter); ok; ok = gtk_tree_model_iter_next(tree, &iter)) {
      gchar* name = nullptr;
      gtk_tree_model_get(tree, &iter, DRAVIK_COLUMN_MODEL_COLUMN_NAME, &name, -1);
      names.push_back(name);
      g_free(name);
    }
    return names;
  }

  std::vector<std::string> visible_names() {
    // Goes through the columns by their numeric value, not by display order, so a changed order
    // leaves this list as it is.
    std::vector<std::string> names;
    for (gint c = 0; c < DRAVIK_N_VISIBLE_COLUMNS; c++)
      if (dravik_column_model_get_column_visible(model_.get(), DravikColumn(c)))
        names.push_back(dravik_column_model_get_column_name(model_.get(), DravikColumn(c)));
    return names;
  }

  std::vector<gint> widths() {
    // Entry n belongs to the column with value n, wherever it is displayed: Name is 4, which is
    // why the default 200 stands fifth, and Size is 7.
    std::vector<gint> w;
    for (gint c = 0; c < DRAVIK_N_VISIBLE_COLUMNS; c++)
      w.push_back(dravik_column_model_get_column_width(model_.get(), DravikColumn(c)));
    return w;
  }

  std::string preference(const char* name) {
    gchar* text = nullptr;
    g_object_get(preferences_.get(), name, &text, nullptr);
    std::string s = text ? text : "";
    g_free(text);
    return s;
  }

  // A row that cannot be found is reported as a failure, but the iterator is returned all the
  // same.
  GtkTreeIter row(gint n) {
    GtkTreeIter iter;
    EXPECT_TRUE(gtk_tree_model_iter_nth_child(GTK_TREE_MODEL(model_.get()), &iter, nullptr, n));
    return iter;
  }

  kal::Ref<DravikPreferences> preferences_;
  kal::Ref<DravikColumnModel> model_;
};

// Everything the model and the preferences announce, in order.
struct Events {
  // The handlers receive the address of this object, so it must stay where it is while they are
  // connected.
  Events(DravikColumnModel* model, DravikPreferences* preferences) {
    handlers.emplace_back(model, g_signal_connect(model, "row-changed",
                                                  G_CALLBACK(+[](GtkTreeModel*, GtkTreePath* path, GtkTreeIter*, Events* e) {
                                                    // The list is flat, so the first index of the path
                                                    // is the row number.
                                                    e->seen.push_back("row-changed " + std::to_string(gtk_tree_path_get_indices(path)[0]));
                                                  }),
                                                  this));
    // Entry i of the array is the old position of the row that is now at i.
    handlers.emplace_back(model, g_signal_connect(model, "rows-reordered",
                                                  G_CALLBACK(+[](GtkTreeModel*, GtkTreePath*, GtkTreeIter*, gint* order, Events* e) {
                                                    std::string text = "rows-reordered";
                                                    for (int i = 0; i < DRAVIK_N_VISIBLE_COLUMNS; i++) text += " " + std::to_string(order[i]);
                                                    e->seen.push_back(text);
                                                  }),
                                                  this));
    // Swapped, so that the handler gets the Events object as its first argument and can ignore the
    // model.
    handlers.emplace_back(model, g_signal_connect_swapped(model, "columns-changed", G_CALLBACK(+[](Events* e) {
                                                            e->seen.push_back("columns-changed");
                                                          }),
                                                          this));
    for (const char* name : {kOrder, kVisible, kWidths}) {
      std::string signal = std::string("notify::") + name;
      handlers.emplace_back(preferences, g_signal_connect(preferences, signal.c_str(),
                                                          G_CALLBACK(+[](GObject* object, GParamSpec* pspec, Events* e) {
                                                            gchar* text = nullptr;
                                                            // Reads the value at the time of the notification,
                                                            // so the record shows what was written and where it
                                                            // falls among the model's signals.
                                                            g_object_get(object, pspec->name, &text, nullptr);
                                                            e->seen.push_back(std::string("write ") + pspec->name + " " + text);
                                                            g_free(text);
                                                          }),
                                                          this));
    }
  }
  // The connections have to end with this object, because the preferences live on from case to
  // case and would otherwise call handlers with a dead address.
  std::vector<kal::Connection> handlers;
  std::vector<std::string> seen;
};

TEST_F(ColumnModelTest, ReadsTheLayoutFromThePreferences) {
  const std::vector<std::string> default_order = {"Name", "Size", "Type", "Date Modified", "Date Accessed",
                                                  "Owner", "Permissions", "MIME Type", "Group", "Natural Order"};
  // By column value, as widths() returns them: 200 for Name and 50 for the others.
  const std::vector<gint> default_widths = {50, 50, 50, 50, 200, 50, 50, 50, 50, 50};
  struct Case {
    const char* name;
    // Entry i swaps its column into position i, starting from the order of the column values.
    // "Size twice" first swaps Size at 7 with Date Accessed at 0, then Size, now at 0, with Date
    // Modified at 1, so Date Modified comes first and Size second. An unknown entry swaps nothing
    // but still uses up its position.
    const char* order;    // nullptr: the default
    // Unknown names are passed over, and Name is added whatever the text says, so even an empty
    // text shows one column.
    const char* visible;  // nullptr: the default
    // Entry i is the width of the column with value i. In "0,abc,12px,,7" the text and the empty
    // entry count as 0, "12px" as 12, and the 7 goes to value 4, which is Name. Negative numbers,
    // numbers above 32767 and overflow leave the default, and entries after the tenth are ignored.
    const char* widths;
    std::vector<std::string> shown;    // empty: the default order
    std::vector<std::string> visible_columns;
    std::vector<gint> width_values;    // empty: the defaults
  } const cases[] = {
      {"defaults", nullptr, nullptr, "", {}, {"Date Modified", "Name", "Size", "Type"}, {}},
      {"Size twice", "DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_SIZE", nullptr, "",
       {"Date Modified", "Size", "Group", "MIME Type", "Name", "Owner", "Permissions", "Date Accessed", "Type",
        "Natural Order"},
       {"Date Modified", "Name", "Size", "Type"}, {}},
      {"an unknown entry keeps its place", "BOGUS,DRAVIK_COLUMN_SIZE", nullptr, "",
       {"Date Accessed", "Size", "Group", "MIME Type", "Name", "Owner", "Permissions", "Date Modified", "Type",
        "Natural Order"},
       {"Date Modified", "Name", "Size", "Type"}, {}},
      {"a value above 9 changes nothing", "DRAVIK_COLUMN_METAINFO,DRAVIK_COLUMN_FILE", nullptr, "",
       {"Date Accessed", "Date Modified", "Group", "MIME Type", "Name", "Owner", "Permissions", "Size", "Type",
        "Natural Order"},
       {"Date Modified", "Name", "Size", "Type"}, {}},
      {"Name is always shown, METAINFO never", nullptr, "DRAVIK_COLUMN_GROUP,DRAVIK_COLUMN_METAINFO,junk", "", {},
       {"Group", "Name"}, {}},
      {"nothing visible", nullptr, "", "", {}, {"Name"}, {}},
      {"-1 keeps the default", nullptr, nullptr, "-1,10", {}, {"Date Modified", "Name", "Size", "Type"},
       {50, 10, 50, 50, 200, 50, 50, 50, 50, 50}},
      {"leading digits, text is 0", nullptr, nullptr, "0,abc,12px,,7", {}, {"Date Modified", "Name", "Size", "Type"},
       {0, 0, 12, 0, 7, 50, 50, 50, 50, 50}},
      {"overflow and widths beyond 32767 keep the default", nullptr, nullptr, "99999999999,32768,32767,-99999999999",
       {}, {"Date Modified", "Name", "Size", "Type"}, {50, 50, 32767, 50, 200, 50, 50, 50, 50, 50}},
      {"eleven entries", nullptr, nullptr, "1,2,3,4,5,6,7,8,9,10,11", {}, {"Date Modified", "Name", "Size", "Type"},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Dropped before the preferences are written, so that the old model does not react to the
    // settings of the next case.
    model_.reset();
    g_object_set(preferences_.get(), kWidths, c.widths, nullptr);
    for (const char* name : {kOrder, kVisible}) {
      // A comparison of pointers, which works because the loop runs over the two constants
      // themselves.
      const char* value = name == kOrder ? c.order : c.visible;
      GParamSpec* pspec = g_object_class_find_property(G_OBJECT_GET_CLASS(preferences_.get()), name);
      if (value) {
        g_object_set(preferences_.get(), name, value, nullptr);
      } else {
        // Writes the default explicitly, since the preferences still hold the value of the
        // previous case.
        g_object_set(preferences_.get(), name, G_PARAM_SPEC_STRING(pspec)->default_value, nullptr);
      }
    }
    fresh_model();
    EXPECT_EQ(shown_names(), c.shown.empty() ? default_order : c.shown);
    EXPECT_EQ(visible_names(), c.visible_columns);
    EXPECT_EQ(widths(), c.width_values.empty() ? default_widths : c.width_values);
  }
}

// Each change tells the views before it writes; widths and refused changes
// tell nobody.
TEST_F(ColumnModelTest, ChangesEmitThenWrite) {
  // The list is written by column value, so Group (2) falls between Date Modified (1) and Name
  // (4), not at the end where it was added.
  const std::string visible_after_group =
      "DRAVIK_COLUMN_DATE_MODIFIED,DRAVIK_COLUMN_GROUP,DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE";
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas cannot capture anything; whatever they need comes
    // in as arguments. The iterators stand for rows 1 and 3, and the exchange alone uses them.
    void (*change)(DravikColumnModel*, GtkTreeIter*, GtkTreeIter*);
    // The whole record in order, so a signal too many or a write before a signal fails as well. A
    // new width is written without any signal; in that text Size is the eighth entry, the column
    // with value 7. An empty list means that the call neither emits nor writes.
    std::vector<std::string> expected;
  } const cases[] = {
      {"show Group (row 8)",
       [](DravikColumnModel* m, GtkTreeIter*, GtkTreeIter*) { dravik_column_model_set_column_visible(m, DRAVIK_COLUMN_GROUP, TRUE); },
       {"row-changed 8", "columns-changed", "write " + std::string(kVisible) + " " + visible_after_group}},
      {"show Size, shown already",
       [](DravikColumnModel* m, GtkTreeIter*, GtkTreeIter*) { dravik_column_model_set_column_visible(m, DRAVIK_COLUMN_SIZE, TRUE); },
       {}},
      {"hide Name",
       [](DravikColumnModel* m, GtkTreeIter*, GtkTreeIter*) { dravik_column_model_set_column_visible(m, DRAVIK_COLUMN_NAME, FALSE); },
       {}},
      {"exchange rows 1 and 3",
       [](DravikColumnModel* m, GtkTreeIter* a, GtkTreeIter* b) { dravik_column_model_exchange(m, a, b); },
       {"rows-reordered 0 3 2 1 4 5 6 7 8 9", "columns-changed",
        "write " + std::string(kOrder) +
            " DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_DATE_MODIFIED,DRAVIK_COLUMN_TYPE,DRAVIK_COLUMN_SIZE,"
            "DRAVIK_COLUMN_DATE_ACCESSED,DRAVIK_COLUMN_OWNER,DRAVIK_COLUMN_PERMISSIONS,DRAVIK_COLUMN_MIME_TYPE,"
            "DRAVIK_COLUMN_GROUP,DRAVIK_COLUMN_NONE"}},
      {"a width",
       [](DravikColumnModel* m, GtkTreeIter*, GtkTreeIter*) { dravik_column_model_set_column_width(m, DRAVIK_COLUMN_SIZE, 77); },
       {"write " + std::string(kWidths) + " 50,50,50,50,200,50,50,77,50,50"}},
      {"the same width",
       [](DravikColumnModel* m, GtkTreeIter*, GtkTreeIter*) { dravik_column_model_set_column_width(m, DRAVIK_COLUMN_NAME, 200); },
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case starts from the same layout, set while no model is there to hear of it.
    model_.reset();
    // Four entries are enough for the full default order: Name swaps with Date Accessed (0 and 4),
    // Size with Date Modified (1 and 7), Type with Group (2 and 8), and Date Modified, by now at
    // 7, with MIME Type at 3.
    g_object_set(preferences_.get(), kOrder,
                 "DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE,DRAVIK_COLUMN_DATE_MODIFIED", kVisible,
                 "DRAVIK_COLUMN_DATE_MODIFIED,DRAVIK_COLUMN_NAME,DRAVIK_COLUMN_SIZE,DRAVIK_COLUMN_TYPE", kWidths, "",
                 nullptr);
    fresh_model();
    // Row 1 is Size and row 3 is Date Modified; the exchange case expects them to trade places.
    GtkTreeIter a = row(1), b = row(3);
    // Connected after the setup, so that the writes above are not recorded.
    Events events(model_.get(), preferences_.get());
    c.change(model_.get(), &a, &b);
    EXPECT_EQ(events.seen, c.expected);
  }
}

// Others' changes of order or visibility reach every row and the views;
// widths are only taken; a record that did not change (the store announces
// every setting when it reads its file again) is no change.
TEST_F(ColumnModelTest, FollowsChangesMadeElsewhere) {
  // One model serves all cases, and each change adds to those before it; the checks after the loop
  // look at the sum.
  fresh_model();
  const std::vector<std::string> every_row = {"row-changed 0", "row-changed 1", "row-changed 2", "row-changed 3",
                                              "row-changed 4", "row-changed 5", "row-changed 6", "row-changed 7",
                                              "row-changed 8", "row-changed 9", "columns-changed"};
  struct Case {
    const char* property;
    const char* value;
    // Whether the model must tell its views. The second case changes the text of the preference
    // but not the order it stands for, as BOGUS swaps nothing, so the views must hear nothing.
    bool announced;
  } const cases[] = {
      {kOrder, "DRAVIK_COLUMN_GROUP", true},
      {kOrder, "DRAVIK_COLUMN_GROUP,BOGUS", false},  // the same order
      {kVisible, "DRAVIK_COLUMN_OWNER", true},
      {kWidths, "1,2,3", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.property) + "=" + c.value);
    std::vector<std::string> seen;
    {
      // The block disconnects the handlers before the record is checked; the record is copied out
      // because it goes with the object.
      Events events(model_.get(), preferences_.get());
      g_object_set(preferences_.get(), c.property, c.value, nullptr);
      seen = events.seen;
    }
    // The outside write itself is not the model's.
    std::erase_if(seen, [](const std::string& s) { return s.rfind("write ", 0) == 0; });
    EXPECT_EQ(seen, c.announced ? every_row : std::vector<std::string>{});
  }
  // Group, with value 2, was swapped into position 0.
  EXPECT_EQ(shown_names()[0], "Group");
  EXPECT_EQ(visible_names(), (std::vector<std::string>{"Name", "Owner"}));
  // Taken although nothing was announced: the three widths go to Date Accessed, Date Modified and
  // Group, and the others keep their defaults.
  EXPECT_EQ(widths(), (std::vector<gint>{1, 2, 3, 50, 200, 50, 50, 50, 50, 50}));
}

TEST_F(ColumnModelTest, IsAListOfTenRows) {
  fresh_model();
  GtkTreeModel* tree = GTK_TREE_MODEL(model_.get());
  EXPECT_EQ(gtk_tree_model_get_n_columns(tree), 3);
  EXPECT_EQ(gtk_tree_model_get_column_type(tree, DRAVIK_COLUMN_MODEL_COLUMN_NAME), G_TYPE_STRING);
  EXPECT_EQ(gtk_tree_model_get_column_type(tree, DRAVIK_COLUMN_MODEL_COLUMN_VISIBLE), G_TYPE_BOOLEAN);
  EXPECT_TRUE(gtk_tree_model_get_flags(tree) & GTK_TREE_MODEL_LIST_ONLY);
  EXPECT_EQ(gtk_tree_model_iter_n_children(tree, nullptr), 10);
  GtkTreeIter iter, child;
  // Rows run from 0 to 9, so 10 is the first index beyond the end.
  EXPECT_FALSE(gtk_tree_model_iter_nth_child(tree, &iter, nullptr, 10));
  ASSERT_TRUE(gtk_tree_model_iter_nth_child(tree, &iter, nullptr, 9));
  EXPECT_FALSE(gtk_tree_model_iter_has_child(tree, &iter));
  EXPECT_FALSE(gtk_tree_model_iter_children(tree, &child, &iter));
  EXPECT_FALSE(gtk_tree_model_iter_parent(tree, &child, &iter));
  // The last row is the column without a file attribute behind it, shown as "Natural Order" and
  // written to the preference as DRAVIK_COLUMN_NONE.
  EXPECT_EQ(dravik_column_model_get_column_for_iter(model_.get(), &iter), DRAVIK_COLUMN_NONE);
  // A copy, because gtk_tree_model_iter_next makes the iterator it is given invalid when there is
  // no next row.
  GtkTreeIter last = iter;
  EXPECT_FALSE(gtk_tree_model_iter_next(tree, &last));
  // The path 0:0 asks for a child of the first row, which a flat list must refuse.
  GtkTreePath* deep = gtk_tree_path_new_from_indices(0, 0, -1);
  EXPECT_FALSE(gtk_tree_model_get_iter(tree, &iter, deep));
  gtk_tree_path_free(deep);

  // Row 0 is Name: shown and fixed; row 1 is Size: shown and mutable.
  struct Row {
    gint n;
    const char* name;
    gboolean mutable_, visible;
  } const rows[] = {{0, "Name", FALSE, TRUE}, {1, "Size", TRUE, TRUE}, {4, "Date Accessed", TRUE, FALSE}};
  // Three kinds of row: shown and fixed, shown and mutable, hidden and mutable.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    GtkTreeIter it = row(r.n);
    gchar* name = nullptr;
    // Neither TRUE nor FALSE, so a value that the model does not fill in fails the comparison.
    gboolean mutable_ = -1, visible = -1;
    gtk_tree_model_get(tree, &it, DRAVIK_COLUMN_MODEL_COLUMN_NAME, &name, DRAVIK_COLUMN_MODEL_COLUMN_MUTABLE,
                       &mutable_, DRAVIK_COLUMN_MODEL_COLUMN_VISIBLE, &visible, -1);
    EXPECT_STREQ(name, r.name);
    EXPECT_EQ(mutable_, r.mutable_);
    EXPECT_EQ(visible, r.visible);
    g_free(name);
    // From row number to iterator and back to a path: both directions must agree.
    GtkTreePath* path = gtk_tree_model_get_path(tree, &it);
    EXPECT_EQ(gtk_tree_path_get_indices(path)[0], r.n);
    gtk_tree_path_free(path);
  }

  // One model for everyone while someone holds it.
  auto again = kal::adopt(dravik_column_model_get_default());
  EXPECT_EQ(again.get(), model_.get());
}

}  // namespace
