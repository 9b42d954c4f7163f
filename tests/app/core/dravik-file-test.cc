/*
 * Checks, against real files in the fixture's home folder, that one live object stands for a path
 * and that its record of the file is replaced at the right moments. Records start as cheap stubs,
 * are completed by the first question that needs more, and go back to stubs when marked stale. The
 * tests watch the same state from three sides: the record in file->info, the path cache, and the
 * signals of the object and of the default file monitor. References matter throughout, since a
 * cache entry ends with its object and lookups in the cache add no reference of their own.
 */
#include "app/core/dravik-file.h"

#include <gtest/gtest.h>

#include <fstream>

#include <cstdio>
#include <string>

#include "app/core/dravik-file-monitor.h"
#include "tests/app/core/file-fixture.h"
#include "vfs/jobs/dravik-vfs-job-starters.h"

namespace {

using kal::test::FileTest;
using kal::test::SignalCount;

// The count is stored in the object data as the pointer value itself, so a file without that key
// reads as NULL and gives 0.
gint watch_count(DravikFile* file) {
  return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(file), "dravik-file-watch-count"));
}

// Looks at the record held at this moment. A refresh can put another record in file->info, so the
// tests ask again after each step instead of keeping the answer.
bool is_stub(DravikFile* file) { return (file->info->flags & DRAVIK_VFS_INFO_FLAG_FAST) != 0; }

// Writes in place, as an editor that keeps the inode does (the watch stays
// on the same file).
void append(const std::string& name, const char* text) {
  FILE* f = std::fopen(name.c_str(), "a");
  // A fatal assertion in a helper returns from the helper alone: the calling test goes on, already
  // marked as failed. This is also why the function has to return void.
  ASSERT_NE(f, nullptr) << name;
  std::fputs(text, f);
  std::fclose(f);
}

TEST_F(FileTest, OneObjectPerPathWhicheverWayItIsFound) {
  std::string name = make_file("notes.txt", "x");
  auto by_name = file_for(name);
  kal::GChars uri(g_filename_to_uri(name.c_str(), nullptr, nullptr));
  auto by_uri = file_for(uri.get());
  auto path = path_for(name);
  auto by_path = kal::adopt(dravik_file_get_for_path(path.get(), nullptr));
  EXPECT_EQ(by_name.get(), by_uri.get());
  EXPECT_EQ(by_name.get(), by_path.get());
  // The lookup result is compared as a bare pointer and not adopted. The three holders above
  // therefore account for the references that have to go before the entry disappears.
  EXPECT_EQ(dravik_file_cache_lookup(path.get()), by_name.get());

  kal::GChars shown;
  g_object_get(by_name.get(), "string-representation", &shown, nullptr);
  EXPECT_STREQ(shown.get(), uri.get());

  // All three holders must let go, for any one of them would keep the object and its entry alive.
  // The separate path stays valid as the key for the lookup afterwards.
  by_name.reset();
  by_uri.reset();
  by_path.reset();
  EXPECT_EQ(dravik_file_cache_lookup(path.get()), nullptr) << "the last reference takes the entry along";
}

TEST_F(FileTest, LookupErrorsComeFromTheLayer) {
  kal::Error error;
  EXPECT_EQ(dravik_file_get_for_uri((home() + "/missing").c_str(), error.out()), nullptr);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT)) << error.message();
  // Neither a scheme nor a leading slash, so it cannot be read as a URI or as an absolute path.
  // The test asks for some error here, without fixing its code.
  EXPECT_EQ(dravik_file_get_for_uri("no-scheme-or-slash", error.out()), nullptr);
  EXPECT_TRUE(error);

  auto root = file_for("/");
  EXPECT_EQ(dravik_file_get_parent(root.get(), error.out()), nullptr);
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_NOENT));
  EXPECT_STREQ(error.message(), "The root folder has no parent");

  auto home_file = file_for(home());
  auto parent = kal::adopt(dravik_file_get_parent(home_file.get(), error.out()));
  ASSERT_TRUE(parent) << error.message();
  // The parent has to be the object registered under the parent path, not a second one made for
  // the occasion. home_file must stay held meanwhile, as the path is taken from its record.
  EXPECT_EQ(dravik_file_cache_lookup(dravik_vfs_path_get_parent(home_file->info->path)), parent.get());
}

// A listing hands out stubs with the directory-entry type; the first
// question that needs more reads the file in full, a link's target too.
TEST_F(FileTest, ListingStubsAreCompletedOnDemand) {
  make_dir("folder");
  // The target exists before the link is read, so a full read can resolve the link to a directory.
  make_link(home() + "/folder", "link-to-folder");
  make_file("plain.txt", "text");
  auto folder = path_for(home());
  kal::Error error;
  GList* infos = dravik_vfs_list_directory_fast(folder.get(), error.out());
  ASSERT_NE(infos, nullptr) << error.message();
  kal::FileList files;
  // The list holds a reference to each listed object. That keeps them in the cache, so file_for
  // below finds the very stubs the listing produced.
  for (GList* l = infos; l != nullptr; l = l->next)
    files.reset(g_list_prepend(files.release(), dravik_file_get_for_info(static_cast<DravikVfsInfo*>(l->data))));
  // The file objects outlive this list and their records are read below, so they cannot depend on
  // the references the list held.
  dravik_vfs_info_list_free(infos);

  auto link = file_for(home() + "/link-to-folder");
  ASSERT_TRUE(is_stub(link.get()));
  EXPECT_EQ(link->info->type, DRAVIK_VFS_FILE_TYPE_SYMLINK) << "the entry's own type first";
  // Answers from the stub as it stands: its type is symbolic link, not directory, hence false. It
  // must come before the next question, which replaces the stub.
  EXPECT_FALSE(dravik_file_is_directory_no_refresh(link.get()));
  EXPECT_TRUE(dravik_file_is_directory(link.get())) << "the target decides";
  EXPECT_FALSE(is_stub(link.get()));
  // After the full read the type is the target's, and this flag is what still tells that the path
  // itself is a link.
  EXPECT_TRUE((link->info->flags & DRAVIK_VFS_FILE_FLAGS_SYMLINK) != 0);

  auto plain = file_for(home() + "/plain.txt");
  ASSERT_TRUE(is_stub(plain.get()));
  EXPECT_FALSE(dravik_file_is_directory(plain.get())) << "a regular file needs no read for that";
  EXPECT_TRUE(is_stub(plain.get()));
  // Being a stub is not enough to need a background refresh: the type is already known to be a
  // regular file. The stale mark in the next test, which makes the type unknown, does need one.
  EXPECT_TRUE(dravik_file_needs_background_refresh(plain.get()) == FALSE);
  // The MIME type is not answered from the stub, so this question forces the full read that the
  // directory question could avoid.
  ASSERT_NE(dravik_file_get_mime_info(plain.get()), nullptr);
  EXPECT_FALSE(is_stub(plain.get()));
  EXPECT_STREQ(dravik_vfs_mime_info_get_name(plain->info->mime_info), "text/plain");
}

TEST_F(FileTest, AStaleMarkMakesTheNextQuestionReadAfresh) {
  std::string dir = make_dir("becomes-file");
  auto file = file_for(dir);
  EXPECT_TRUE(dravik_file_is_directory(file.get()));
  DravikVfsInfo* before = file->info;
  // A second holder keeps the old record alive for the comparison below, and stands for any other
  // code that was given the record before the mark.
  auto shared = kal::ref(before);
  dravik_file_mark_stale(file.get());
  EXPECT_EQ(file->info->type, DRAVIK_VFS_FILE_TYPE_UNKNOWN);
  EXPECT_EQ(shared->type, DRAVIK_VFS_FILE_TYPE_DIRECTORY) << "a record handed out elsewhere stays as it was";
  EXPECT_TRUE(dravik_file_needs_background_refresh(file.get()));

  // The same name turns from a directory into a regular file, so the path and the object stay
  // while the old answer becomes wrong.
  ASSERT_EQ(g_rmdir(dir.c_str()), 0);
  make_file("becomes-file", "now a file");
  EXPECT_FALSE(dravik_file_is_directory(file.get()));
  // The false above would also fit the unknown type left by the mark. The regular type is what
  // proves that the disk was read.
  EXPECT_EQ(file->info->type, DRAVIK_VFS_FILE_TYPE_REGULAR);
}

// A dangling link keeps the type "symbolic link" in full information, so it
// is re-read, but only once nobody asked for 0.9 s. The stamp is moved back
// instead of waiting.
TEST_F(FileTest, SymbolicLinksAreReadAgainOnlyAfterAPause) {
  std::string target = home() + "/later";
  make_link(target, "dangling");
  auto link = file_for(home() + "/dangling");
  // The first question reads in full, but with no target to resolve the record keeps the link's
  // own type.
  EXPECT_FALSE(dravik_file_is_directory(link.get()));
  ASSERT_EQ(link->info->type, DRAVIK_VFS_FILE_TYPE_SYMLINK);

  make_dir("later");
  EXPECT_FALSE(dravik_file_is_directory(link.get())) << "asked just now: no new read";
  // The stamp counts tenths of a second: 8 steps back mean 0.8 s, just under the 0.9 s pause, so
  // the old answer stays although the target now exists.
  link->refresh_stamp -= 8;
  EXPECT_FALSE(dravik_file_is_directory(link.get())) << "asked 0.8 s ago";
  // Ten more tenths put the last question at least 1.0 s back, whether or not the previous call
  // renewed the stamp. That is past 0.9 s, so the link is read again and found to lead to a
  // directory.
  link->refresh_stamp -= 10;
  EXPECT_TRUE(dravik_file_is_directory(link.get()));
}

TEST_F(FileTest, ListingsReplaceInformationOnlyWhenSomethingShownChanged) {
  std::string name = make_file("doc.txt", "one");
  auto file = file_for(name);
  dravik_file_refresh_if_stale(file.get());
  ASSERT_FALSE(is_stub(file.get()));
  // Kept for its address alone. It tells whether the record was exchanged and is not dereferenced,
  // since a replaced record may be gone.
  DravikVfsInfo* full = file->info;
  auto monitor = kal::adopt(dravik_file_monitor_get_default());
  SignalCount changed(file.get(), "changed");
  SignalCount reported(monitor.get(), "file-changed");

  auto path = path_for(name);
  auto stub = kal::adopt(dravik_vfs_info_new_for_path_fast(path.get(), nullptr));
  // Looking a file up by a record also offers that record to the object already cached for the
  // path. The three rounds below differ in what they offer: a stub, an equal full record and a
  // changed one.
  auto again = kal::adopt(dravik_file_get_for_info(stub.get()));
  EXPECT_EQ(again.get(), file.get());
  EXPECT_EQ(file->info, full) << "a stub never replaces full information";
  EXPECT_EQ(changed.count, 0);

  // A separate record with the same contents, so it is the comparison of contents, not of
  // addresses, that has to find nothing new.
  auto same = kal::adopt(dravik_vfs_info_new_for_path(path.get(), nullptr));
  again = kal::adopt(dravik_file_get_for_info(same.get()));
  EXPECT_EQ(file->info, full) << "an equal state keeps the record";
  EXPECT_EQ(changed.count, 0);

  // The file grows from 3 to 13 bytes, so the difference shows in the size even if both writes
  // fall within the same second.
  g_file_set_contents(name.c_str(), "a longer text", -1, nullptr);
  auto grown = kal::adopt(dravik_vfs_info_new_for_path(path.get(), nullptr));
  again = kal::adopt(dravik_file_get_for_info(grown.get()));
  // The offered record itself is taken over, not a copy of it. Both counts are 1 because the two
  // earlier offers were silent.
  EXPECT_EQ(file->info, grown.get());
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(reported.count, 1) << "the change reaches the broadcaster";
}

TEST_F(FileTest, ChangedResetsTheThumbnailState) {
  auto file = file_for(make_file("pic.png"));
  dravik_file_set_thumb_state(file.get(), DRAVIK_FILE_THUMB_STATE_LOADING);
  // Set by hand so that a reset which wiped the whole flags field would be noticed.
  file->flags |= DRAVIK_FILE_EMBLEMS_LOADED;
  // The change is announced through the extension interface, so the reset has to work for callers
  // that know nothing of the file object behind it.
  dravikx_file_info_changed(DRAVIKX_FILE_INFO(file.get()));
  EXPECT_EQ(dravik_file_get_thumb_state(file.get()), DRAVIK_FILE_THUMB_STATE_UNKNOWN);
  EXPECT_TRUE((file->flags & DRAVIK_FILE_EMBLEMS_LOADED) != 0) << "the other bits stay";
}

TEST_F(FileTest, ExtensionsSeeNameUriSchemeAndTypes) {
  std::string name = make_file("sub/source.c", "int main(void) { return 0; }\n");
  auto file = file_for(name);
  auto* info = DRAVIKX_FILE_INFO(file.get());
  // These getters return strings the caller owns, hence the holders that free them.
  kal::GChars base(dravikx_file_info_get_name(info));
  kal::GChars uri(dravikx_file_info_get_uri(info));
  kal::GChars parent(dravikx_file_info_get_parent_uri(info));
  kal::GChars scheme(dravikx_file_info_get_uri_scheme(info));
  kal::GChars parent_expected(g_filename_to_uri((home() + "/sub").c_str(), nullptr, nullptr));
  EXPECT_STREQ(base.get(), "source.c");
  EXPECT_TRUE(g_str_has_prefix(uri.get(), "file:///"));
  EXPECT_STREQ(parent.get(), parent_expected.get());
  EXPECT_STREQ(scheme.get(), "file");
  EXPECT_FALSE(dravikx_file_info_is_directory(info));
  kal::GChars type(dravikx_file_info_get_mime_type(info));
  EXPECT_STREQ(type.get(), "text/x-csrc");
  EXPECT_TRUE(dravikx_file_info_has_mime_type(info, "text/x-csrc"));
  EXPECT_TRUE(dravikx_file_info_has_mime_type(info, "text/plain")) << "a parent type";
  EXPECT_TRUE(dravikx_file_info_has_mime_type(info, "application/octet-stream"));
  // "text/x-c" is the beginning of "text/x-csrc", so a comparison by prefix would wrongly accept
  // it.
  EXPECT_FALSE(dravikx_file_info_has_mime_type(info, "text/x-c")) << "compared exactly";
  EXPECT_FALSE(dravikx_file_info_has_mime_type(info, "image/png"));
  // The getter gives the caller a reference of its own, which is adopted here, to the same record
  // the file holds.
  auto vfs_info = kal::adopt(dravikx_file_info_get_vfs_info(info));
  EXPECT_EQ(vfs_info.get(), file->info);

  auto root = file_for("/");
  // The root has no parent, which is told by NULL and not by an empty string.
  kal::GChars no_parent(dravikx_file_info_get_parent_uri(DRAVIKX_FILE_INFO(root.get())));
  EXPECT_EQ(no_parent.get(), nullptr);
  auto trash = file_for("trash:///");
  kal::GChars trash_scheme(dravikx_file_info_get_uri_scheme(DRAVIKX_FILE_INFO(trash.get())));
  EXPECT_STREQ(trash_scheme.get(), "trash");
}

TEST_F(FileTest, DeferredReloadReadsWithAPrivatePath) {
  std::string name = make_file("later.txt", "x");
  auto file = file_for(name);
  ASSERT_TRUE(is_stub(file.get()));

  // The steps are init, load, then either apply or clear. Init and apply handle the file object,
  // while load works from the reload structure alone, which is what lets it run elsewhere.
  DravikFileDeferredReload reload;
  dravik_file_deferred_reload_init(&reload, file.get());
  ASSERT_TRUE(reload.armed);
  ASSERT_NE(reload.path, nullptr);
  EXPECT_NE(reload.path, file->info->path) << "no node shared with the worker";
  EXPECT_TRUE(dravik_vfs_path_equal(reload.path, file->info->path));
  ASSERT_NE(dravik_file_deferred_reload_load(&reload), nullptr);
  EXPECT_TRUE(is_stub(file.get())) << "the load touches only the record";
  SignalCount changed(file.get(), "changed");
  // Apply moves the loaded record into the file and empties the structure, so the same structure
  // can be initialised again below.
  EXPECT_TRUE(dravik_file_deferred_reload_apply(&reload, file.get()));
  EXPECT_FALSE(is_stub(file.get()));
  EXPECT_EQ(changed.count, 0) << "the caller emits";
  EXPECT_EQ(reload.path, nullptr);
  EXPECT_EQ(reload.info, nullptr);

  // Fresh information: nothing to do.
  dravik_file_deferred_reload_init(&reload, file.get());
  // A file that is not a stub leaves the reload unarmed. Load then gives NULL and apply gives
  // false, so a caller can run the whole sequence without asking first.
  EXPECT_FALSE(reload.armed);
  EXPECT_EQ(dravik_file_deferred_reload_load(&reload), nullptr);
  EXPECT_FALSE(dravik_file_deferred_reload_apply(&reload, file.get()));

  // Loaded but given up.
  dravik_file_mark_stale(file.get());
  dravik_file_deferred_reload_init(&reload, file.get());
  ASSERT_NE(dravik_file_deferred_reload_load(&reload), nullptr);
  // Clear drops the loaded record without giving it to the file, which stays the stub that the
  // stale mark made of it.
  dravik_file_deferred_reload_clear(&reload);
  EXPECT_TRUE(is_stub(file.get()));
  EXPECT_EQ(reload.info, nullptr);
}

TEST_F(FileTest, RenamingKeepsTheWatchAndMovesTheCacheEntry) {
  std::string name = make_file("old.txt", "x");
  auto file = file_for(name);
  // Watched twice, so that the rename has to carry over a count of 2 and not merely the fact of
  // being watched.
  dravik_file_watch(file.get());
  dravik_file_watch(file.get());
  SignalCount renamed(file.get(), "renamed");
  SignalCount changed(file.get(), "changed");
  auto monitor = kal::adopt(dravik_file_monitor_get_default());
  SignalCount reported(monitor.get(), "file-changed");

  kal::Error error;
  ASSERT_TRUE(dravik_file_rename(file.get(), "new.txt", error.out())) << error.message();
  EXPECT_EQ(renamed.count, 1);
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(reported.count, 1);
  EXPECT_EQ(watch_count(file.get()), 2);
  auto old_path = path_for(name);
  auto new_path = path_for(home() + "/new.txt");
  EXPECT_EQ(dravik_file_cache_lookup(old_path.get()), nullptr);
  EXPECT_EQ(dravik_file_cache_lookup(new_path.get()), file.get());
  EXPECT_STREQ(file->info->display_name, "new.txt");

  // The watch follows the new name.
  changed.count = 0;
  // Only the disk is touched here, so a "changed" signal can come from nothing but the watch,
  // which by now must look at the new name.
  append(home() + "/new.txt", "changed on disk");
  EXPECT_TRUE(wait_for([&] { return changed.count > 0; }));

  // A refused rename changes nothing.
  EXPECT_FALSE(dravik_file_rename(file.get(), "a/b", error.out()));
  // A slash would make the new name a path into another folder, so it is refused as an invalid
  // argument and the cache entry stays where it was.
  EXPECT_TRUE(g_error_matches(error.get(), G_FILE_ERROR, G_FILE_ERROR_INVAL));
  EXPECT_EQ(dravik_file_cache_lookup(new_path.get()), file.get());

  // Two watches need two releases; the handle is gone after the second.
  dravik_file_unwatch(file.get());
  dravik_file_unwatch(file.get());
  EXPECT_EQ(g_object_get_data(G_OBJECT(file.get()), "dravik-file-watch-handle"), nullptr);
}

// Whoever renames (the prompt, the properties, the bulk renamer), a name
// whose bytes are not text keeps them: a new name with the characters shown
// in their place is refused, one without them renames.
TEST_F(FileTest, RenamingNeverWritesTheCharactersShownForBytes) {
  // The bytes 0xff and 0xfe never occur in UTF-8, so the name can be shown only with replacement
  // characters. The dot also ends the second escape; a hex digit there would be read as part of
  // it.
  std::string name = make_file("bad\xff\xfe.txt", "x");
  auto file = file_for(name);
  kal::Error error;
  // Each \xef\xbf\xbd is one U+FFFD, the character shown for an unreadable byte. The extra x at
  // the end makes this a real edit of the shown name, not the unchanged one.
  EXPECT_FALSE(dravik_file_rename(file.get(), "bad\xef\xbf\xbd\xef\xbf\xbd.txtx", error.out()));
  EXPECT_TRUE(error);
  EXPECT_TRUE(g_file_test(name.c_str(), G_FILE_TEST_EXISTS));
  error.reset();
  ASSERT_TRUE(dravik_file_rename(file.get(), "good.txt", error.out())) << error.message();
  EXPECT_TRUE(g_file_test((home() + "/good.txt").c_str(), G_FILE_TEST_EXISTS));
}

// The cache entry of a path belongs to the object it points to: an object
// that lost its path to another (it was renamed away, or another was
// renamed onto its name) must not take the other's entry when it goes.
TEST_F(FileTest, AnObjectRemovesOnlyItsOwnCacheEntry) {
  std::string gone = make_file("gone.txt", "old");
  auto stale = file_for(gone);  // its file is then deleted, the object stays held
  // Nobody watches the file, so its object does not learn of the deletion and still carries the
  // path.
  ASSERT_EQ(g_unlink(gone.c_str()), 0);
  auto mover = file_for(make_file("mover.txt", "new"));
  ASSERT_TRUE(dravik_file_rename(mover.get(), "gone.txt", nullptr));
  auto path = path_for(gone);
  EXPECT_EQ(dravik_file_cache_lookup(path.get()), mover.get());

  // When it goes, the stale object still names gone.txt as its path. It has to compare the entry
  // with itself before removing it, or mover would drop out of the cache and the next lookup would
  // make a second object.
  stale.reset();
  EXPECT_EQ(dravik_file_cache_lookup(path.get()), mover.get()) << "one object per path";
  auto again = file_for(gone);
  EXPECT_EQ(again.get(), mover.get());

  // And renaming away: an object whose name another took over moves the
  // file on disk, but the other keeps the entry of that name.
  std::string p = make_file("p.txt", "1");
  auto x = file_for(p);
  ASSERT_EQ(g_unlink(p.c_str()), 0);
  auto y = file_for(make_file("q.txt", "2"));
  // The entry of p.txt passes from x to y, although the record of x still names p.txt.
  ASSERT_TRUE(dravik_file_rename(y.get(), "p.txt", nullptr));
  // x renames by the path it remembers, so the file moved on disk is the one y brought there.
  // Afterwards r.txt leads to x and p.txt still leads to y.
  ASSERT_TRUE(dravik_file_rename(x.get(), "r.txt", nullptr));
  auto p_path = path_for(p);
  auto r_path = path_for(home() + "/r.txt");
  EXPECT_EQ(dravik_file_cache_lookup(p_path.get()), y.get());
  EXPECT_EQ(dravik_file_cache_lookup(r_path.get()), x.get());
}

// Shared by the "destroy" handler and the monitor's handler, so that the order of the two signals
// can be read from the two counts. With reenter set, the handler destroys the file again from
// within the signal.
struct DestroyProbe {
  DravikFile* file;
  int destroys = 0;
  int announced = 0;
  bool reenter = false;
};

// Counts before it re-enters, so a nested emission would show as a count above 1.
void on_destroy(DravikFile* file, DestroyProbe* probe) {
  ++probe->destroys;
  if (probe->reenter) dravik_file_destroy(file);
}

TEST_F(FileTest, DestroyAnnouncesBeforeTheObjectGoes) {
  auto file = file_for(make_file("doomed.txt"));
  auto monitor = kal::adopt(dravik_file_monitor_get_default());
  DestroyProbe probe{file.get()};
  probe.reenter = true;
  g_signal_connect(file.get(), "destroy", G_CALLBACK(on_destroy), &probe);
  // Connected swapped, so the probe arrives as the first argument and the file as the second.
  kal::Connection announced(monitor.get(), g_signal_connect_swapped(monitor.get(), "file-destroyed",
                                                                    G_CALLBACK(+[](DestroyProbe* p, DravikFile* f) {
                                                                      EXPECT_EQ(f, p->file);
                                                                      // Equal counts mean this destruction has not reached
                                                                      // the "destroy" handler yet: 0 and 0 the first time,
                                                                      // 1 and 1 the second.
                                                                      EXPECT_EQ(p->destroys, p->announced) << "announced before the destroy";
                                                                      ++p->announced;
                                                                    }),
                                                                    &probe));
  dravik_file_destroy(file.get());
  EXPECT_EQ(probe.announced, 1);
  EXPECT_EQ(probe.destroys, 1) << "a destroy from a destroy handler does nothing";
  // The path needs a reference of its own, because it is still used as a key after the file and
  // its record are gone.
  auto path = kal::ref(file->info->path);
  EXPECT_EQ(dravik_file_cache_lookup(path.get()), file.get()) << "the entry lives until finalization";

  // Dispose took the handlers along; a new holder hears the second one.
  probe.reenter = false;
  g_signal_connect(file.get(), "destroy", G_CALLBACK(on_destroy), &probe);
  dravik_file_destroy(file.get());
  EXPECT_EQ(probe.announced, 2);
  EXPECT_EQ(probe.destroys, 2);

  // The last reference runs dispose once more.
  g_signal_connect(file.get(), "destroy", G_CALLBACK(on_destroy), &probe);
  // The test holds the last reference, so this finalizes the object. "destroy" is heard a third
  // time, but the monitor count stays at 2, because its announcement belongs to
  // dravik_file_destroy and not to dispose.
  file.reset();
  EXPECT_EQ(probe.destroys, 3);
  EXPECT_EQ(probe.announced, 2) << "finalization is not a disappearance";
  EXPECT_EQ(dravik_file_cache_lookup(path.get()), nullptr);
}

TEST_F(FileTest, AWatchedFileFollowsTheDisk) {
  std::string name = make_file("watched.txt", "1");
  auto file = file_for(name);
  dravik_file_watch(file.get());
  SignalCount changed(file.get(), "changed");
  SignalCount destroyed(file.get(), "destroy");

  append(name, "2");
  ASSERT_TRUE(wait_for([&] { return changed.count > 0; }));
  EXPECT_EQ(destroyed.count, 0);

  ASSERT_EQ(g_unlink(name.c_str()), 0);
  ASSERT_TRUE(wait_for([&] { return destroyed.count > 0; }));
  // The test's own reference keeps the object usable after "destroy", so the watch can still be
  // given back.
  dravik_file_unwatch(file.get());
}

TEST_F(FileTest, AReloadThatFailsDestroys) {
  std::string name = make_file("brief.txt");
  auto file = file_for(name);
  SignalCount changed(file.get(), "changed");
  SignalCount destroyed(file.get(), "destroy");
  dravik_file_reload(file.get());
  // The contents did not change: a reload that succeeds emits "changed" all the same.
  EXPECT_EQ(changed.count, 1);
  EXPECT_EQ(destroyed.count, 0);
  ASSERT_EQ(g_unlink(name.c_str()), 0);
  dravik_file_reload(file.get());
  EXPECT_EQ(destroyed.count, 1);
}

TEST_F(FileTest, AReloadReadsWhatWasKnownInFullInFullAgain) {
  // A file whose size, dates and link target were read keeps them known
  // after a change on disk; a stub stays a stub until it is asked.
  std::string name = make_file("sized.txt", "12345");
  std::string target = make_file("target.txt", "1");
  std::string link = home() + "/link";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  struct Case {
    const char* name;
    std::string file;
    // The first and last cases share a path and differ in whether the file was read in full before
    // the reload.
    bool read_first;
  } const cases[] = {{"full", name, true}, {"a link read in full", link, true}, {"a stub", name, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto file = file_for(c.file);
    if (c.read_first)
      dravik_file_refresh_if_stale(file.get());
    else
      dravik_file_mark_stale(file.get());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the reload reads the size. For the link the target is written, which must show through the
    // link.
    std::ofstream(c.file == link ? target : c.file) << "1234567890";
    SignalCount changed(file.get(), "changed");
    dravik_file_reload(file.get());
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ((file->info->flags & DRAVIK_VFS_INFO_FLAG_FAST) != 0, !c.read_first);
    if (c.read_first) {
      // The size goes from 5 to 10 in the first case and from 1 to 10 through the link, so an old
      // record would be caught in both.
      EXPECT_EQ(file->info->size, 10);
      EXPECT_EQ(file->info->type, DRAVIK_VFS_FILE_TYPE_REGULAR);
    }
  }
}

TEST_F(FileTest, ListsOfFilesGiveTheirPathsInOrder) {
  kal::FileList files;
  // The order c, a, b is neither sorted nor the reverse of sorted, so a list that was sorted on
  // the way would show.
  for (const char* name : {"c", "a", "b"})
    files.reset(g_list_append(files.release(), file_for(make_file(name)).release()));
  kal::PathList paths(dravik_file_list_to_path_list(files.get()));
  ASSERT_EQ(g_list_length(paths.get()), 3u);
  GList* p = paths.get();
  // Both lists are walked in step; the length checked above keeps p from running out first. The
  // pointers must be the same, as the list holds the files' own paths and not copies.
  for (GList* f = files.get(); f != nullptr; f = f->next, p = p->next)
    EXPECT_EQ(p->data, DRAVIK_FILE(f->data)->info->path);
}

}  // namespace
