// Shared by the bulk renamer's tests: a renamer whose results come from a
// table (text -> new text, "#" in a result stands for the row index), the
// model's rows as strings, and waiting until its names settle.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/dialogs/dravik-renamer-model.h"
#include "extensions-api/dravikx-renamer.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"

namespace kal::test {

using RenameTable = std::map<std::string, std::string>;

// A new renamer (sunk, owned by the caller) applying TABLE, which it keeps
// a pointer to; texts it does not hold come back upper-cased.
DravikxRenamer* table_renamer_new(const RenameTable* table);

struct Row {
  std::string old_name;
  std::string new_name;
  bool conflict;
  bool operator==(const Row& other) const {
    return old_name == other.old_name && new_name == other.new_name && conflict == other.conflict;
  }
};
void PrintTo(const Row& row, std::ostream* os);

std::vector<Row> rows_of(DravikRenamerModel* model);
// Runs the main loop until the model has computed every row.
bool settle(DravikRenamerModel* model);

class RenamerTest : public FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
  }
};

}  // namespace kal::test
