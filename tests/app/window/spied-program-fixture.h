// The real kalmora program under the test X server with the window spy
// loaded (tests/spy): the texts, entries and buttons of every window it
// maps, and of all its windows on demand, so that a test that drives it
// with xdotool can read its dialogs.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "tests/app/window/program-fixture.h"
#include "tests/support/kal-test-env.h"

namespace kal::test {

// One window as the spy wrote it: "map" or "dump", its title, its type
// and its records (the fields of each line after the first).
struct SpiedWindow {
  std::string kind;
  std::string title;
  std::string type;
  std::string xid;
  std::vector<std::vector<std::string>> records;

  bool has(const std::vector<std::string>& record) const {
    for (const auto& r : records)
      if (r == record) return true;
    return false;
  }
  // The first record of that kind whose second field contains TEXT.
  const std::vector<std::string>* find(const std::string& kind, const std::string& text) const {
    for (const auto& r : records)
      if (r.size() > 1 && r[0] == kind && r[1].find(text) != std::string::npos) return &r;
    return nullptr;
  }
  std::vector<std::string> labels() const {
    std::vector<std::string> out;
    for (const auto& r : records)
      if (r.size() > 1 && r[0] == "label") out.push_back(r[1]);
    return out;
  }
  // The buttons as LABEL or LABEL* for the default one, sorted: a
  // button box holds them in the order of its packing, not on screen.
  std::vector<std::string> buttons() const {
    std::vector<std::string> out;
    for (const auto& r : records)
      if (r.size() > 2 && r[0] == "button") out.push_back(r[1] + (r[2] == "default" ? "*" : ""));
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string text() const {
    std::string out = kind + " \"" + title + "\" " + type + "\n";
    for (const auto& r : records) {
      for (const auto& f : r) out += f + " | ";
      out += "\n";
    }
    return out;
  }
};

class SpiedProgramTest : public ProgramWindowTest {
 protected:
  void SetUp() override {
    ProgramWindowTest::SetUp();
    if (IsSkipped()) return;
    spy_log_ = path("spy.log");
  }

  // Starts the program with ARGS and the spy, and waits for its main
  // window titled TITLE (" - File Manager" follows).
  void start(const std::vector<std::string>& args, const std::string& title,
             const std::vector<std::string>& env = {}) {
    std::vector<std::string> all = {"GTK_MODULES=" + build_dir() + "/libkal-window-spy.so", "KAL_SPY_LOG=" + spy_log_};
    all.insert(all.end(), env.begin(), env.end());
    ProgramWindowTest::start(args, title, all);
  }

  // Every window the spy wrote so far, in order.
  std::vector<SpiedWindow> spied() {
    std::vector<SpiedWindow> windows;
    gchar* contents = nullptr;
    if (!g_file_get_contents(spy_log_.c_str(), &contents, nullptr, nullptr)) return windows;
    GStrv lines(g_strsplit(contents, "\n", -1));
    g_free(contents);
    bool open = false;
    for (gchar** line = lines.get(); *line != nullptr; ++line) {
      std::vector<std::string> fields;
      GStrv parts(g_strsplit(*line, "\t", -1));
      for (gchar** p = parts.get(); *p != nullptr; ++p) fields.push_back(unescape(*p));
      if (fields.empty() || fields[0].empty()) continue;
      if ((fields[0] == "map" || fields[0] == "dump") && fields.size() == 4) {
        windows.push_back({fields[0], fields[1], fields[2], fields[3], {}});
        open = true;
      } else if (fields[0] == "end") {
        open = false;
      } else if (open) {
        windows.back().records.push_back(fields);
      }
    }
    return windows;
  }
  // Waits for a window mapped after the first SKIP ones that satisfies
  // MATCH and returns it (an empty one after the wait).
  SpiedWindow wait_mapped(const std::function<bool(const SpiedWindow&)>& match, size_t skip = 0, int seconds = 15) {
    SpiedWindow found;
    wait_until_true(
        [&] {
      std::vector<SpiedWindow> windows = spied();
      for (size_t i = skip; i < windows.size(); ++i)
        if (windows[i].kind == "map" && match(windows[i])) {
          found = windows[i];
          return true;
        }
      return false;
        },
        seconds);
    return found;
  }
  // Waits for a message dialog one of whose labels contains TEXT.
  SpiedWindow wait_message(const std::string& text, size_t skip = 0) {
    return wait_mapped(
        [&](const SpiedWindow& w) { return w.type == "GtkMessageDialog" && w.find("label", text) != nullptr; }, skip);
  }
  // Whether a message dialog with a label containing TEXT mapped after the
  // first SKIP windows (no wait).
  bool message_since(size_t skip, const std::string& text) {
    std::vector<SpiedWindow> windows = spied();
    for (size_t i = skip; i < windows.size(); ++i)
      if (windows[i].kind == "map" && windows[i].type == "GtkMessageDialog" && windows[i].find("label", text) != nullptr)
        return true;
    return false;
  }
  // The windows the program shows now.
  std::vector<SpiedWindow> dump() {
    auto dumps = [&] {
      size_t n = 0;
      gchar* contents = nullptr;
      if (g_file_get_contents(spy_log_.c_str(), &contents, nullptr, nullptr)) {
        for (const gchar* p = contents; (p = std::strstr(p, "dumped\n")) != nullptr; p += 7) ++n;
        g_free(contents);
      }
      return n;
    };
    size_t before = dumps();
    kill(pid_, SIGUSR1);
    std::vector<SpiedWindow> shown;
    if (!wait_until_true([&] { return dumps() > before; })) return shown;
    // The last dump is the tail of the log, after the last map records.
    std::vector<SpiedWindow> windows = spied();
    for (auto it = windows.rbegin(); it != windows.rend() && it->kind == "dump"; ++it) shown.insert(shown.begin(), *it);
    return shown;
  }
  size_t spied_count() { return spied().size(); }

  // Presses KEYS in whatever window has the keyboard focus (an open menu).
  static void keys_to_focus(const std::string& keys) {
    g_usleep(300000);
    run_command({"xdotool", "key", "--clearmodifiers", keys});
  }
  // Gives WINDOW the keyboard focus, as a window manager would a new
  // dialog, and presses KEYS there.
  static void keys_in(const SpiedWindow& window, const std::string& keys) {
    run_command({"xdotool", "windowfocus", "--sync", window.xid});
    g_usleep(200000);
    run_command({"xdotool", "key", "--clearmodifiers", keys});
  }
  static void type_in(const SpiedWindow& window, const std::string& text) {
    run_command({"xdotool", "windowfocus", "--sync", window.xid});
    g_usleep(200000);
    run_command({"xdotool", "type", "--delay", "20", text});
  }

  static std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\' && i + 1 < text.size()) {
        char c = text[++i];
        out += c == 't' ? '\t' : c == 'n' ? '\n' : c;
      } else {
        out += text[i];
      }
    }
    return out;
  }

  std::string spy_log_;
};

}  // namespace kal::test
