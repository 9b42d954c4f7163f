// The shared dialogs, driven under the test X server: what each shows,
// which buttons it offers in which order, and what each answer returns.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "app/core/dravik-dialogs.h"
#include "app/core/dravik-preferences.h"
#include "config/kal-holders.h"
#include "config/reloc.h"
#include "tests/app/app-gui-util.h"
#include "tests/app/core/dialog-fixture.h"
#include "tests/app/core/file-fixture.h"
#include "tests/support/kal-gui.h"

namespace {

using kal::test::ButtonSeen;
using kal::test::DialogAnswerer;
using kal::test::DialogInspector;

// Puts up each dialog from the test body while a hook inside it looks and answers. A
// DialogInspector or DialogAnswerer has to exist before the call, since most of the calls block
// until the dialog is answered; the hook copies titles, texts and buttons into locals, and the
// test compares those once the call has returned. The fixtures for replacing, renaming and help
// build on this one and add their files, settings or a prompt runner. The tests of the text
// splitters and of the help page lookup call their functions directly and open no dialog.
class Dialogs : public kal::test::FileTest {
 protected:
  // GTEST_SKIP returns from this function alone, so a derived SetUp that goes on after calling it
  // must ask IsSkipped() first.
  void SetUp() override {
    FileTest::SetUp();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
  // Pending main loop work, such as the end of a destroyed window, is run off before the base
  // fixture takes down what it set up.
  void TearDown() override {
    kal::test::run_until_idle();
    FileTest::TearDown();
  }

  // The caller owns the error and frees it after the dialog call, which leaves it alone. The
  // message is taken literally, so a percent sign in it is no format.
  static GError* file_error(const char* message) {
    return g_error_new_literal(G_FILE_ERROR, G_FILE_ERROR_FAILED, message);
  }
};

// The stop is added without looking at what is there: "Done." comes out as "Done..", and an error
// text gets the same treatment. Without an error the secondary text is empty, not a lone stop.
TEST_F(Dialogs, ErrorMessageEndsBothTextsWithAStop) {
  struct Case {
    const char* name;
    const char* primary_in;
    const char* error_message;  // nullptr: no error
    const char* primary;
    const char* secondary;
  } cases[] = {
      {"plain", "Failed to open \"a\"", "No such file", "Failed to open \"a\".", "No such file."},
      {"stops already there", "Done.", "Gone.", "Done..", "Gone.."},
      {"without error", "Something failed", nullptr, "Something failed.", ""},
      // Names are plain text: markup characters show as they are.
      {"markup in names", "Failed to open \"<b>&amp;\"", "<i>x</i>", "Failed to open \"<b>&amp;\".", "<i>x</i>."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
    // Starts as true so that the check for false below also fails when the inspector never ran.
    bool markup = true;
    std::vector<ButtonSeen> buttons;
    DialogInspector inspector([&](GtkDialog* dialog) {
      gboolean use_markup = TRUE;
      g_object_get(dialog, "use-markup", &use_markup, nullptr);
      markup = use_markup;
      buttons = kal::test::dialog_buttons(dialog);
      GtkMessageType type;
      g_object_get(dialog, "message-type", &type, nullptr);
      EXPECT_EQ(type, GTK_MESSAGE_ERROR);
      EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
    });
    GError* error = c.error_message ? file_error(c.error_message) : nullptr;
    // The primary text is a printf format with arguments, so variable text goes in through "%s".
    dravik_dialogs_show_error(nullptr, error, "%s", c.primary_in);
    if (error) g_error_free(error);
    // An assertion rather than an expectation: the lines below index the first dialog seen.
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, c.primary);
    EXPECT_EQ(answerer.seen()[0].secondary_text, c.secondary);
    EXPECT_FALSE(markup);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].label, GTK_STOCK_CLOSE);
  }
}

// The call is given a button, not the window, so the dialog has to find the toplevel around the
// widget it gets. The window is never shown by the test itself; that it is visible afterwards is
// the work of the call.
TEST_F(Dialogs, ErrorMessageSitsOnTopOfItsParentWindow) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWidget* button = gtk_button_new_with_label("x");
  gtk_container_add(GTK_CONTAINER(window), button);
  GtkWindow* transient = nullptr;
  bool destroy_with_parent = false;
  DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
  // Parent and flag are read while the dialog is up; after the call returns there is no dialog
  // left to ask.
  DialogInspector inspector([&](GtkDialog* dialog) {
    transient = gtk_window_get_transient_for(GTK_WINDOW(dialog));
    destroy_with_parent = gtk_window_get_destroy_with_parent(GTK_WINDOW(dialog));
  });
  dravik_dialogs_show_error(button, nullptr, "Failed to %s", "go");
  EXPECT_EQ(transient, GTK_WINDOW(window));
  EXPECT_TRUE(destroy_with_parent);
  EXPECT_TRUE(gtk_widget_get_visible(window));  // a hidden parent is shown first
  gtk_widget_destroy(window);
}

// At a colon, the part before it gets a stop and the white space after it, line ends included, is
// dropped: "A:   \n B" gives "A." and "B". Later colons stay in the second half, as in "A: B: C".
// A split at a blank line adds no stop. With nothing to split at, the message stays as it is and
// the second half is an empty string, not NULL.
TEST(DialogTexts, JobQuestionSplitsAtTheFirstColonOrBlankLine) {
  struct Case {
    const char* message;
    const char* primary;
    const char* secondary;
  } cases[] = {
      {"The file \"a\" already exists: Do you want to overwrite it?", "The file \"a\" already exists.",
       "Do you want to overwrite it?"},
      {"A: B: C", "A.", "B: C"},
      {"A:   \n B", "A.", "B"},
      {"Could not copy\n\n  Skip it?", "Could not copy", "Skip it?"},
      {"No colon here", "No colon here", ""},
      {"Ends with: ", "Ends with.", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Both halves come back as new strings that the caller frees.
    gchar* primary = nullptr;
    gchar* secondary = nullptr;
    _dravik_dialogs_split_question(c.message, &primary, &secondary);
    EXPECT_STREQ(primary, c.primary);
    EXPECT_STREQ(secondary, c.secondary);
    g_free(primary);
    g_free(secondary);
  }
}

// Differs from the question splitter in three ways: the second half ends with a stop too, a stop
// already there is not doubled ("A: B." gives "B."), and a message that is not split yields NULL
// for the second half. A colon at the very start rules out a split even if another follows, so ":
// A: B" stays whole.
TEST(DialogTexts, JobErrorSplitsAtAColonAfterTheFirstCharacter) {
  struct Case {
    const char* message;
    const char* primary;
    const char* secondary;  // nullptr: none
  } cases[] = {
      {"Failed to copy \"a\": Permission denied", "Failed to copy \"a\".", "Permission denied."},
      {"A: B.", "A.", "B."},
      {": starts with a colon", ": starts with a colon", nullptr},
      {": A: B", ": A: B", nullptr},
      {"No colon", "No colon", nullptr},
      {"X:  spaced", "X.", "spaced."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    gchar* primary = nullptr;
    gchar* secondary = nullptr;
    _dravik_dialogs_split_error(c.message, &primary, &secondary);
    EXPECT_STREQ(primary, c.primary);
    // EXPECT_STREQ tells NULL from an empty string, so the cases without a second half really
    // require NULL.
    EXPECT_STREQ(secondary, c.secondary);
    g_free(primary);
    g_free(secondary);
  }
}

// The choices are flags joined into one mask, so the order of the buttons comes from the dialog
// and not from the caller: Cancel, No to all, Retry, No, Yes to all, Yes, with those not in the
// mask left out.
TEST_F(Dialogs, JobQuestionOffersTheAllowedAnswersInOrder) {
  constexpr auto Y = DRAVIK_VFS_JOB_RESPONSE_YES, YA = DRAVIK_VFS_JOB_RESPONSE_YES_ALL,
                 N = DRAVIK_VFS_JOB_RESPONSE_NO, C = DRAVIK_VFS_JOB_RESPONSE_CANCEL,
                 NA = DRAVIK_VFS_JOB_RESPONSE_NO_ALL, R = DRAVIK_VFS_JOB_RESPONSE_RETRY;
  struct Case {
    const char* name;
    int choices;
    std::vector<std::string> labels;
    // Either a job response or one of GTK's own negative codes. Closing the window and the Cancel
    // button both have to come back as the job's cancel.
    int answer;  // the dialog response given
    DravikVfsJobResponse expected;
  } cases[] = {
      {"yes no cancel", Y | N | C, {"_Cancel", "_No", "_Yes"}, Y, Y},
      {"closing answers cancel", Y | N | C, {"_Cancel", "_No", "_Yes"}, GTK_RESPONSE_DELETE_EVENT, C},
      {"cancel button", Y | N | C, {"_Cancel", "_No", "_Yes"}, GTK_RESPONSE_CANCEL, C},
      {"all six", Y | YA | N | C | NA | R, {"_Cancel", "N_o to all", "_Retry", "_No", "Yes to _all", "_Yes"}, NA, NA},
      {"retry", R | C, {"_Cancel", "_Retry"}, R, R},
      {"yes to all", YA | N, {"_No", "Yes to _all"}, YA, YA},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ButtonSeen> buttons;
    std::string primary, secondary;
    DialogInspector inspector([&](GtkDialog* dialog) {
      buttons = kal::test::dialog_buttons(dialog);
      gchar* text = nullptr;
      gchar* secondary_text = nullptr;
      // g_object_get hands out copies, freed below. A NULL text is turned into an empty string
      // first, because a std::string cannot be built from NULL.
      g_object_get(dialog, "text", &text, "secondary-text", &secondary_text, nullptr);
      primary = text ? text : "";
      secondary = secondary_text ? secondary_text : "";
      g_free(text);
      g_free(secondary_text);
      GtkMessageType type;
      g_object_get(dialog, "message-type", &type, nullptr);
      EXPECT_EQ(type, GTK_MESSAGE_QUESTION);
      kal::test::shoot_then_answer(dialog, std::string("job-ask-") + c.name, c.answer);
    });
    // The message splits at its colon, and "<it>" has to arrive unchanged, which it would not if
    // the text were read as markup.
    auto answer = dravik_dialogs_show_job_ask(nullptr, "Target exists: Overwrite <it>?", DravikVfsJobResponse(c.choices));
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(primary, "Target exists.");
    EXPECT_EQ(secondary, "Overwrite <it>?");
    std::vector<std::string> labels;
    for (const auto& b : buttons) labels.push_back(b.label);
    EXPECT_EQ(labels, c.labels);
    // The last button added is the default one.
    ASSERT_FALSE(buttons.empty());
    // Exactly one default is allowed: with three buttons, index 2 must have the flag and 0 and 1
    // must not.
    for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i].is_default, i + 1 == buttons.size()) << i;
    // Where Cancel is among the choices it must come first and carry GTK's cancel code, not the
    // job's flag. For a mask without it, such as yes to all with no, the button is compared with
    // itself.
    EXPECT_EQ(buttons.front().response, (c.choices & C) ? GTK_RESPONSE_CANCEL : buttons.front().response);
  }
}

// An explicit replace is offered last and is never the default, so Enter
// keeps the existing file.
TEST_F(Dialogs, JobQuestionNeverDefaultsToReplace) {
  constexpr auto N = DRAVIK_VFS_JOB_RESPONSE_NO, C = DRAVIK_VFS_JOB_RESPONSE_CANCEL,
                 NA = DRAVIK_VFS_JOB_RESPONSE_NO_ALL, RP = DRAVIK_VFS_JOB_RESPONSE_REPLACE;
  struct Case {
    const char* name;
    int choices;
    std::vector<std::string> labels;
    // In these cases the default is the button just before Replace: Cancel when there is nothing
    // else, No when several files are asked about.
    std::string default_label;
    int answer;
    DravikVfsJobResponse expected;
  } cases[] = {
      {"one file, replace", RP | C, {"_Cancel", "_Replace"}, "_Cancel", RP, RP},
      {"one file, closed", RP | C, {"_Cancel", "_Replace"}, "_Cancel", GTK_RESPONSE_DELETE_EVENT, C},
      {"several files", RP | C | N | NA, {"_Cancel", "N_o to all", "_No", "_Replace"}, "_No", N, N},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ButtonSeen> buttons;
    DialogInspector inspector([&](GtkDialog* dialog) {
      buttons = kal::test::dialog_buttons(dialog);
      kal::test::shoot_then_answer(dialog, std::string("job-ask-replace-") + c.name, c.answer);
    });
    // This message has a blank line and no colon, the other form of question the splitter knows.
    EXPECT_EQ(dravik_dialogs_show_job_ask(nullptr, "The file \"a\" already exists.\n\nDo you want to overwrite it?",
                                          DravikVfsJobResponse(c.choices)),
              c.expected);
    std::vector<std::string> labels;
    // Stays empty when no button is the default, which then fails the comparison below.
    std::string default_label;
    for (const auto& b : buttons) {
      labels.push_back(b.label);
      if (b.is_default) default_label = b.label;
    }
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(default_label, c.default_label);
  }
}

// The error's single message is cut at the colon and both halves end with a stop. The one button
// is labelled Close but answers with the cancel code, hence the answer given here.
TEST_F(Dialogs, JobErrorShowsBothHalvesAndOneCloseButton) {
  DialogAnswerer answerer({GTK_RESPONSE_CANCEL});
  std::vector<ButtonSeen> buttons;
  DialogInspector inspector([&](GtkDialog* dialog) { buttons = kal::test::dialog_buttons(dialog); });
  GError* error = file_error("Failed to remove \"<x>\": Permission denied");
  dravik_dialogs_show_job_error(nullptr, error);
  g_error_free(error);
  ASSERT_EQ(answerer.seen().size(), 1u);
  EXPECT_EQ(answerer.seen()[0].text, "Failed to remove \"<x>\".");
  EXPECT_EQ(answerer.seen()[0].secondary_text, "Permission denied.");
  ASSERT_EQ(buttons.size(), 1u);
  EXPECT_EQ(buttons[0].label, GTK_STOCK_CLOSE);
  EXPECT_EQ(buttons[0].response, GTK_RESPONSE_CANCEL);
}

// Keeps two files of the same name in different folders, "new" as the source and "old" as the
// target, that differ in size (10 and 5 bytes) and in date (2001 and 2008), so that mixing them up
// shows in the dialog's text. The markup characters in the name check that it is shown as plain
// text.
class ReplaceDialog : public Dialogs {
 protected:
  void SetUp() override {
    Dialogs::SetUp();
    // A skip in the base SetUp does not stop this function; without the check the files and
    // preferences would be set up for a test that will not run.
    if (IsSkipped()) return;
    // ISO dates read the same in every locale and on every day.
    preferences_ = kal::adopt(dravik_preferences_get_default());
    // The reference is kept in the fixture until TearDown, so the object holding this setting
    // lives as long as the dialogs that are compared against it.
    g_object_set(preferences_.get(), "misc-date-style", DRAVIK_DATE_STYLE_ISO, nullptr);
    source_ = make_file("new/<report>&.txt", "0123456789");
    target_ = make_file("old/<report>&.txt", "01234");
    // The times are set after the contents are written, since writing would move them to the
    // present. 1000000000 falls on 2001-09-09 and 1200000000 on 2008-01-10, both in UTC.
    set_mtime(source_, 1000000000);
    set_mtime(target_, 1200000000);
  }
  // A failed assertion here leaves this helper but not the SetUp that called it. The one value is
  // used for both access and modification time.
  static void set_mtime(const std::string& file, time_t when) {
    struct utimbuf times = {when, when};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
  }
  // Builds the text with the same size and date functions of the file object that the rest of the
  // program offers, so the test need not know how a size is worded.
  static std::string expected_line(const std::string& file) {
    auto f = file_for(file);
    kal::GChars size(dravik_file_get_size_string(f.get()));
    kal::GChars date(dravik_file_get_date_string(f.get(), DRAVIK_FILE_DATE_MODIFIED, DRAVIK_DATE_STYLE_ISO));
    return std::string("Size: ") + size.get() + "\nModified: " + date.get();
  }
  // Reads both files' information anew for each call and returns the dialog's answer. The out
  // parameters may be NULL when a test cares about the answer alone. The source goes in first,
  // although the dialog describes the target first.
  DravikVfsJobResponse ask(int response, std::vector<std::string>* texts = nullptr,
                           std::vector<ButtonSeen>* buttons = nullptr, const char* shot = nullptr) {
    auto src = kal::adopt(dravik_vfs_info_new_for_path(path_for(source_).get(), nullptr));
    auto dst = kal::adopt(dravik_vfs_info_new_for_path(path_for(target_).get(), nullptr));
    DialogInspector inspector([&](GtkDialog* dialog) {
      if (texts) *texts = kal::test::dialog_label_texts(dialog);
      if (buttons) *buttons = kal::test::dialog_buttons(dialog);
      EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Confirm to replace files");
      EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
      kal::test::shoot_then_answer(dialog, shot ? shot : "replace", response);
    });
    return dravik_dialogs_show_job_ask_replace(nullptr, src.get(), dst.get());
  }
  // The preferences are let go before the base class runs the main loop and takes down the test's
  // home.
  void TearDown() override {
    preferences_.reset();
    Dialogs::TearDown();
  }
  kal::Ref<DravikPreferences> preferences_;
  std::string source_, target_;
};

// The labels are compared in the order they appear: the existing target with its size and date,
// then the source that would take its place. The answer given is of no interest here.
TEST_F(ReplaceDialog, ShowsBothFilesSizesAndDates) {
  std::vector<std::string> texts;
  std::vector<ButtonSeen> buttons;
  ask(DRAVIK_VFS_JOB_RESPONSE_YES, &texts, &buttons, "replace-dialog");
  std::vector<std::string> expected = {
      "This folder already contains a file \"<report>&.txt\".", "Do you want to replace the existing file",
      expected_line(target_), "with the following file?", expected_line(source_)};
  EXPECT_EQ(texts, expected);
  // Were the two lines equal, the comparison above could not tell a dialog that swaps the files.
  EXPECT_NE(expected_line(target_), expected_line(source_));
  // Ties the expected text to a written-out date; otherwise both sides would come from the same
  // formatting function and could be wrong together.
  EXPECT_NE(expected_line(target_).find("2008-01-10"), std::string::npos) << expected_line(target_);

  std::vector<std::pair<std::string, int>> seen;
  for (const auto& b : buttons) seen.push_back({b.label, b.response});
  std::vector<std::pair<std::string, int>> order = {{GTK_STOCK_CANCEL, GTK_RESPONSE_CANCEL},
                                                    {"_Skip", DRAVIK_VFS_JOB_RESPONSE_NO},
                                                    {"Replace _All", DRAVIK_VFS_JOB_RESPONSE_YES_ALL},
                                                    {"_Replace", DRAVIK_VFS_JOB_RESPONSE_YES}};
  EXPECT_EQ(seen, order);
  // Unlike the question with an explicit replace choice, this dialog does make Replace the
  // default.
  EXPECT_TRUE(buttons.back().is_default);
}

// Skip is the job's plain "no", and closing the window counts as cancel, so a dismissed dialog
// never replaces a file.
TEST_F(ReplaceDialog, EachAnswerIsItsJobResponse) {
  struct Case {
    const char* name;
    int response;
    DravikVfsJobResponse expected;
  } cases[] = {
      {"replace", DRAVIK_VFS_JOB_RESPONSE_YES, DRAVIK_VFS_JOB_RESPONSE_YES},
      {"replace all", DRAVIK_VFS_JOB_RESPONSE_YES_ALL, DRAVIK_VFS_JOB_RESPONSE_YES_ALL},
      {"skip", DRAVIK_VFS_JOB_RESPONSE_NO, DRAVIK_VFS_JOB_RESPONSE_NO},
      {"cancel", GTK_RESPONSE_CANCEL, DRAVIK_VFS_JOB_RESPONSE_CANCEL},
      {"window closed", GTK_RESPONSE_DELETE_EVENT, DRAVIK_VFS_JOB_RESPONSE_CANCEL},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ask(c.response), c.expected);
  }
}

// Runs a rename call with an inspector in place that plays the user, and gathers what the prompt
// showed and which error messages followed it.
class RenameDialog : public Dialogs {
 protected:
  struct Seen {
    std::string title;
    std::string text;
    // Both stay at -1 when the entry has no selection, which no real offset can be mistaken for.
    int selection_start = -1, selection_end = -1;
    bool has_image = false;
    std::vector<std::string> errors;  // primary texts of error messages
  };
  // Runs the prompt through RUN; the inspector types NEW_TEXT (unless NULL)
  // and answers RESPONSE.
  template <typename Run>
  Seen prompt(const char* new_text, int response, Run run, const char* shot = "rename") {
    Seen seen;
    // Called for the prompt and, if the rename fails, again for the error message that opens
    // before the call returns. The message is sorted out first, because it has no entry to read or
    // type into.
    DialogInspector inspector([&](GtkDialog* dialog) {
      if (GTK_IS_MESSAGE_DIALOG(dialog)) {  // an error after the prompt
        gchar* text = nullptr;
        g_object_get(dialog, "text", &text, nullptr);
        seen.errors.push_back(text);
        g_free(text);
        kal::test::shoot_then_answer(dialog, "rename-failed", GTK_RESPONSE_CLOSE);
        return;
      }
      seen.title = gtk_window_get_title(GTK_WINDOW(dialog));
      GtkEntry* entry = kal::test::dialog_entry(dialog);
      ASSERT_NE(entry, nullptr);
      seen.text = gtk_entry_get_text(entry);
      gint start = 0, end = 0;
      // Offsets are counted in characters, and the function returns FALSE when nothing is
      // selected.
      if (gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &start, &end)) {
        seen.selection_start = start;
        seen.selection_end = end;
      }
      seen.has_image = !kal::test::dialog_content(dialog, GTK_TYPE_IMAGE).empty();
      // Typing comes after the text and selection were recorded, since setting the text replaces
      // both.
      if (new_text) gtk_entry_set_text(entry, new_text);
      kal::test::shoot_then_answer(dialog, shot, response);
    });
    run();
    return seen;
  }
};

// In "archive.tar.gz" the last dot is at offset 11, so 0 to 11 is selected and ".gz" is kept out.
// A dot at the start is no extension: ".hidden" is selected whole, 7 characters. A folder has no
// extension either, so "a.b" is selected up to 3. The accented name ends at 6 characters, though
// these take 8 bytes.
TEST_F(RenameDialog, PreselectsTheNameBeforeTheLastDot) {
  // Without a preselection the entry is left to the toolkit, which
  // selects the whole text of the focused entry.
  struct Case {
    const char* name;
    bool folder;
    int start, end;
  } cases[] = {
      {"archive.tar.gz", false, 0, 11},
      {"no-extension", false, 0, 12},
      {".hidden", false, 0, 7},
      {"a.b", true, 0, 3},
      {"r\xc3\xa9sum\xc3\xa9.txt", false, 0, 6},  // characters, not bytes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = c.folder ? make_dir(c.name) : make_file(c.name);
    auto f = file_for(file);
    // Set to TRUE beforehand, so the check for FALSE shows that the call returned it.
    gboolean renamed = TRUE;
    auto seen = prompt(nullptr, GTK_RESPONSE_CANCEL, [&] { renamed = dravik_dialogs_show_rename_file(nullptr, f.get()); },
                       c.folder ? "rename-folder" : "rename-file");
    EXPECT_FALSE(renamed);
    EXPECT_EQ(seen.title, std::string("Rename \"") + c.name + "\"");
    EXPECT_EQ(seen.text, c.name);
    EXPECT_EQ(seen.selection_start, c.start);
    EXPECT_EQ(seen.selection_end, c.end);
    EXPECT_TRUE(seen.has_image);
  }
}

// The three prompts share one file and depend on their order: the first two must leave it in place
// for the third to rename. Accepting the unchanged name counts as no rename, just as cancelling
// does.
TEST_F(RenameDialog, RenamesOnlyANewName) {
  std::string file = make_file("notes.txt", "x");
  auto f = file_for(file);
  gboolean renamed = TRUE;
  prompt(nullptr, GTK_RESPONSE_OK, [&] { renamed = dravik_dialogs_show_rename_file(nullptr, f.get()); });
  EXPECT_FALSE(renamed) << "an unchanged name renames nothing";
  EXPECT_TRUE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));

  prompt("plans.txt", GTK_RESPONSE_CANCEL, [&] { renamed = dravik_dialogs_show_rename_file(nullptr, f.get()); });
  EXPECT_FALSE(renamed) << "cancel renames nothing";
  EXPECT_TRUE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));

  prompt("plans.txt", GTK_RESPONSE_OK, [&] { renamed = dravik_dialogs_show_rename_file(nullptr, f.get()); });
  EXPECT_TRUE(renamed);
  // Looks for the old name as well as the new one, since a copy would leave both.
  EXPECT_FALSE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_TRUE(g_file_test((home() + "/plans.txt").c_str(), G_FILE_TEST_EXISTS));
}

// A slash cannot be part of a file name, so the rename is bound to fail. The call then returns
// FALSE and shows one message, which names the file as it still is and leaves its markup
// characters alone.
TEST_F(RenameDialog, AFailedRenameIsShownWithTheOldName) {
  std::string file = make_file("<old>.txt", "x");
  auto f = file_for(file);
  gboolean renamed = TRUE;
  auto seen = prompt("a/b", GTK_RESPONSE_OK, [&] { renamed = dravik_dialogs_show_rename_file(nullptr, f.get()); });
  EXPECT_FALSE(renamed);
  EXPECT_TRUE(g_file_test(file.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_EQ(seen.errors, std::vector<std::string>{"Failed to rename \"<old>.txt\"."});
}

// The result is a new string for the caller to free, or NULL when there is nothing to do: the text
// was accepted unchanged, the prompt was cancelled or its window was closed. This prompt has no
// file behind it and shows no image.
TEST_F(RenameDialog, PlainPromptReturnsOnlyAChangedText) {
  struct Case {
    const char* typed;  // nullptr: left as it was
    int response;
    const char* result;  // nullptr: NULL
  } cases[] = {
      {"Music", GTK_RESPONSE_OK, "Music"},
      {nullptr, GTK_RESPONSE_OK, nullptr},
      {"Music", GTK_RESPONSE_CANCEL, nullptr},
      {"Music", GTK_RESPONSE_DELETE_EVENT, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed ? c.typed : "(unchanged)");
    gchar* result = nullptr;
    auto seen = prompt(c.typed, c.response, [&] { result = dravik_dialogs_show_rename(nullptr, "Bookmark"); },
                       "rename-bookmark");
    EXPECT_EQ(seen.title, "Rename \"Bookmark\"");
    EXPECT_FALSE(seen.has_image);
    EXPECT_STREQ(result, c.result);
    g_free(result);
  }
}

// Looks in the folder of the full locale, then of the bare language, then in "C", and takes the
// first that has the page: for "de_DE.UTF-8" with "de" and "C" installed that is "de". With none
// of them the result is NULL and nothing critical is logged.
TEST_F(Dialogs, HelpPageFallsBackToTheLanguageThenC) {
  std::string data = path("data");
  struct Case {
    std::vector<std::string> installed;  // locale folders holding index.html
    const char* locale;
    const char* found;  // locale folder expected, nullptr: none
  } cases[] = {
      {{"de_DE.UTF-8", "de", "C"}, "de_DE.UTF-8", "de_DE.UTF-8"},
      {{"de", "C"}, "de_DE.UTF-8", "de"},
      {{"C"}, "de_DE.UTF-8", "C"},
      {{}, "de_DE.UTF-8", nullptr},
      {{"C"}, "C", "C"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale + std::string(" #") + std::to_string(n));
    // A data folder of its own for each case; pages installed for an earlier one would otherwise
    // be found by the case that expects none.
    std::string dir = data + std::to_string(n++);
    // The helper wants a path below the test's root, so the root and the slash after it are cut
    // off the absolute one.
    for (const auto& l : c.installed) write_file(dir.substr(root().size() + 1) + "/doc/Kalmora/html/" + l + "/index.html", "x");
    kal::test::LogCapture log;
    kal::GChars found(_dravik_dialogs_help_file(dir.c_str(), c.locale, "index"));
    if (c.found) {
      EXPECT_STREQ(found.get(), (dir + "/doc/Kalmora/html/" + c.found + "/index.html").c_str());
      EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0);
    } else {
      EXPECT_EQ(found, nullptr);
      // A manual left out of the installation is no fault of the program.
      EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL), 0) << log.dump();
    }
  }
}

// Help on a page that is not installed tells the user so, in a message on
// top of the window; an installed page goes to the browser without one.
// The manual is looked for below the installation prefix, which the process
// settles on once: set before anything asks.
class HelpDialogs : public Dialogs {
 protected:
  // Calls HomeTest's SetUp directly, passing over those of FileTest and Dialogs, so that the
  // prefix is in the environment before the relocation, the file layer and GTK are started here in
  // turn.
  void SetUp() override {
    HomeTest::SetUp();
    // The one page installed. Any other, the index included, is missing, which the test below
    // relies on.
    write_file("prefix/share/doc/Kalmora/html/C/preferences.html", "<html></html>");
    g_setenv("KALMORA_PREFIX", path("prefix").c_str(), TRUE);
    reloc_init("kalmora", RELOC_BINDIR);
    dravik_vfs_init();
    if (!kal::test::ensure_gtk()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    g_unsetenv("KALMORA_PREFIX");
    Dialogs::TearDown();
  }
};

// A missing page brings up the message, an installed one the browser, and neither may log a
// warning. A NULL page stands for the index, which is then the name given in the message.
TEST_F(HelpDialogs, HelpWithoutTheManualSaysItIsNotInstalled) {
  std::string browser_log = record_web_browser();
  struct Case {
    const char* page;
    bool message;
  } cases[] = {{"preferences", false}, {"working-with-files-and-folders", true}, {nullptr, true}};
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page ? c.page : "(index)");
    kal::test::LogCapture log;
    DialogAnswerer answerer({GTK_RESPONSE_CLOSE});
    GtkWindow* transient = nullptr;
    DialogInspector inspector([&](GtkDialog* dialog) { transient = gtk_window_get_transient_for(GTK_WINDOW(dialog)); });
    dravik_dialogs_show_help(window, c.page, nullptr);
    EXPECT_EQ(log.count(G_LOG_LEVEL_CRITICAL) + log.count(G_LOG_LEVEL_WARNING), 0) << log.dump();
    if (!c.message) {
      EXPECT_TRUE(answerer.seen().empty());
      // The browser is a separate process, so its record may appear some time after the call has
      // returned.
      EXPECT_TRUE(kal::test::wait_until([&] { return g_file_test(browser_log.c_str(), G_FILE_TEST_EXISTS); }));
      continue;
    }
    ASSERT_EQ(answerer.seen().size(), 1u);
    EXPECT_EQ(answerer.seen()[0].text, "The Kalmora manual is not installed.");
    EXPECT_EQ(answerer.seen()[0].secondary_text, std::string("The page \"") + (c.page ? c.page : "index") +
                                                     "\" was not found in " + path("prefix") +
                                                     "/share/doc/Kalmora/html.");
    EXPECT_EQ(transient, GTK_WINDOW(window));
  }
  gtk_widget_destroy(window);
}

// This call does not wait for an answer, so no response is prepared and the box is still open for
// the checks that follow.
TEST_F(Dialogs, AboutBoxIsNotModalAndGoesWithItsParent) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkAboutDialog* about = nullptr;
  DialogInspector inspector([&](GtkDialog* dialog) {
    if (GTK_IS_ABOUT_DIALOG(dialog)) about = GTK_ABOUT_DIALOG(dialog);
  });
  dravik_dialogs_show_about(GTK_WINDOW(window), "Kalmora", "A file manager with %d views", 4);
  // Gives the inspector a chance to see the box, with a longer wait when a screenshot of it is to
  // be taken.
  kal::test::run_until_idle(g_getenv("KAL_TEST_SHOTS_DIR") ? 600 : 50);
  ASSERT_NE(about, nullptr);  // shown, and the call has returned already
  EXPECT_FALSE(gtk_window_get_modal(GTK_WINDOW(about)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(about)), GTK_WINDOW(window));
  EXPECT_STREQ(gtk_about_dialog_get_program_name(about), "Kalmora");
  EXPECT_STREQ(gtk_about_dialog_get_version(about), KAL_VERSION);
  EXPECT_STREQ(gtk_about_dialog_get_comments(about), "A file manager with 4 views");
  EXPECT_NE(gtk_about_dialog_get_logo(about), nullptr);  // the built-in one: nothing is installed
  EXPECT_NE(gtk_about_dialog_get_license(about), nullptr);
  if (const char* dir = g_getenv("KAL_TEST_SHOTS_DIR")) {
    EXPECT_TRUE(kal::test::save_screenshot(GTK_WIDGET(about), std::string(dir) + "/about.png"));
  }

  bool gone = false;
  // Notified when the box is disposed of. It is never closed by the test, so destroying its parent
  // is what has to bring this about.
  g_object_weak_ref(G_OBJECT(about), [](gpointer data, GObject*) { *static_cast<bool*>(data) = true; }, &gone);
  gtk_widget_destroy(window);
  EXPECT_TRUE(gone);
}

}  // namespace
