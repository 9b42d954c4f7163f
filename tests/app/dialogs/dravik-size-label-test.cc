// The size label: the byte text over sizes, groupings and separators (and
// the real locales' conventions), a folder's count against find, the
// throbber of a long count and the click that stops it, a change of file
// or the end of the label in the middle of a count.
#include "app/dialogs/dravik-size-label.h"

#include <gtest/gtest.h>
#include <locale.h>

#include <string>

#include "app/dialogs/dravik-size-label-private.h"
#include "config/kal-holders.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"
#include "vfs/jobs/dravik-vfs-job.h"

namespace {

std::string format(guint64 size, const char* grouping, const char* separator) {
  kal::GChars text(dravik_size_label_format_size(size, grouping, separator));
  return text.get();
}

TEST(SizeLabelText, GroupsDigitsAsTheGroupingSays) {
  setlocale(LC_ALL, "C");
  struct Case {
    guint64 size;
    const char* grouping;
    const char* separator;
    const char* expected;
  } cases[] = {
      // 1024 itself stays a plain byte count; above it the short form leads.
      {1024, "\3\3", ",", "1,024 Bytes"},
      {1024, "", ",", "1024 Bytes"},
      {1025, "\3\3", ",", "1.0 kB (1,025 Bytes)"},
      {1025, "", "", "1.0 kB (1025 Bytes)"},
      {1200000, "\3\3", ",", "1.1 MB (1,200,000 Bytes)"},
      {1200000, "\3", ".", "1.1 MB (1.200.000 Bytes)"},  // the last size repeats
      {1200000, "\3\2", ",", "1.1 MB (12,00,000 Bytes)"},
      {1200000, "", ",", "1.1 MB (1200000 Bytes)"},
      {1200000, "\3\177", ",", "1.1 MB (1200,000 Bytes)"},  // 127: no grouping further on
      {1200000, "\177", ",", "1.1 MB (1200000 Bytes)"},
      {1200000, "\3\3", "\xe2\x80\xaf", "1.1 MB (1\xe2\x80\xaf" "200\xe2\x80\xaf" "000 Bytes)"},
      {0, "\3\3", ",", "0 Bytes"},
      {999, "\3\3", ",", "999 Bytes"},
      {100000, "\3\3", ",", "97.7 kB (100,000 Bytes)"},  // no separator before the first digit
      {G_MAXUINT64, "\3\3", ",", "17179869184.0 GB (18,446,744,073,709,551,615 Bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " with " + std::to_string(strlen(c.grouping)) + " group sizes");
    EXPECT_EQ(format(c.size, c.grouping, c.separator), c.expected);
  }
}

class SizeLabelTest : public kal::test::FileTest {
 protected:
  void SetUp() override {
    FileTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    label_ = DRAVIK_SIZE_LABEL(dravik_size_label_new());
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(label_));
    gtk_widget_show_all(window_);
  }
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
    // A job left running would outlive the layer.
    kal::test::wait_until([] { return !gtk_events_pending(); });
    FileTest::TearDown();
  }


 public:
  std::string text() const { return gtk_label_get_text(_dravik_size_label_get_label(label_)); }
  bool throbber_shown() const { return gtk_widget_get_visible(_dravik_size_label_get_throbber_box(label_)); }

  // A folder of N empty files and one of SIZE bytes.
  std::string make_tree(const std::string& name, int n, int size) {
    std::string dir = make_dir(name);
    for (int i = 0; i < n; ++i) write_file("home/" + name + "/f" + std::to_string(i), "");
    write_file("home/" + name + "/big", std::string(size, 'x'));
    return dir;
  }

  // The count and the apparent size of everything below DIR (the folder
  // itself not included), by find.
  static std::string find_total(const std::string& dir) {
    auto r = kal::test::run_command(
        {"sh", "-c",
         "find \"$1\" -mindepth 1 | wc -l; find \"$1\" -mindepth 1 -printf '%s\\n' | awk '{s+=$1} END {print s}'",
         "sh", dir});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out;
  }

  GtkWidget* window_ = nullptr;
  DravikSizeLabel* label_ = nullptr;
};

TEST_F(SizeLabelTest, FileShowsItsBytesInTheLocaleGrouping) {
  auto small = file_for(make_file("small", std::string(1024, 'x')));
  auto medium = file_for(make_file("medium", std::string(1025, 'x')));
  auto large = file_for(make_file("large", std::string(1200000, 'x')));
  struct Case {
    const char* locale;
    const char* small;
    const char* medium;
    const char* large;
  } cases[] = {
      {"C", "1024 Bytes", "1.0 kB (1025 Bytes)", "1.1 MB (1200000 Bytes)"},
      {"en_US.UTF-8", "1,024 Bytes", "1.0 kB (1,025 Bytes)", "1.1 MB (1,200,000 Bytes)"},
      {"de_DE.UTF-8", "1.024 Bytes", "1,0 kB (1.025 Bytes)", "1,1 MB (1.200.000 Bytes)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    if (setlocale(LC_NUMERIC, c.locale) == nullptr) {
      ADD_FAILURE() << "locale " << c.locale << " is not installed";
      continue;
    }
    for (auto [file, expected] : {std::pair{small.get(), c.small}, {medium.get(), c.medium}, {large.get(), c.large}}) {
      dravik_size_label_set_file(label_, file);
      EXPECT_EQ(text(), expected);
      EXPECT_FALSE(_dravik_size_label_is_counting(label_));
      EXPECT_FALSE(throbber_shown());
    }
    dravik_size_label_set_file(label_, nullptr);
  }
  setlocale(LC_NUMERIC, "C");
}

TEST_F(SizeLabelTest, FolderTotalAgreesWithFind) {
  struct Case {
    const char* name;
    int files;
    const char* expected;
  } cases[] = {
      {"empty", -1, "0 items, totalling 0 B"},
      {"many", 10000, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir = c.files < 0 ? make_dir(c.name) : make_tree(c.name, c.files, 3000);
    auto folder = file_for(dir);
    dravik_size_label_set_file(label_, folder.get());
    EXPECT_EQ(text(), "Calculating...");
    ASSERT_TRUE(kal::test::wait_until([&] { return !_dravik_size_label_is_counting(label_); }));
    if (c.expected != nullptr) {
      EXPECT_EQ(text(), c.expected);
    } else {
      std::string total = find_total(dir);
      guint items = 0;
      guint64 bytes = 0;
      ASSERT_EQ(sscanf(total.c_str(), "%u %" G_GUINT64_FORMAT, &items, &bytes), 2) << total;
      EXPECT_EQ(items, 10001u);
      kal::GChars human(dravik_vfs_humanize_size(bytes, nullptr, 0));
      EXPECT_EQ(text(), std::to_string(items) + " items, totalling " + human.get());
    }
    EXPECT_FALSE(throbber_shown());
    // The finished count stays; nothing counts again by itself.
    kal::test::run_until_idle(600);
    EXPECT_FALSE(_dravik_size_label_is_counting(label_));
  }
}

// A count held up past a second shows the throbber; a click on it stops the
// count for good, and what the job still delivers changes nothing.
TEST_F(SizeLabelTest, ThrobberOfALongCountStopsItWhenClicked) {
  if (!kal::test::have_xtest()) GTEST_SKIP() << "no XTest";
  auto folder = file_for(make_tree("many", 10000, 10));
  kal::test::show_and_focus(window_);
  dravik_size_label_set_file(label_, folder.get());
  auto job = kal::ref(_dravik_size_label_get_job(label_));
  ASSERT_TRUE(job);

  // The worker waits while its report is being delivered: the first one
  // holds the count here, with the main loop running, for as long as the
  // throbber takes to show and the click to land.
  struct Hold {
    SizeLabelTest* test = nullptr;
    bool done = false;
    bool shown = false;
    bool clicked = false;
    std::string before;
  } hold;
  hold.test = this;
  kal::Connection held(job.get(), g_signal_connect_after(
      job.get(), "status-ready",
      G_CALLBACK(+[](DravikVfsJob*, guint64, guint, guint, guint, Hold* h) {
        if (h->done) return;
        h->done = true;
        h->shown = kal::test::wait_until([h] { return h->test->throbber_shown(); });
        if (!h->shown) return;
        h->before = h->test->text();
        GtkWidget* box = _dravik_size_label_get_throbber_box(h->test->label_);
        h->clicked = kal::test::click(box, 4, 4) &&
                     kal::test::wait_until([h] { return h->test->text() == "Calculation aborted"; });
      }),
      &hold));
  ASSERT_TRUE(kal::test::wait_until([&] { return hold.done; }));
  EXPECT_TRUE(hold.shown);
  EXPECT_TRUE(hold.clicked);
  EXPECT_NE(hold.before.find(" items, totalling "), std::string::npos) << hold.before;
  EXPECT_TRUE(dravik_vfs_job_cancelled(job.get()));
  EXPECT_FALSE(_dravik_size_label_is_counting(label_));
  EXPECT_FALSE(throbber_shown());
  kal::test::run_until_idle(600);
  EXPECT_EQ(text(), "Calculation aborted");
}

TEST_F(SizeLabelTest, ChangingTheFileOrClosingCancelsTheCount) {
  auto many = file_for(make_tree("many", 10000, 10));
  auto small = file_for(make_file("small", "12345"));
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "closed" : "another file");
    dravik_size_label_set_file(label_, many.get());
    ASSERT_TRUE(kal::test::wait_until([&] { return text() != "Calculating..."; }));
    ASSERT_TRUE(_dravik_size_label_is_counting(label_));
    if (close) {
      gtk_widget_destroy(window_);
      window_ = nullptr;
      label_ = nullptr;
      // The job's last signals come after the label is gone.
      kal::test::run_until_idle(800);
    } else {
      dravik_size_label_set_file(label_, small.get());
      EXPECT_EQ(text(), "5 Bytes");
      EXPECT_FALSE(_dravik_size_label_is_counting(label_));
      kal::test::run_until_idle(800);
      EXPECT_EQ(text(), "5 Bytes");
    }
  }
}

}  // namespace

namespace {

// The probe shows each text of a real label, up to the end of the count.
TEST_F(SizeLabelTest, ProbePrintsEachText) {
  make_file("five", "12345");
  make_dir("empty");
  struct Case {
    const char* name;
    const char* out;
  } cases[] = {
      {"five", "throbber\thidden\ntext\t5 Bytes\nend\n"},
      {"empty", "throbber\thidden\ntext\tCalculating...\ntext\t0 items, totalling 0 B\nend\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = kal::test::run_command({kal::test::probe_program(), "size-label", home() + "/" + c.name});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
}

}  // namespace
