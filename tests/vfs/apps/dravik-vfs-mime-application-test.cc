// Applications from desktop entries and records, their actions, and
// running handlers one file at a time.
#include <gtest/gtest.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"
#include "vfs/apps/dravik-vfs-mime-action-private.h"
#include "vfs/apps/dravik-vfs-mime-application.h"
#include "vfs/paths/dravik-vfs-path.h"

namespace {

using Strings = std::vector<std::string>;

// Loads application objects from small desktop entries and from a record in memory, and checks
// their command, flags, types, icon, actions and identity. load() adds the group header and the
// Type line, so a test states just the keys it is about, and a refused entry comes back as null.
// The later tests build bare handlers with g_object_new to run them on real files or to look up
// icon names, and provoke the argument checks. The tests own the objects they are handed and
// release them.
class ApplicationTest : public kal::test::VfsHomeTest {
 protected:
  // A second call with the same id overwrites the file of the first. The body follows the main
  // group's header directly, so it can go on to open groups of its own, as the test of the actions
  // does.
  DravikVfsMimeApplication* load(const std::string& body, const char* id = "test.desktop") {
    std::string file = write_file(std::string("apps/") + id, "[Desktop Entry]\nType=Application\n" + body);
    return dravik_vfs_mime_application_new_from_file(file.c_str(), id);
  }

  // An application without types returns a null array, not an empty one; the loop takes both as an
  // empty list.
  static Strings types(DravikVfsMimeApplication* a) {
    Strings out;
    for (const gchar* const* t = dravik_vfs_mime_application_get_mime_types(a); t != nullptr && *t != nullptr; ++t)
      out.push_back(*t);
    return out;
  }
};

// A command without a file code gets " %f" added, so "cat" becomes "cat %f". The flags follow from
// the code: upper case means several files in one run, "%u" and "%U" mean URIs. In the last row
// X-Kalmora-Command-Exec takes the place of Exec, and the KDE key counts as start-up notification.
TEST_F(ApplicationTest, CommandAndFlags) {
  struct Case {
    const char* body;
    const char* command;
    guint flags;
  } cases[] = {
      {"Name=E\nExec=cat\n", "cat %f", 0},
      {"Name=F\nExec=cat %u\n", "cat %u", DRAVIK_VFS_MIME_HANDLER_SUPPORTS_URIS},
      {"Name=V\nExec=cat %U\n", "cat %U",
       DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI | DRAVIK_VFS_MIME_HANDLER_SUPPORTS_URIS},
      {"Name=T\nExec=cat %F\nTerminal=true\nNoDisplay=true\nStartupNotify=true\n", "cat %F",
       DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI | DRAVIK_VFS_MIME_HANDLER_REQUIRES_TERMINAL |
           DRAVIK_VFS_MIME_HANDLER_HIDDEN | DRAVIK_VFS_MIME_HANDLER_SUPPORTS_STARTUP_NOTIFY},
      {"Name=K\nExec=cat\nX-Kalmora-Command-Exec=true %f\nX-KDE-StartupNotify=true\n", "true %f",
       DRAVIK_VFS_MIME_HANDLER_SUPPORTS_STARTUP_NOTIFY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    DravikVfsMimeApplication* a = load(c.body);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(dravik_vfs_mime_handler_get_command(DRAVIK_VFS_MIME_HANDLER(a)), c.command);
    EXPECT_EQ(guint(dravik_vfs_mime_handler_get_flags(DRAVIK_VFS_MIME_HANDLER(a))), c.flags);
    g_object_unref(a);
  }
  // Three entries that are refused: one without a name, one without a command, and one whose name
  // is not valid UTF-8.
  for (const char* body : {"Exec=cat\n", "Name=X\n", "Name=\xff\nExec=cat\n"}) {
    SCOPED_TRACE(body);
    EXPECT_EQ(load(body), nullptr);
  }
}

TEST_F(ApplicationTest, MissingProgramsAreLoggedAndIgnored) {
  {
    // The capture lives in a block of its own, so it covers this one load and has ended before the
    // next ones.
    kal::test::LogCapture log;
    // "cat" exists, but TryExec decides first: if the program it names is missing, the entry is
    // not loaded.
    EXPECT_EQ(load("Name=X\nExec=cat\nTryExec=kal-no-such-program\n"), nullptr);
    EXPECT_TRUE(log.has(G_LOG_LEVEL_WARNING, "points to inexistent executable name \"kal-no-such-program\""))
        << log.dump();
  }
  EXPECT_EQ(load("Name=X\nExec=/kal/no/such %f\n"), nullptr);
  // Internal commands and $VARIABLE programs are there.
  DravikVfsMimeApplication* internal = load("Name=M\nExec=cat\nTryExec=kalmora-sendto-email\n");
  EXPECT_NE(internal, nullptr);
  if (internal != nullptr) g_object_unref(internal);
  // The program's name has to be expanded before it is looked for: no program is called
  // "${KAL_CAT}", but "cat" is found.
  g_setenv("KAL_CAT", "cat", TRUE);
  DravikVfsMimeApplication* variable = load("Name=V\nExec=${KAL_CAT} %f\n");
  EXPECT_NE(variable, nullptr);
  if (variable != nullptr) g_object_unref(variable);
}

TEST_F(ApplicationTest, MimeTypesAndIcons) {
  DravikVfsMimeApplication* a =
      load("Name=A\nExec=cat\nIcon=foo.png\nMimeType=text/plain;;print/x-foo;x-directory/gnome-default-handler;\n");
  ASSERT_NE(a, nullptr);
  // Of the four fields one is left: the empty one, the print/ type and the x-directory/ type are
  // dropped.
  EXPECT_EQ(types(a), (Strings{"text/plain"}));
  // An icon name loses its extension, since theme icons are looked up without one. An absolute
  // path further down keeps it because it names a file, and ".png" stays because nothing would be
  // left of it.
  EXPECT_STREQ(DRAVIK_VFS_MIME_HANDLER(a)->icon, "foo");
  g_object_unref(a);

  a = load("Name=A\nExec=cat\nIcon=/abs/foo.png\nMimeType=print/x-foo\n");
  ASSERT_NE(a, nullptr);
  // With its only type dropped, the application has a null array.
  EXPECT_EQ(dravik_vfs_mime_application_get_mime_types(a), nullptr);
  EXPECT_STREQ(DRAVIK_VFS_MIME_HANDLER(a)->icon, "/abs/foo.png");
  g_object_unref(a);

  a = load("Name=A\nExec=cat\nIcon=.png\n");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(DRAVIK_VFS_MIME_HANDLER(a)->icon, ".png");
  g_object_unref(a);
}

TEST_F(ApplicationTest, Actions) {
  DravikVfsMimeApplication* a = load(
      "Name=A\nExec=cat %U\nIcon=app\nTerminal=true\nStartupNotify=true\nActions=new;gone;plain;\n\n"
      "[Desktop Action new]\nName=New\nExec=cat --new %f\nIcon=new-icon\n\n"
      "[Desktop Action plain]\nName=Plain\nExec=cat --plain %F\n");
  ASSERT_NE(a, nullptr);
  GList* actions = dravik_vfs_mime_application_get_actions(a);
  // "gone" is named in Actions but has no group, so two of the three remain, in the order of the
  // Actions key.
  ASSERT_EQ(g_list_length(actions), 2u);
  auto* first = DRAVIK_VFS_MIME_HANDLER(actions->data);
  auto* second = DRAVIK_VFS_MIME_HANDLER(actions->next->data);
  EXPECT_TRUE(DRAVIK_VFS_IS_MIME_ACTION(first));
  EXPECT_STREQ(dravik_vfs_mime_handler_get_name(first), "New");
  EXPECT_STREQ(dravik_vfs_mime_handler_get_command(first), "cat --new %f");  // no " %f" added
  EXPECT_STREQ(first->icon, "new-icon");
  // The terminal flag comes from the application, but start-up notification does not, nor do the
  // flags of the application's "%U". Whether several files or URIs are taken depends on the
  // action's own command, here "%f".
  EXPECT_EQ(guint(dravik_vfs_mime_handler_get_flags(first)), guint(DRAVIK_VFS_MIME_HANDLER_REQUIRES_TERMINAL));
  // This action has no Icon key, so it takes the application's.
  EXPECT_STREQ(second->icon, "app");
  EXPECT_EQ(guint(dravik_vfs_mime_handler_get_flags(second)),
            guint(DRAVIK_VFS_MIME_HANDLER_REQUIRES_TERMINAL | DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI));
  // Both the list and a reference to each action belong to the caller.
  g_list_free_full(actions, g_object_unref);
  g_object_unref(a);
}

TEST_F(ApplicationTest, FromRecord) {
  DravikVfsMimeDesktopFile record = {"Mail Recipient", "internet-mail", "kal-no-such-program %F",
                                     "text/plain;;print/x"};
  // There is no file behind this application: the record supplies the name, icon, command and
  // types, so there are no action groups to read either.
  DravikVfsMimeApplication* a = dravik_vfs_mime_application_new_from_file_virtual(nullptr, "mail.desktop", &record);
  ASSERT_NE(a, nullptr);  // no existence test
  EXPECT_EQ(dravik_vfs_mime_application_get_actions(a), nullptr);
  EXPECT_EQ(types(a), (Strings{"text/plain"}));
  // Several files go to one run.
  EXPECT_EQ(guint(dravik_vfs_mime_handler_get_flags(DRAVIK_VFS_MIME_HANDLER(a))),
            guint(DRAVIK_VFS_MIME_HANDLER_SUPPORTS_MULTI));
  EXPECT_FALSE(dravik_vfs_mime_application_is_usercreated(a));
  g_object_unref(a);
}

TEST_F(ApplicationTest, DesktopIdsWithDashesFindSubfolders) {
  // No file is called "kde-konsole.desktop"; the dash has to be tried as a folder border to reach
  // kde/konsole.desktop. The application still reports the id it was asked for.
  write_file("home/.local/share/applications/kde/konsole.desktop", "[Desktop Entry]\nName=K\nExec=cat\n");
  DravikVfsMimeApplication* a = dravik_vfs_mime_application_new_from_desktop_id("kde-konsole.desktop");
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(dravik_vfs_mime_application_get_desktop_id(a), "kde-konsole.desktop");
  DravikVfsMimeApplication* b = dravik_vfs_mime_application_new_from_desktop_id("kde-konsole.desktop");
  EXPECT_TRUE(dravik_vfs_mime_application_equal(a, b));
  // Applications that compare equal must hash alike, or a hash table keyed by them would miss the
  // second one.
  EXPECT_EQ(dravik_vfs_mime_application_hash(a), dravik_vfs_mime_application_hash(b));
  g_object_unref(a);
  g_object_unref(b);
  EXPECT_EQ(dravik_vfs_mime_application_new_from_desktop_id("kal-nothing.desktop"), nullptr);
}

TEST_F(ApplicationTest, OneRunPerFileStopsAtTheFirstFailure) {
  std::string log = path("runs.log");
  // The script appends one line per run, so the number of lines is the number of runs and their
  // order can be read from the file.
  std::string recorder = write_file("bin/recorder", "#!/bin/sh\necho \"$@\" >> \"" + log + "\"\n", 0755);
  auto* handler = DRAVIK_VFS_MIME_HANDLER(
      g_object_new(DRAVIK_VFS_TYPE_MIME_HANDLER, "command", (recorder + " %f").c_str(), "name", "R", nullptr));
  GList* files = nullptr;
  // The runs start in the first file's folder, which must exist.
  for (const char* f : {"one", "two", "three"})
    files = g_list_append(files, dravik_vfs_path_new(write_file(std::string("x/") + f, "").c_str(), nullptr));
  GError* error = nullptr;
  EXPECT_TRUE(dravik_vfs_mime_handler_exec(handler, nullptr, files, &error)) << (error ? error->message : "");
  // A successful exec does not mean the children have finished, so this polls for up to five
  // seconds until three lines are there. The log may not exist on the first rounds.
  for (int i = 0; i < 500; ++i) {
    std::string text = g_file_test(log.c_str(), G_FILE_TEST_EXISTS) ? read_file(log) : "";
    if (std::count(text.begin(), text.end(), '\n') == 3) break;
    g_usleep(10000);
  }
  std::string text = read_file(log);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
  for (const char* f : {"/x/one\n", "/x/two\n", "/x/three\n"}) EXPECT_NE(text.find(f), std::string::npos) << text;
  EXPECT_LT(text.find("/x/one\n"), text.find("/x/three\n"));
  g_object_unref(handler);

  // A program that cannot start fails the first run; nothing else runs.
  g_unlink(log.c_str());
  handler = DRAVIK_VFS_MIME_HANDLER(
      g_object_new(DRAVIK_VFS_TYPE_MIME_HANDLER, "command", "/kal/no/such/program %f", "name", "N", nullptr));
  // The error can be passed again without clearing because the successful call left it null; GLib
  // expects a null error on entry.
  EXPECT_FALSE(dravik_vfs_mime_handler_exec(handler, nullptr, files, &error));
  EXPECT_NE(error, nullptr);
  g_clear_error(&error);
  g_object_unref(handler);
  // The list serves both handlers, so it is freed only after the second run.
  dravik_vfs_path_list_free(files);
}

TEST_F(ApplicationTest, IconNamesFromTheTheme) {
  GtkIconTheme* theme = gtk_icon_theme_new();
  std::string icons = kal::test::data_dir() + "/share/icons";
  // This one folder replaces the default search path, so an icon installed on the machine cannot
  // change the outcome.
  const gchar* search[] = {icons.c_str()};
  gtk_icon_theme_set_search_path(theme, search, 1);
  gtk_icon_theme_set_custom_theme(theme, "kaltest");
  struct Case {
    const char* command;
    const char* icon;
    const char* expected;
  } cases[] = {
      {"folder %f", "user-home", "user-home"},      // the theme has the icon
      {"folder %f", "kal-no-icon", "folder"},       // else the program's name
      {"/opt/x/folder %f", nullptr, "folder"},      // its base name
      {"kal-prog %f", "/abs/icon.png", "/abs/icon.png"},
      {"kal-prog %f", "kal-no-icon", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A null icon does not end the argument list: g_object_new reads names and values in pairs,
    // and only a null in the place of a name stops it.
    auto* handler = DRAVIK_VFS_MIME_HANDLER(
        g_object_new(DRAVIK_VFS_TYPE_MIME_HANDLER, "command", c.command, "icon", c.icon, nullptr));
    const gchar* name = dravik_vfs_mime_handler_lookup_icon_name(handler, theme);
    // A null name cannot be made into a std::string, so "(none)" stands for it on both sides. The
    // name is copied before the handler is released, as it may point into it.
    EXPECT_EQ(name != nullptr ? std::string(name) : "(none)", c.expected != nullptr ? c.expected : "(none)");
    g_object_unref(handler);
  }
  g_object_unref(theme);
}

TEST_F(ApplicationTest, ActionArgumentChecks) {
  kal::test::LogCapture log;
  // The checks return null and log a critical message containing the tested expression itself, so
  // renaming an argument in the checked function changes the text expected here.
  EXPECT_EQ(_dravik_vfs_mime_action_new(nullptr, "n", nullptr, DravikVfsMimeHandlerFlags(0)), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "_dravik_vfs_mime_action_new: assertion 'command != NULL' failed"))
      << log.dump();
  EXPECT_EQ(_dravik_vfs_mime_action_new("c", "\xff", nullptr, DravikVfsMimeHandlerFlags(0)), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "g_utf8_validate (name, -1, NULL)")) << log.dump();
  EXPECT_EQ(dravik_vfs_mime_handler_get_name(nullptr), nullptr);
  EXPECT_TRUE(log.has(G_LOG_LEVEL_CRITICAL, "DRAVIK_VFS_IS_MIME_HANDLER (mime_handler)")) << log.dump();
}

}  // namespace
