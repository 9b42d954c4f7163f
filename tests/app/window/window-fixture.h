// The fixture of window-part tests: a throw-away home with the file-system
// layer and GTK up, and a recording program that the home's applications
// run, so that tests see which files were opened with which application.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"

namespace kal::test {

class WindowPartTest : public FileTest {
 protected:
  void SetUp() override {
    // Two file types of the tests' own, "*.kdoc" and "*.kpic", that no
    // application of the machine claims; read when the layer comes up.
    HomeTest::SetUp();
    write_file("home/.local/share/mime/globs",
               "application/x-kaltest-doc:*.kdoc\napplication/x-kaltest-pic:*.kpic\n");
    dravik_vfs_init();
    if (!ensure_gtk()) GTEST_SKIP() << "no display";
    log_ = path("opened.log");
    // Each record goes to the log in one write: applications started
    // together must not interleave their lines.
    recorder_ = write_file("bin/record",
                           "#!/bin/sh\nrecord=$(printf '%s\\n' \"$0\" \"$@\" .)\nprintf '%s\\n' \"$record\" >> '" + log_ +
                               "'\n",
                           0755);
  }

  // An application in the user's data folder that records what it opens,
  // with its name as the first line of each record; default for the types.
  void add_application(const std::string& id, const std::string& name, const std::string& mime_types,
                       const std::string& field = "%F", bool make_default = true) {
    std::string link = path("bin/" + name);
    symlink(recorder_.c_str(), link.c_str());
    write_file("home/.local/share/applications/" + id,
               "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + link + " " + field +
                   "\nMimeType=" + mime_types + "\n");
    // The cache of which applications open which types, as the update
    // tool writes it.
    for (const auto& type : split(mime_types)) cache_[type] += id + ";";
    std::string cache = "[MIME Cache]\n";
    for (const auto& [type, ids] : cache_) cache += type + "=" + ids + "\n";
    write_file("home/.local/share/applications/mimeinfo.cache", cache);
    if (make_default) {
      defaults_ += mime_types.substr(0, mime_types.find(';')) + "=" + id + "\n";
      write_file("home/.local/share/applications/defaults.list", "[Default Applications]\n" + defaults_);
    }
  }

  // The records so far: "name arg arg ...", one per run, in no fixed order.
  std::vector<std::string> opened() {
    std::vector<std::string> runs;
    gchar* contents = nullptr;
    if (!g_file_get_contents(log_.c_str(), &contents, nullptr, nullptr)) return runs;
    std::string run;
    GStrv lines(g_strsplit(contents, "\n", -1));
    g_free(contents);
    for (gchar** line = lines.get(); *line != nullptr; ++line) {
      std::string text = *line;
      if (text == ".") {
        runs.push_back(run);
        run.clear();
      } else if (!text.empty()) {
        if (run.empty()) text = text.substr(text.rfind('/') + 1);
        run += run.empty() ? text : " " + text.substr(text.rfind('/') + 1);
      }
    }
    return runs;
  }
  // Waits until COUNT runs were recorded.
  bool wait_opened(size_t count) {
    return wait_for([&] { return opened().size() >= count; });
  }

  static std::vector<std::string> split(const std::string& list) {
    std::vector<std::string> out;
    GStrv parts(g_strsplit(list.c_str(), ";", -1));
    for (gchar** part = parts.get(); *part != nullptr; ++part)
      if (**part != '\0') out.push_back(*part);
    return out;
  }

  std::map<std::string, std::string> cache_;
  std::string log_;
  std::string recorder_;
  std::string defaults_;
};

}  // namespace kal::test
