// The fixture of the chooser tests: a throw-away home whose data
// directories are the user's and one system folder of the test (and the
// machine's /usr/share, which the resource look-up always adds: rows of the
// machine's applications are left out of what the tests compare), both
// with real desktop files (checked by desktop-file-validate) and the caches
// update-desktop-database writes, file types of the tests' own, and a
// recording program that the applications run.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/core/dravik-file.h"
#include "app/dialogs/dravik-chooser-model.h"
#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/mime/dravik-vfs-mime-database.h"

namespace kal::test {

class ChooserTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    g_setenv("XDG_DATA_DIRS", path("usr/share").c_str(), TRUE);
    write_file("home/.local/share/mime/globs",
               "application/x-kaltest-doc:*.kdoc\napplication/x-kaltest-pic:*.kpic\ntext/plain:*.txt\n");
    mime_comment("application/x-kaltest-doc", "Kaltest document");
    mime_comment("application/x-kaltest-pic", "Kaltest picture");
    mime_comment("text/plain", "plain text document");
    log_ = path("opened.log");
    recorder_ = write_file("bin/kal-record",
                           "#!/bin/sh\n{ echo \"$0\"; for a in \"$@\"; do echo \"$a\"; done; echo .; } >> '" + log_ +
                               "'\n",
                           0755);
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    dravik_vfs_init();
    vfs_up_ = true;
  }
  void TearDown() override {
    if (vfs_up_) dravik_vfs_shutdown();
    HomeTest::TearDown();
  }

  void mime_comment(const std::string& type, const std::string& comment) {
    write_file("home/.local/share/mime/" + type + ".xml",
               "<?xml version=\"1.0\"?>\n<mime-type xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\" "
               "type=\"" + type + "\">\n  <comment>" + comment + "</comment>\n</mime-type>\n");
  }

  std::string user_apps() const { return home() + "/.local/share/applications"; }
  std::string system_apps() const { return path("usr/share/applications"); }

  // A desktop entry at FOLDER/RELATIVE running the recorder under NAME;
  // desktop-file-validate must find nothing wrong with it.
  std::string desktop_file(const std::string& folder, const std::string& relative, const std::string& name,
                           const std::string& mime_types, const std::string& extra = "") {
    std::string program = path("bin/" + name_to_program(name));
    if (!g_file_test(program.c_str(), G_FILE_TEST_EXISTS)) symlink(recorder_.c_str(), program.c_str());
    std::string text = "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + program + " %f\n";
    if (!mime_types.empty()) text += "MimeType=" + mime_types + "\n";
    text += extra;
    std::string id = relative;
    for (char& c : id)
      if (c == '/') c = '-';
    ours_.insert(id);
    std::string file = folder + "/" + relative;
    std::string dir = file.substr(0, file.rfind('/'));
    g_mkdir_with_parents(dir.c_str(), 0755);
    EXPECT_TRUE(g_file_set_contents(file.c_str(), text.c_str(), -1, nullptr));
    auto check = run_command({"desktop-file-validate", file});
    EXPECT_EQ(check.status, 0) << file << "\n" << check.out << check.err;
    EXPECT_EQ(check.out, "") << file;
    return file;
  }
  static std::string name_to_program(const std::string& name) {
    std::string out = "run-";
    for (char c : name) out += g_ascii_isalnum(c) ? char(g_ascii_tolower(c)) : '-';
    return out;
  }
  void update_caches() {
    for (const std::string& dir : {user_apps(), system_apps()}) {
      g_mkdir_with_parents(dir.c_str(), 0755);
      auto r = run_command({"update-desktop-database", dir});
      EXPECT_EQ(r.status, 0) << r.err;
    }
  }

  static Ref<DravikVfsMimeInfo> mime_info(const char* type) {
    auto database = adopt(dravik_vfs_mime_database_get_default());
    return adopt(dravik_vfs_mime_database_get_info(database.get(), type));
  }

  // The loaded model: "GROUP" for a group row (with "*" when semi-bold),
  // "  NAME [DESKTOP-ID]" for an application, "  (NAME)" for the italic
  // placeholder.
  std::vector<std::string> rows(DravikChooserModel* model) {
    std::vector<std::string> out;
    GtkTreeModel* tree = GTK_TREE_MODEL(model);
    GtkTreeIter group;
    for (gboolean g = gtk_tree_model_get_iter_first(tree, &group); g; g = gtk_tree_model_iter_next(tree, &group)) {
      gchar* name = nullptr;
      gint weight = 0;
      gboolean weight_set = FALSE;
      gtk_tree_model_get(tree, &group, DRAVIK_CHOOSER_MODEL_COLUMN_NAME, &name, DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT,
                         &weight, DRAVIK_CHOOSER_MODEL_COLUMN_WEIGHT_SET, &weight_set, -1);
      out.push_back(std::string(name) + (weight_set && weight == PANGO_WEIGHT_SEMIBOLD ? "*" : ""));
      g_free(name);
      GtkTreeIter row;
      for (gboolean r = gtk_tree_model_iter_children(tree, &row, &group); r;
           r = gtk_tree_model_iter_next(tree, &row)) {
        DravikVfsMimeApplication* application = nullptr;
        gint style = 0;
        gboolean style_set = FALSE;
        gtk_tree_model_get(tree, &row, DRAVIK_CHOOSER_MODEL_COLUMN_NAME, &name,
                           DRAVIK_CHOOSER_MODEL_COLUMN_APPLICATION, &application, DRAVIK_CHOOSER_MODEL_COLUMN_STYLE,
                           &style, DRAVIK_CHOOSER_MODEL_COLUMN_STYLE_SET, &style_set, -1);
        if (application != nullptr && ours_.count(dravik_vfs_mime_application_get_desktop_id(application)) == 0) {
          g_object_unref(application);
        } else if (application != nullptr) {
          out.push_back("  " + std::string(name) + " [" + dravik_vfs_mime_application_get_desktop_id(application) +
                        "]");
          g_object_unref(application);
        } else {
          out.push_back("  (" + std::string(name) + (style_set && style == PANGO_STYLE_ITALIC ? ")" : ") upright"));
        }
        g_free(name);
      }
    }
    return out;
  }

  static Ref<DravikChooserModel> loaded_model(const char* type) {
    auto model = adopt(dravik_chooser_model_new(mime_info(type).get()));
    EXPECT_TRUE(wait_until([&] { return !dravik_chooser_model_get_loading(model.get()); }));
    return model;
  }

  // The runs of the recorder so far: "PROGRAM ARG...", one per run.
  std::vector<std::string> opened() {
    std::vector<std::string> runs;
    gchar* contents = nullptr;
    if (!g_file_get_contents(log_.c_str(), &contents, nullptr, nullptr)) return runs;
    std::string run;
    gchar** lines = g_strsplit(contents, "\n", -1);
    g_free(contents);
    for (gchar** line = lines; *line != nullptr; ++line) {
      if (std::string(*line) == ".") {
        runs.push_back(run);
        run.clear();
      } else if (**line != '\0') {
        std::string word = *line;
        if (run.empty()) word = word.substr(word.rfind('/') + 1);
        run += (run.empty() ? "" : " ") + word;
      }
    }
    g_strfreev(lines);
    return runs;
  }

  // The desktop ids of the test's own applications.
  std::set<std::string> ours_;
  std::string log_;
  std::string recorder_;
  bool vfs_up_ = false;
};

}  // namespace kal::test
