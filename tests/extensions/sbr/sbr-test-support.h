// Shared by the simple renamers' tests: the extension loaded through the
// provider factory, renamers held and destroyed, a small file info over a
// real path, and the settings as a map.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "extensions-api/dravikx-file-info.h"
#include "extensions-api/dravikx-renamer.h"
#include "tests/support/kal-test-env.h"

namespace kal::test::sbr {

using Settings = std::map<std::string, std::string>;

// A file info over an absolute path; its record is read from the disk when
// asked for.
DravikxFileInfo* file_new(const std::string& path);

GHashTable* new_table();
Settings to_map(GHashTable* table);

class SbrTest : public HomeTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new renamer of the type, sunk; destroyed at the end of the test.
  DravikxRenamer* make(GType type, const char* first_property = nullptr, ...);
  // The renamer's result for each text, the index counting from 0, for
  // files named after the texts below root().
  std::vector<std::string> process(DravikxRenamer* renamer, const std::vector<std::string>& texts,
                                   DravikxFileInfo* file = nullptr);
  // Puts the renamer into a shown window, so its page is realized.
  void realize(DravikxRenamer* renamer);

 private:
  std::vector<GtkWidget*> widgets_;
};

// Whether a control is painted as holding invalid input.
bool painted_invalid(GtkWidget* control);

}  // namespace kal::test::sbr
