// The window's status bar: one text at a time.
#include "app/window/dravik-statusbar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/support/kal-gui.h"

namespace {

std::string shown_text(GtkWidget* statusbar) {
  std::vector<std::string> texts = kal::test::label_texts(statusbar);
  return texts.size() == 1 ? texts[0] : "(" + std::to_string(texts.size()) + " labels)";
}

TEST(Statusbar, ShowsTheLastTextGiven) {
  if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  auto statusbar = kal::sink(dravik_statusbar_new());
  EXPECT_TRUE(gtk_statusbar_get_has_resize_grip(GTK_STATUSBAR(statusbar.get())));
  EXPECT_EQ(shown_text(statusbar.get()), "");

  // Each text replaces the one before; none is left behind to come back
  // when a later one goes. Texts are plain: names may look like markup.
  struct Step {
    const char* text;
    bool through_property;
    const char* shown;
  } steps[] = {
      {"12 items (4.0 KiB), Free space: 1.0 GiB", false, "12 items (4.0 KiB), Free space: 1.0 GiB"},
      {"\"<b>bold</b> & co.txt\" (10 bytes)", true, "\"<b>bold</b> & co.txt\" (10 bytes)"},
      {nullptr, false, ""},
      {"3 items selected", true, "3 items selected"},
      {nullptr, true, ""},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.text ? step.text : "(null)");
    if (step.through_property)
      g_object_set(statusbar.get(), "text", step.text, nullptr);
    else
      dravik_statusbar_set_text(DRAVIK_STATUSBAR(statusbar.get()), step.text);
    EXPECT_EQ(shown_text(statusbar.get()), step.shown);
  }
}

}  // namespace
