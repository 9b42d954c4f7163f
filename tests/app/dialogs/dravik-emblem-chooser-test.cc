// The emblem chooser: one button per loadable emblem of the theme, in name
// order, the automatic ones never offered; checks that follow the file;
// toggles stored in the metadata store (and seen by tdbdump); a theme
// switch; no file, no storing.
#include "app/dialogs/dravik-emblem-chooser.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/core/dravik-metafile.h"
#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/core/file-fixture.h"
#include "tests/app/dialogs/emblem-theme-fixture.h"
#include "tests/support/kal-gui.h"
#include "tests/support/kal-test-env.h"
#include "widgets/ruk-icon-names.h"

namespace kal::test {
namespace {

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  for (std::string part; std::getline(stream, part, separator);) parts.push_back(part);
  return parts;
}
std::vector<std::string> split_lines(const std::string& text) { return split(text, '\n'); }
std::vector<std::string> split_fields(const std::string& line) { return split(line, '\t'); }

}  // namespace
}  // namespace kal::test

namespace {

using kal::test::find_widgets;

const std::vector<std::string> kEmblems = {
    "emblem-kal-urgent",   "emblem-Kal-favorite", "emblem-kal-important", "emblem-symbolic-link", "emblem-noread",
    "emblem-nowrite",  "emblem-desktop",  "emblem-kal-broken!",   "starred",
};

class EmblemChooserTest : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    kal::test::write_emblem_theme(home(), "kalemblems", kEmblems);
    kal::test::write_emblem_theme(home(), "kalemblems2", {"emblem-kal-important", "emblem-kal-new"});
    kal::test::use_icon_theme(home(), "kalemblems");
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 300);
    chooser_ = DRAVIK_EMBLEM_CHOOSER(dravik_emblem_chooser_new());
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(chooser_));
    gtk_widget_show_all(window_);
    kal::test::run_until_idle();
  }
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    FileTest::TearDown();
  }

  static const char* name_of(GtkWidget* button) {
    return static_cast<const char*>(g_object_get_data(G_OBJECT(button), "dravik-emblem"));
  }
  // The buttons of the test's own emblems: the machine's hicolor theme,
  // which every theme falls back to, may bring emblems of its own.
  static bool ours(const char* name) {
    static const std::set<std::string> names = {"emblem-kal-urgent",   "emblem-Kal-favorite",  "emblem-kal-important",
                                                "emblem-kal-broken",   "emblem-kal-new",       "emblem-symbolic-link",
                                                "emblem-noread",   "emblem-nowrite",   "emblem-desktop"};
    return names.count(name) != 0;
  }
  std::vector<GtkWidget*> buttons() const {
    std::vector<GtkWidget*> found;
    for (GtkWidget* b : find_widgets(GTK_WIDGET(chooser_), GTK_TYPE_CHECK_BUTTON))
      if (ours(name_of(b))) found.push_back(b);
    return found;
  }
  // "name=label" of every button, "+" before the checked ones.
  std::vector<std::string> shown() const {
    std::vector<std::string> result;
    for (GtkWidget* button : buttons()) {
      std::string label = kal::test::label_texts(button).at(0);
      bool on = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button));
      result.push_back(std::string(on ? "+" : "") + name_of(button) + "=" + label);
    }
    return result;
  }
  GtkWidget* button(const std::string& name) const {
    for (GtkWidget* b : buttons())
      if (name == name_of(b)) return b;
    ADD_FAILURE() << "no button " << name;
    return nullptr;
  }
  static std::string stored(DravikFile* file) {
    return dravik_file_get_metafile_value(file, DRAVIK_METAFILE_KEY_EMBLEMS, "");
  }
  static void set_emblems(DravikFile* file, std::vector<const char*> names) {
    GList* list = nullptr;
    for (const char* n : names) list = g_list_append(list, const_cast<char*>(n));
    dravik_file_set_emblem_names(file, list);
    g_list_free(list);
  }

  GtkWidget* window_ = nullptr;
  DravikEmblemChooser* chooser_ = nullptr;
};

TEST_F(EmblemChooserTest, ButtonsFollowTheFileAndStoreWhatIsChecked) {
  auto file = file_for(make_file("doc.txt", "x"));
  set_emblems(file.get(), {"emblem-kal-important", "emblem-kal-urgent", "emblem-kal-gone"});
  dravik_emblem_chooser_set_file(chooser_, file.get());
  // Sorted without regard to case; the automatic emblems, the picture that
  // does not load and names outside the Emblems context have no button.
  EXPECT_EQ(shown(), (std::vector<std::string>{"emblem-Kal-favorite=Kal favorite",
                                               "+emblem-kal-important=Kal important",
                                               "+emblem-kal-urgent=Kal urgent"}));
  for (GtkWidget* b : buttons()) EXPECT_FALSE(gtk_widget_get_can_focus(b)) << name_of(b);

  struct Step {
    const char* toggle;
    const char* stored;
  } steps[] = {
      // Names the theme does not offer drop out at the first toggle.
      {"emblem-kal-urgent", "emblem-kal-important"},
      {"emblem-Kal-favorite", "emblem-Kal-favorite;emblem-kal-important"},
      {"emblem-kal-important", "emblem-Kal-favorite"},
      {"emblem-Kal-favorite", ""},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.toggle);
    gtk_button_clicked(GTK_BUTTON(button(s.toggle)));
    EXPECT_EQ(stored(file.get()), s.stored);
  }

  // A change from elsewhere shows at once.
  set_emblems(file.get(), {"emblem-kal-urgent"});
  EXPECT_EQ(shown(), (std::vector<std::string>{"emblem-Kal-favorite=Kal favorite", "emblem-kal-important=Kal important",
                                               "+emblem-kal-urgent=Kal urgent"}));
}

TEST_F(EmblemChooserTest, LinkEmblemIsNeverStored) {
  make_file("target", "x");
  auto link = file_for(make_link("target", "link"));
  dravik_file_refresh_if_stale(link.get());  // as the dialog's other pages do
  GList* automatic = dravik_file_get_emblem_names(link.get());
  ASSERT_NE(g_list_find_custom(automatic, "emblem-symbolic-link", GCompareFunc(strcmp)), nullptr);
  g_list_free(automatic);
  dravik_emblem_chooser_set_file(chooser_, link.get());
  gtk_button_clicked(GTK_BUTTON(button("emblem-kal-important")));
  EXPECT_EQ(stored(link.get()), "emblem-kal-important");
  for (GtkWidget* b : find_widgets(GTK_WIDGET(chooser_), GTK_TYPE_CHECK_BUTTON))
    EXPECT_STRNE(name_of(b), "emblem-symbolic-link");
}

TEST_F(EmblemChooserTest, ThemeSwitchRebuildsAndKeepsTheChecks) {
  auto file = file_for(make_file("doc.txt", "x"));
  set_emblems(file.get(), {"emblem-kal-important"});
  dravik_emblem_chooser_set_file(chooser_, file.get());
  kal::test::use_icon_theme(home(), "kalemblems2");
  kal::test::run_until_idle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"+emblem-kal-important=Kal important", "emblem-kal-new=Kal new"}));
  EXPECT_EQ(stored(file.get()), "emblem-kal-important");
}

// A current theme lists an emblem again as its symbolic variants, some only
// so: each emblem gets one button under the name a file stores, with a
// label a user reads, several to a row.
TEST_F(EmblemChooserTest, SymbolicVariantsMakeOneButtonEach) {
  kal::test::write_emblem_theme(home(), "kalcurrent",
                                {"emblem-kal-star", "emblem-kal-star-symbolic", "emblem-kal-star-symbolic.symbolic",
                                 "emblem-kal-glyph-symbolic", "emblem-kal-glyph-symbolic.symbolic",
                                 "emblem-kal_mail_sent", "emblem-broken-link", "emblem-readonly-symbolic"});
  kal::test::use_icon_theme(home(), "kalcurrent");
  kal::test::run_until_idle();
  struct Case {
    const char* name;
    const char* label;
  } cases[] = {
      {"emblem-kal-glyph", "Kal glyph"},
      {"emblem-kal-star", "Kal star"},
      {"emblem-kal_mail_sent", "Kal mail sent"},
      {"emblem-readonly", "Readonly"},
  };
  std::vector<std::string> seen;
  std::vector<GtkWidget*> ours;
  for (GtkWidget* b : find_widgets(GTK_WIDGET(chooser_), GTK_TYPE_CHECK_BUTTON)) {
    const std::string name = name_of(b);
    if (name.find("kal") == std::string::npos && name.find("readonly") == std::string::npos &&
        name.find("broken") == std::string::npos)
      continue;
    seen.push_back(name + "=" + kal::test::label_texts(b).at(0));
    ours.push_back(b);
  }
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.push_back(std::string(c.name) + "=" + c.label);
  // The automatic broken-link emblem is not offered either.
  EXPECT_EQ(seen, expected);

  // The buttons share rows in a 400 pixel wide window.
  ASSERT_EQ(ours.size(), 4u);
  GtkAllocation first, second;
  gtk_widget_get_allocation(ours[0], &first);
  gtk_widget_get_allocation(ours[1], &second);
  EXPECT_EQ(first.y, second.y);
  EXPECT_GT(second.x, first.x);

  // The stored name draws on the file's icon (its symbolic variant here).
  auto file = file_for(make_file("doc.txt", "x"));
  dravik_emblem_chooser_set_file(chooser_, file.get());
  gtk_button_clicked(GTK_BUTTON(ours[0]));
  EXPECT_EQ(stored(file.get()), "emblem-kal-glyph");
  EXPECT_STREQ(ruk_icon_names_resolve(gtk_icon_theme_get_default(), "emblem-kal-glyph"), "emblem-kal-glyph-symbolic");
}

TEST_F(EmblemChooserTest, WithoutAFileNothingIsStored) {
  auto file = file_for(make_file("doc.txt", "x"));
  set_emblems(file.get(), {"emblem-kal-urgent"});
  dravik_emblem_chooser_set_file(chooser_, file.get());
  kal::test::SignalCount changes(file.get(), "changed");
  dravik_emblem_chooser_set_file(chooser_, file.get());  // the same file: nothing happens
  EXPECT_EQ(changes.count, 0);
  dravik_emblem_chooser_set_file(chooser_, nullptr);
  EXPECT_EQ(dravik_emblem_chooser_get_file(chooser_), nullptr);
  EXPECT_EQ(shown()[2], "+emblem-kal-urgent=Kal urgent");  // the checks stay
  gtk_button_clicked(GTK_BUTTON(button("emblem-kal-important")));
  EXPECT_EQ(stored(file.get()), "emblem-kal-urgent");
  EXPECT_EQ(changes.count, 0);
}

// The probe's toggles reach the metadata store file, as tdbdump shows it;
// the link emblem is neither offered nor written.
TEST_F(EmblemChooserTest, ProbeTogglesAreInTheStoreFile) {
  KAL_REQUIRE_PROGRAM("tdbdump");
  make_file("target", "x");
  std::string link = make_link("target", "link");
  std::string rc = kal::test::write_theme_gtkrc(path("emblems-gtkrc"), "kalemblems");
  auto r = kal::test::run_command({kal::test::probe_program(), "emblems", "--toggle=emblem-kal-urgent",
                                   "--toggle=emblem-kal-important", link},
                                  {"GTK2_RC_FILES=" + rc});
  ASSERT_EQ(r.status, 0) << r.err;
  std::string ours;
  for (const std::string& line : kal::test::split_lines(r.out)) {
    std::vector<std::string> fields = kal::test::split_fields(line);
    if (fields.size() > 1 && (fields[0] != "emblem" || EmblemChooserTest::ours(fields[1].c_str())))
      ours += line + "\n";
  }
  EXPECT_EQ(ours,
            "emblem\temblem-Kal-favorite\tKal favorite\toff\n"
            "emblem\temblem-kal-important\tKal important\toff\n"
            "emblem\temblem-kal-urgent\tKal urgent\toff\n"
            "toggled\temblem-kal-urgent\ton\n"
            "toggled\temblem-kal-important\ton\n"
            "emblems\temblem-symbolic-link;emblem-kal-important;emblem-kal-urgent\n");
  auto dump = kal::test::run_command({"tdbdump", home() + "/.cache/Dravik/metafile.tdb"});
  ASSERT_EQ(dump.status, 0) << dump.err;
  EXPECT_NE(dump.out.find("emblem-kal-important;emblem-kal-urgent"), std::string::npos) << dump.out;
  EXPECT_EQ(dump.out.find("emblem-symbolic-link"), std::string::npos) << dump.out;
}

}  // namespace
