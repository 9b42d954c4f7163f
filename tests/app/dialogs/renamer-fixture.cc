/*
 * Gives the model a renamer with predictable results and reads back the rows it makes of them.
 * table_renamer_new hangs the caller's table on a new object, and table_process, installed as the
 * class's process function, looks each text up there. The model works its names out while the main
 * loop runs, so settle has to return true before rows_of gives the final ones.
 */
#include "tests/app/dialogs/renamer-fixture.h"

#include <ostream>

namespace {

typedef struct {
  DravikxRenamer parent;
} TestTableRenamer;
typedef struct {
  DravikxRenamerClass parent_class;
} TestTableRenamerClass;

GType test_table_renamer_get_type(void);
G_DEFINE_TYPE(TestTableRenamer, test_table_renamer, DRAVIKX_TYPE_RENAMER)

gchar* table_process(DravikxRenamer* renamer, DravikxFileInfo*, const gchar* text, guint index) {
  auto* table = static_cast<const kal::test::RenameTable*>(g_object_get_data(G_OBJECT(renamer), "table"));
  auto found = table->find(text);
  if (found == table->end()) return g_utf8_strup(text, -1);
  std::string result = found->second;
  auto hash = result.find('#');
  // Replaces the first "#" and no later one: with index 2, "x#-#" becomes "x2-#".
  if (hash != std::string::npos) result.replace(hash, 1, std::to_string(index));
  return g_strdup(result.c_str());
}

void test_table_renamer_class_init(TestTableRenamerClass* klass) { klass->parent_class.process = table_process; }
void test_table_renamer_init(TestTableRenamer*) {}

}  // namespace

namespace kal::test {

DravikxRenamer* table_renamer_new(const RenameTable* table) {
  auto* renamer = DRAVIKX_RENAMER(g_object_ref_sink(g_object_new(test_table_renamer_get_type(), nullptr)));
  // No destroy notify is given, so the table is neither copied nor freed here and must outlive the
  // renamer.
  g_object_set_data(G_OBJECT(renamer), "table", const_cast<RenameTable*>(table));
  return renamer;
}

void PrintTo(const Row& row, std::ostream* os) {
  *os << "{" << row.old_name << " -> \"" << row.new_name << "\"" << (row.conflict ? " conflict" : "") << "}";
}

std::vector<Row> rows_of(DravikRenamerModel* model) {
  std::vector<Row> rows;
  GtkTreeModel* tree = GTK_TREE_MODEL(model);
  GtkTreeIter iter;
  for (gboolean valid = gtk_tree_model_get_iter_first(tree, &iter); valid;
       valid = gtk_tree_model_iter_next(tree, &iter)) {
    gchar* old_name = nullptr;
    gchar* new_name = nullptr;
    gboolean conflict = FALSE;
    gtk_tree_model_get(tree, &iter, DRAVIK_RENAMER_MODEL_COLUMN_OLDNAME, &old_name,
                       DRAVIK_RENAMER_MODEL_COLUMN_NEWNAME, &new_name, DRAVIK_RENAMER_MODEL_COLUMN_CONFLICT,
                       &conflict, -1);
    // Row copies both strings into std::string, so the gchar copies can be freed right after.
    rows.push_back(Row{old_name, new_name, conflict != FALSE});
    g_free(old_name);
    g_free(new_name);
  }
  return rows;
}

bool settle(DravikRenamerModel* model) {
  // Gives up after 20 seconds. The deadline is checked between iterations, and TRUE lets an
  // iteration sleep until a source is ready instead of spinning.
  gint64 end = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (_dravik_renamer_model_is_updating(model)) {
    if (g_get_monotonic_time() > end) return false;
    g_main_context_iteration(nullptr, TRUE);
  }
  return true;
}

}  // namespace kal::test
