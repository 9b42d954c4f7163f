// widget-demo: one page per widget of the widget library.
//
// Each page lives in a file of its own (tools/widget-demo/demo-<page>.cc)
// and registers itself with KAL_DEMO_PAGE, so pages never edit each other's
// files:
//
//   GtkWidget* build(const kal::demo::Options& options) { ... }
//   KAL_DEMO_PAGE("wrap-table", "[--children=N] [--homogeneous]", build);
//
// Pages report what happens (activations, selection changes, ...) on
// standard output, one line per event, so scripts driving the demo with
// xdotool can check it.
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <string>

namespace kal::demo {

// The --name=value options of the command line (a bare --name has the
// value "1").
class Options {
 public:
  explicit Options(std::map<std::string, std::string> values) : values_(std::move(values)) {}
  bool has(const std::string& name) const { return values_.count(name) != 0; }
  std::string get(const std::string& name, const std::string& fallback = "") const;
  int get_int(const std::string& name, int fallback) const;
  // "0", "no", "false" and "off" are false; any other given value true.
  bool get_bool(const std::string& name, bool fallback = false) const;

 private:
  std::map<std::string, std::string> values_;
};

// Builds the page's content; the main program puts it into the window.
using Builder = GtkWidget* (*)(const Options& options);

struct Page {
  const char* name;
  const char* usage;  // the page's options, shown by "widget-demo --help"
  Builder build;
};

bool register_page(const Page& page);

// Prints one event line on standard output and flushes it.
void report(const char* format, ...) G_GNUC_PRINTF(1, 2);

}  // namespace kal::demo

#define KAL_DEMO_CONCAT2(a, b) a##b
#define KAL_DEMO_CONCAT(a, b) KAL_DEMO_CONCAT2(a, b)
#define KAL_DEMO_PAGE(name, usage, builder) \
  static const bool KAL_DEMO_CONCAT(kal_demo_registered_, __LINE__) = ::kal::demo::register_page({name, usage, builder})
