// File information records, local information and folder listing.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "tests/support/kal-test-env.h"
#include "tests/vfs/vfs-fixture.h"
#include "vfs/paths/dravik-vfs-info.h"
#include "vfs/dravik-vfs-init.h"
#include "vfs/io/dravik-vfs-io-local-private.h"
#include "vfs/io/dravik-vfs-io-trash-private.h"
#include "vfs/mime/dravik-vfs-mime-info.h"
#include "vfs/paths/dravik-vfs-path-private.h"

namespace {

// The helpers hand out counted references, so a test that leaves early through an ASSERT still
// releases what it holds. File names are passed absolute, as path() and home() give them.
class LocalInfoTest : public kal::test::VfsHomeTest {
 protected:
  kal::Ref<DravikVfsPath> vfs_path(const std::string& file) {
    return kal::adopt(dravik_vfs_path_new(file.c_str(), nullptr));
  }
  // A failed lookup is only recorded and the null record is still returned, so this suits files
  // that must exist. Tests of failing lookups call the layer directly.
  kal::Ref<DravikVfsInfo> info(const std::string& file, bool fast = false) {
    auto p = vfs_path(file);
    kal::Error error;
    auto i = kal::adopt(fast ? dravik_vfs_info_new_for_path_fast(p.get(), error.out())
                             : dravik_vfs_info_new_for_path(p.get(), error.out()));
    EXPECT_TRUE(i) << file << ": " << error.message();
    return i;
  }
  // A record without a type gives "(none)", so a comparison fails with readable text instead of
  // crashing on a null pointer.
  static std::string type_of(const DravikVfsInfo* i) {
    return i->mime_info ? dravik_vfs_mime_info_get_name(i->mime_info) : "(none)";
  }
  // The listing of a folder by entry name.
  std::map<std::string, kal::Ref<DravikVfsInfo>> list(const std::string& folder, bool fast = false,
                                                      std::string* error_message = nullptr) {
    auto p = vfs_path(folder);
    kal::Error error;
    GList* infos = _dravik_vfs_io_local_listdir(p.get(), error.out(), fast);
    if (error_message) *error_message = error.message();
    std::map<std::string, kal::Ref<DravikVfsInfo>> result;
    for (GList* l = infos; l; l = l->next) {
      auto* i = static_cast<DravikVfsInfo*>(l->data);
      // The key is the raw name from the path, not the display name, so an entry whose bytes are
      // not valid UTF-8 is still found by those bytes.
      result[dravik_vfs_path_get_name(i->path)] = kal::adopt(i);
    }
    // Only the list cells are freed here. The records now belong to the map, and
    // dravik_vfs_info_list_free would release them a second time.
    g_list_free(infos);
    return result;
  }
  void make_socket(const std::string& file) {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    // The comparison is strict because strcpy also writes the closing zero byte. A failure returns
    // from this helper only, not from the test that called it.
    ASSERT_LT(file.size(), sizeof addr.sun_path);
    strcpy(addr.sun_path, file.c_str());
    // It is bind that creates the socket's name in the folder. Closing the descriptor afterwards
    // leaves the name there, which is all the listing needs.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << g_strerror(errno);
    close(fd);
  }
};

// A folder with every kind of file, listed in full and in fast mode.
TEST_F(LocalInfoTest, FolderWithEveryKindOfFile) {
  const std::string dir = path("all");
  write_file("all/plain.txt", "hello\n");
  write_file("all/.hidden", "x");
  write_file("all/backup~", "x");
  write_file("all/script.sh", "#!/bin/sh\necho hi\n", 0755);
  write_file("all/noread", "x", 0111);
  write_file("all/caf\xc3\xa9.txt", "x");
  // The byte 0xff cannot occur in UTF-8, so the display name must carry the replacement character
  // (bytes ef bf bd) in its place, while the path keeps the real byte.
  write_file("all/bad\xff" "name", "x");
  // The dot in this icon name is no image extension, so the name has to stay whole. In doc.desktop
  // below, view.png loses its ending and becomes "view".
  write_file("all/app.desktop", "[Desktop Entry]\nType=Application\nName=Two Words\nExec=true\nIcon=org.example.App\n",
             0755);
  write_file("all/doc.desktop", "[Desktop Entry]\nType=Application\nName=Not Run\nExec=true\nIcon=view.png\n");
  // The file has execute permission and an icon, but its Name looks like a picture's file name.
  // The record must drop both and show the real file name.
  write_file("all/photo.desktop",
             "[Desktop Entry]\nType=Application\nName=holiday.jpg\nExec=true\nIcon=image\n", 0755);
  // An icon given as an absolute path keeps its .png, unlike a bare icon name, since it has to
  // open as a file.
  write_file("all/abs-icon.desktop", "[Desktop Entry]\nType=Link\nName=Site\nURL=http://example.org/\n"
             "Icon=/usr/share/pixmaps/x.png\n", 0755);
  g_mkdir_with_parents((dir + "/sub").c_str(), 0755);
  // Relative link targets are resolved from the folder that holds the link, so this one reaches
  // all/plain.txt. Nothing called "nowhere" is made, which leaves the third link dangling.
  ASSERT_EQ(symlink("plain.txt", (dir + "/link").c_str()), 0);
  ASSERT_EQ(symlink("sub", (dir + "/dirlink").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", (dir + "/dangling").c_str()), 0);
  // A umask of 022 takes nothing away from 0640, so the exact mode can be checked below.
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0640), 0);
  make_socket(dir + "/sock");

  auto all = list(dir);
  struct Case {
    const char* name;
    const char* display;
    guint type;
    const char* mime;
    guint flags;  // beside readable/writable
    // An empty string means that the record has no custom icon; the loop turns a null pointer into
    // the same value before comparing.
    const char* icon;
  } cases[] = {
      {"plain.txt", "plain.txt", DRAVIK_VFS_FILE_TYPE_REGULAR, "text/plain", 0, ""},
      {".hidden", ".hidden", DRAVIK_VFS_FILE_TYPE_REGULAR, "text/plain", DRAVIK_VFS_FILE_FLAGS_HIDDEN, ""},
      {"backup~", "backup~", DRAVIK_VFS_FILE_TYPE_REGULAR, "application/x-trash", DRAVIK_VFS_FILE_FLAGS_HIDDEN, ""},
      {"script.sh", "script.sh", DRAVIK_VFS_FILE_TYPE_REGULAR, "application/x-shellscript",
       DRAVIK_VFS_FILE_FLAGS_EXECUTABLE, ""},
      // Execute permission without read: never executable.
      {"noread", "noread", DRAVIK_VFS_FILE_TYPE_REGULAR, "text/plain", 0, ""},
      {"caf\xc3\xa9.txt", "caf\xc3\xa9.txt", DRAVIK_VFS_FILE_TYPE_REGULAR, "text/plain", 0, ""},
      {"bad\xffname", "bad\xef\xbf\xbdname", DRAVIK_VFS_FILE_TYPE_REGULAR, "text/plain", 0, ""},
      {"app.desktop", "Two Words", DRAVIK_VFS_FILE_TYPE_REGULAR, "application/x-desktop",
       DRAVIK_VFS_FILE_FLAGS_EXECUTABLE, "org.example.App"},
      // A launcher the user may not execute is shown, never run.
      {"doc.desktop", "Not Run", DRAVIK_VFS_FILE_TYPE_REGULAR, "application/x-desktop", 0, "view"},
      {"photo.desktop", "photo.desktop", DRAVIK_VFS_FILE_TYPE_REGULAR, "x-dravik/suspected-malware", 0, ""},
      {"abs-icon.desktop", "Site", DRAVIK_VFS_FILE_TYPE_REGULAR, "application/x-desktop",
       DRAVIK_VFS_FILE_FLAGS_EXECUTABLE, "/usr/share/pixmaps/x.png"},
      {"sub", "sub", DRAVIK_VFS_FILE_TYPE_DIRECTORY, "inode/directory", 0, ""},
      {"link", "link", DRAVIK_VFS_FILE_TYPE_REGULAR, "text/plain", DRAVIK_VFS_FILE_FLAGS_SYMLINK, ""},
      {"dirlink", "dirlink", DRAVIK_VFS_FILE_TYPE_DIRECTORY, "inode/directory", DRAVIK_VFS_FILE_FLAGS_SYMLINK, ""},
      {"dangling", "dangling", DRAVIK_VFS_FILE_TYPE_SYMLINK, "inode/symlink", DRAVIK_VFS_FILE_FLAGS_SYMLINK, ""},
      {"fifo", "fifo", DRAVIK_VFS_FILE_TYPE_FIFO, "inode/fifo", 0, ""},
      {"sock", "sock", DRAVIK_VFS_FILE_TYPE_SOCKET, "inode/socket", 0, ""},
  };
  // The loop below looks up only the names in the table, so this count is what catches extra
  // entries such as "." and "..".
  EXPECT_EQ(all.size(), std::size(cases));
  // These two bits are masked out so that the table lists only the others. Any other unexpected
  // bit, the fast mark included, still fails the comparison.
  const guint rw = DRAVIK_VFS_FILE_FLAGS_READABLE | DRAVIK_VFS_FILE_FLAGS_WRITABLE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto it = all.find(c.name);
    ASSERT_NE(it, all.end());
    const DravikVfsInfo* i = it->second.get();
    EXPECT_STREQ(i->display_name, c.display);
    EXPECT_EQ(i->type, c.type);
    EXPECT_EQ(type_of(i), c.mime);
    EXPECT_EQ(i->flags & ~rw, c.flags);
    EXPECT_STREQ(i->custom_icon ? i->custom_icon : "", c.icon);
  }
  // A plain ASCII name is the path's own; others are converted copies.
  EXPECT_EQ(all["plain.txt"]->display_name, dravik_vfs_path_get_name(all["plain.txt"]->path));
  // Both operands are char pointers, so the macros compare addresses and not text. This name reads
  // the same in both places but must lie in memory of its own.
  EXPECT_NE(all["caf\xc3\xa9.txt"]->display_name, dravik_vfs_path_get_name(all["caf\xc3\xa9.txt"]->path));
  // A dangling link keeps its own permission bits; a followed one the target's.
  EXPECT_EQ(all["dangling"]->mode, 0777u);
  // The mode field holds permission bits alone. A raw st_mode of a regular file would be 0100644
  // here and would not match.
  EXPECT_EQ(all["link"]->mode, 0644u);
  EXPECT_EQ(all["fifo"]->mode, 0640u);
  EXPECT_EQ(all["plain.txt"]->size, 6u);
  EXPECT_EQ(all["plain.txt"]->flags & rw, rw);

  // Fast mode: types from the directory entries, no system call per entry.
  auto fast = list(dir, true);
  EXPECT_EQ(fast.size(), all.size());
  for (auto& [name, i] : fast) {
    SCOPED_TRACE(name);
    EXPECT_NE(i->flags & DRAVIK_VFS_INFO_FLAG_FAST, 0u);
    // Size and time stay zero in a fast record because the file was not examined; zero does not
    // mean an empty file.
    EXPECT_EQ(i->size, 0u);
    EXPECT_EQ(i->mtime, 0);
    // A fast record must match the full one although plain.txt has size 0 here and 6 there, and
    // app.desktop shows another name. Fields that fast mode does not fill in cannot count as
    // differences.
    EXPECT_TRUE(dravik_vfs_info_matches(i.get(), all[name].get()));
  }
  EXPECT_EQ(fast["dangling"]->type, guint(DRAVIK_VFS_FILE_TYPE_SYMLINK));
  EXPECT_EQ(type_of(fast["dangling"].get()), "inode/symlink");
  EXPECT_EQ(fast["dangling"]->mode, 0u);
  // The folder was made with 0755, so 0777 is a mode assumed from the entry type and not one read
  // from the disk. It must not be used as the real permissions.
  EXPECT_EQ(fast["sub"]->mode, 0777u);
  EXPECT_EQ(type_of(fast["plain.txt"].get()), "text/plain");
  EXPECT_EQ(type_of(fast["app.desktop"].get()), "application/x-desktop");
  // The Name key, "Two Words", is inside the file, which fast mode does not open, so the file name
  // is shown.
  EXPECT_STREQ(fast["app.desktop"]->display_name, "app.desktop");
}

// A name is hidden when it starts with a dot or ends with a tilde, and the tilde needs something
// before it: "b~" is hidden, "~" is not. A leading tilde as in "~x" has no meaning here.
TEST_F(LocalInfoTest, HiddenNames) {
  struct Case {
    const char* name;
    bool hidden;
  } cases[] = {{".a", true}, {"b~", true}, {".x~", true}, {"~", false}, {"a.b", false}, {"x", false}, {"~x", false}};
  for (const Case& c : cases) {
    write_file(std::string("h/") + c.name, "");
  }
  auto all = list(path("h"));
  for (const Case& c : cases) {
    ASSERT_TRUE(all.count(c.name)) << c.name;
    EXPECT_EQ((all[c.name]->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN) != 0, c.hidden) << c.name;
  }
  // The lone dot is the folder itself.
  auto dot = info(path("h") + "/.");
  EXPECT_EQ(dot->flags & DRAVIK_VFS_FILE_FLAGS_HIDDEN, 0u);
}

TEST_F(LocalInfoTest, RootFolder) {
  auto root = info("/");
  EXPECT_STREQ(root->display_name, "File System");
  EXPECT_STREQ(root->custom_icon, "gnome-dev-harddisk");
  // This compares pointers: the record must refer to the shared folder type itself, not to an
  // equal one.
  EXPECT_EQ(root->mime_info, dravik_vfs_mime_inode_directory);
}

// Times past 2038 must not wrap: views sort and show them, thumbnails compare them.
TEST_F(LocalInfoTest, TimesBeyond2038AreKept) {
  std::string file = write_file("late.txt", "x");
  // The value lies above 2147483647, the largest signed 32-bit number. Squeezed into 32 bits it
  // would turn into -192522496, a date before 1970.
  const gint64 when = G_GINT64_CONSTANT(4102444800);  // 2100-01-01
  // The first entry sets the access time and the second the modification time. They differ by one
  // second so that swapped fields are noticed.
  struct timespec times[2] = {{time_t(when), 0}, {time_t(when + 1), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), times, 0), 0) << g_strerror(errno);
  auto i = info(file);
  EXPECT_EQ(i->atime, when);
  EXPECT_EQ(i->mtime, when + 1);
}

TEST_F(LocalInfoTest, LaunchersInApplicationsFoldersMayRun) {
  write_file("home/.local/share/applications/tool.desktop",
             "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\nIcon=tool.svg\n");
  auto tool = info(home() + "/.local/share/applications/tool.desktop");
  // The file was written without execute permission, as doc.desktop was in the first test, so the
  // flag can only come from the folder it lies in.
  EXPECT_NE(tool->flags & DRAVIK_VFS_FILE_FLAGS_EXECUTABLE, 0u);
  EXPECT_STREQ(tool->display_name, "Tool");
  EXPECT_STREQ(tool->custom_icon, "tool");
  // A Name that is a plain word is no disguise; a file name is.
  write_file("home/.local/share/applications/fake.desktop",
             "[Desktop Entry]\nType=Application\nName=report.pdf\nExec=true\n");
  auto fake = info(home() + "/.local/share/applications/fake.desktop");
  EXPECT_EQ(type_of(fake.get()), "x-dravik/suspected-malware");
  // The disguise check outranks the folder: a launcher that would otherwise be allowed to run here
  // loses the flag.
  EXPECT_EQ(fake->flags & DRAVIK_VFS_FILE_FLAGS_EXECUTABLE, 0u);
  EXPECT_STREQ(fake->display_name, "fake.desktop");
  // A folder of that name elsewhere is nothing special.
  write_file("elsewhere/applications/tool.desktop", "[Desktop Entry]\nType=Application\nName=Tool\nExec=true\n");
  EXPECT_EQ(info(path("elsewhere/applications/tool.desktop"))->flags & DRAVIK_VFS_FILE_FLAGS_EXECUTABLE, 0u);
}

TEST_F(LocalInfoTest, IndexFileStandsInForThePlainListing) {
  write_file("idx/real", "x");
  // The length of 9 is needed for the last line, because a string built from the bare literal
  // would end at the zero byte after "nul". Blank lines, dot entries, names with a slash inside
  // and the name with a zero byte must add nothing.
  write_file("idx/this-directory-raw-index",
             "a/\nb\n\n.\n..\n../escape\nsub/dir\n./b\nc\n" + std::string("nul\0name\n", 9));
  auto p = vfs_path(path("idx"));
  kal::Error error;
  // The null folders argument is what lets the index be used. The folder name is given with a
  // trailing slash here, which must make no difference.
  GList* paths = _dravik_vfs_io_local_list_paths(p.get(), path("idx/").c_str(), TRUE, nullptr, error.out());
  std::map<std::string, guint> hints;
  for (GList* l = paths; l; l = l->next) {
    auto* child = static_cast<DravikVfsPath*>(l->data);
    hints[dravik_vfs_path_get_name(child)] = _dravik_vfs_path_get_type_hint(child);
  }
  dravik_vfs_path_list_free(paths);
  // The hints are the directory entry types, 4 for a folder and 8 for a regular file. Nothing
  // called "a" exists, so its 4 comes from the slash in "a/".
  EXPECT_EQ(hints, (std::map<std::string, guint>{{"a", 4u}, {"b", 8u}, {"c", 8u}}));

  // Job scans (asking for the folders) read the real folder.
  GList* folders = nullptr;
  paths = _dravik_vfs_io_local_list_paths(p.get(), path("idx").c_str(), TRUE, &folders, error.out());
  EXPECT_EQ(g_list_length(paths), 2u);  // real, the index file
  EXPECT_EQ(folders, nullptr);
  dravik_vfs_path_list_free(paths);

  // The records of entries that do not exist are left out without error.
  auto records = list(path("idx"));
  // The full listing takes its names from the index too. None of a, b and c has a file, and "real"
  // is not named there, so no record is left.
  EXPECT_TRUE(records.empty());
  EXPECT_FALSE(error);
}

// Only a regular file is an index: a FIFO of that name (anyone can make one
// in /tmp) is no index and is never opened for waiting, so the folder is
// read as it is.
TEST_F(LocalInfoTest, IndexThatIsNoRegularFileIsIgnored) {
  write_file("fifo/real", "x");
  ASSERT_EQ(mkfifo(path("fifo/this-directory-raw-index").c_str(), 0666), 0);
  auto p = vfs_path(path("fifo"));
  kal::Error error;
  alarm(20);  // a blocking open would hang here with no writer
  GList* paths = _dravik_vfs_io_local_list_paths(p.get(), path("fifo").c_str(), TRUE, nullptr, error.out());
  auto records = list(path("fifo"));
  // The pending alarm has to be cancelled, since its signal would end the whole test program
  // during some later test.
  alarm(0);
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(g_list_length(paths), 2u);  // real, the FIFO itself
  dravik_vfs_path_list_free(paths);
  // The size must be right before the lookups below, because indexing the map with a missing name
  // would insert a null record and type_of would dereference it.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(type_of(records["this-directory-raw-index"].get()), "inode/fifo");
  EXPECT_EQ(type_of(records["real"].get()), "text/plain");
}

// Copying, moving or counting a trashed folder lists it without asking for
// its folders; an index file trashed with it must not stand in for it, or a
// move out of the trash would copy the index's names and delete the rest.
TEST_F(LocalInfoTest, TrashedFoldersAreReadThemselvesNeverTheirIndex) {
  write_file("home/.local/share/Trash/files/dir/real", "x");
  write_file("home/.local/share/Trash/files/dir/this-directory-raw-index", "ghost\nsub/\n");
  write_file("home/.local/share/Trash/info/dir.trashinfo",
             "[Trash Info]\nPath=" + path("dir") + "\nDeletionDate=2026-01-01T00:00:00\n");
  auto item = vfs_path("trash:///0-dir");
  ASSERT_TRUE(item);
  kal::Error error;
  // The same arguments, TRUE and no folders list, make the plain local listing use an index file,
  // so the trash listing has to prevent that itself.
  GList* paths = _dravik_vfs_io_trash_listdir(item.get(), TRUE, nullptr, error.out());
  EXPECT_FALSE(error) << error.message();
  std::vector<std::string> names;
  for (GList* l = paths; l; l = l->next)
    names.push_back(dravik_vfs_path_get_name(static_cast<DravikVfsPath*>(l->data)));
  dravik_vfs_path_list_free(paths);
  std::sort(names.begin(), names.end());
  // A count would prove nothing, as the index also offers two names, "ghost" and "sub". Only the
  // names tell the two sources apart.
  EXPECT_EQ(names, (std::vector<std::string>{"real", "this-directory-raw-index"}));
}

TEST_F(LocalInfoTest, ListPathsFoldersAndRefusals) {
  write_file("lp/file", "x");
  g_mkdir_with_parents(path("lp/dir").c_str(), 0755);
  g_mkdir_with_parents(path("target").c_str(), 0755);
  ASSERT_EQ(symlink(path("target").c_str(), path("lp/dirlink").c_str()), 0);
  ASSERT_EQ(symlink(path("lp").c_str(), path("lplink").c_str()), 0);

  auto p = vfs_path(path("lp"));
  // Following links changes only which entries count as folders: the full list has three entries
  // both times, while dirlink joins the folders only when links are followed.
  for (bool follow : {true, false}) {
    kal::Error error;
    GList* folders = nullptr;
    GList* paths = _dravik_vfs_io_local_list_paths(p.get(), path("lp").c_str(), follow, &folders, error.out());
    EXPECT_EQ(g_list_length(paths), 3u);
    std::vector<std::string> names;
    for (GList* l = folders; l; l = l->next) names.push_back(dravik_vfs_path_get_name(static_cast<DravikVfsPath*>(l->data)));
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {"dir"};
    if (follow) expected.push_back("dirlink");
    EXPECT_EQ(names, expected);
    for (GList* l = paths; l; l = l->next) {
      auto* child = static_cast<DravikVfsPath*>(l->data);
      std::string name = dravik_vfs_path_get_name(child);
      // The hint describes the entry itself, so dirlink stays a link even in the pass that reports
      // it among the folders.
      guint expected = name == "file" ? DT_REG : name == "dir" ? DT_DIR : DT_LNK;
      EXPECT_EQ(_dravik_vfs_path_get_type_hint(child), expected) << name;
    }
    // Only the cells of this list are freed. Its paths are released with the full list on the next
    // line, so the names above must be read before that.
    g_list_free(folders);
    dravik_vfs_path_list_free(paths);
  }

  // A folder name that is a link is refused when links are not followed.
  auto link = vfs_path(path("lplink"));
  kal::Error error;
  EXPECT_EQ(_dravik_vfs_io_local_list_paths(link.get(), path("lplink").c_str(), FALSE, nullptr, error.out()), nullptr);
  ASSERT_TRUE(error);
  // The refused link is reported as "not a folder", the code a caller has to look for, and not as
  // a link error.
  EXPECT_EQ(error->code, G_FILE_ERROR_NOTDIR);
  GList* followed = _dravik_vfs_io_local_list_paths(link.get(), path("lplink").c_str(), TRUE, nullptr, error.out());
  EXPECT_EQ(g_list_length(followed), 3u);
  dravik_vfs_path_list_free(followed);

  // Empty folder: nothing, and no error.
  g_mkdir_with_parents(path("emptydir").c_str(), 0755);
  auto empty = vfs_path(path("emptydir"));
  // A null list means either an empty folder or a failure, so the error has to be checked to tell
  // them apart.
  EXPECT_EQ(_dravik_vfs_io_local_list_paths(empty.get(), path("emptydir").c_str(), TRUE, nullptr, error.out()), nullptr);
  // The same error object still held the refusal from above, so this also relies on out() dropping
  // an old error before the next call.
  EXPECT_FALSE(error);
  EXPECT_EQ(_dravik_vfs_io_local_listdir(empty.get(), error.out(), FALSE), nullptr);
  EXPECT_FALSE(error);

  auto missing = vfs_path(path("missing"));
  EXPECT_EQ(_dravik_vfs_io_local_listdir(missing.get(), error.out(), FALSE), nullptr);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, G_FILE_ERROR_NOENT);
}

TEST_F(LocalInfoTest, FolderWithoutSearchPermission) {
  write_file("locked/inside", "x");
  // With read but no search permission the names could be read but nothing behind them examined.
  // The listing must refuse the folder as a whole instead of returning such names.
  ASSERT_EQ(chmod(path("locked").c_str(), 0600), 0);
  // Root is not stopped by permission bits, so the folder changes owner and the listing runs as an
  // ordinary user.
  kal::test::give_to_unprivileged(root());
  std::string folder = path("locked");
  int status = kal::test::run_unprivileged([&] {
    auto p = kal::adopt(dravik_vfs_path_new(folder.c_str(), nullptr));
    GError* error = nullptr;
    GList* paths = _dravik_vfs_io_local_list_paths(p.get(), folder.c_str(), TRUE, nullptr, &error);
    // The verdict travels back as the status, 0 only for an empty result together with the access
    // error.
    int code = paths == nullptr && error != nullptr && error->code == G_FILE_ERROR_ACCES ? 0 : 1;
    g_clear_error(&error);
    return code;
  });
  EXPECT_EQ(status, 0);
}

TEST_F(LocalInfoTest, ListingLeavesTheWorkingDirectoryAlone) {
  for (int n = 0; n < 50; ++n) write_file("many/f" + std::to_string(n) + ".txt", "x");
  g_mkdir_with_parents(path("elsewhere").c_str(), 0755);
  // The working directory belongs to the whole process, so a listing that changed it, even for a
  // moment, could be seen by the main thread polling below.
  ASSERT_EQ(chdir(path("elsewhere").c_str()), 0);
  std::string folder = path("many");
  std::vector<GThread*> threads;
  for (int t = 0; t < 6; ++t) {
    // The lambda captures nothing because GLib takes a plain function pointer. The folder name
    // goes in through the data pointer and must outlive the threads.
    threads.push_back(g_thread_new("list", [](gpointer data) -> gpointer {
      auto* folder = static_cast<std::string*>(data);
      auto p = kal::adopt(dravik_vfs_path_new(folder->c_str(), nullptr));
      gsize total = 0;
      for (int i = 0; i < 20; ++i) {
        // No error is collected here, so a failed listing shows up only as a total that is too
        // low.
        GList* infos = _dravik_vfs_io_local_listdir(p.get(), nullptr, FALSE);
        total += g_list_length(infos);
        dravik_vfs_info_list_free(infos);
      }
      return GSIZE_TO_POINTER(total);
    }, &folder));
  }
  for (int i = 0; i < 200; ++i) {
    kal::GChars cwd(g_get_current_dir());
    ASSERT_EQ(std::string(cwd.get()), path("elsewhere"));
  }
  // Joining waits for the thread and gives back the count packed into its pointer: 20 listings of
  // 50 files make 1000.
  for (GThread* t : threads) EXPECT_EQ(GPOINTER_TO_SIZE(g_thread_join(t)), 50u * 20u);
}

// A large folder is examined by several threads; its records are those of
// the files one by one, in the order of the plain listing.
TEST_F(LocalInfoTest, LargeFolderMatchesRecordsOneByOne) {
  const std::string dir = path("large");
  g_mkdir_with_parents(dir.c_str(), 0755);
  const char* kinds[] = {".txt", ".desktop", "", ".sh", "~"};
  for (int n = 0; n < 6000; ++n) {
    std::string name = dir + "/e" + std::to_string(n) + kinds[n % 5];
    // Names at multiples of 97 become links. An odd number such as 97 points to e1.desktop, which
    // was written at n = 1, and an even one such as 0 dangles.
    if (n % 97 == 0) {
      ASSERT_EQ(symlink(n % 2 ? "e1.desktop" : "nowhere", name.c_str()), 0);
    } else if (n % 5 == 1) {
      write_file(name, "[Desktop Entry]\nType=Application\nName=Entry " + std::to_string(n) + "\nExec=true\n", 0755);
    } else {
      write_file(name, n % 5 == 3 ? "#!/bin/sh\n" : "text\n", n % 5 == 3 ? 0755 : 0644);
    }
  }
  auto folder = vfs_path(dir);
  kal::Error error;
  // The plain listing supplies the reference order; the loop below walks both lists in step and
  // compares entry by entry.
  GList* paths = _dravik_vfs_io_local_list_paths(folder.get(), dir.c_str(), TRUE, nullptr, error.out());
  GList* infos = _dravik_vfs_io_local_listdir(folder.get(), error.out(), FALSE);
  ASSERT_EQ(g_list_length(infos), 6000u);
  GList* p = paths;
  for (GList* l = infos; l != nullptr; l = l->next, p = p->next) {
    auto* i = static_cast<DravikVfsInfo*>(l->data);
    ASSERT_TRUE(dravik_vfs_path_equal(i->path, p->data));
    auto one = info(dir + "/" + dravik_vfs_path_get_name(i->path));
    // Reading the entries for the listing may have moved their access time.
    auto same = kal::adopt(dravik_vfs_info_copy(one.get()));
    same->atime = i->atime;
    ASSERT_TRUE(dravik_vfs_info_matches(i, same.get())) << dravik_vfs_path_get_name(i->path);
  }
  dravik_vfs_info_list_free(infos);
  dravik_vfs_path_list_free(paths);
}

TEST_F(LocalInfoTest, FolderEmptiness) {
  g_mkdir_with_parents(path("e1").c_str(), 0755);
  write_file("e2/.x", "");
  write_file("e3/a", "");
  EXPECT_TRUE(_dravik_vfs_io_local_folder_is_empty(path("e1").c_str()));
  EXPECT_FALSE(_dravik_vfs_io_local_folder_is_empty(path("e2").c_str()));
  EXPECT_FALSE(_dravik_vfs_io_local_folder_is_empty(path("e3").c_str()));
  // A folder that does not exist also counts as empty, so a true result does not prove that the
  // folder is there.
  EXPECT_TRUE(_dravik_vfs_io_local_folder_is_empty(path("none").c_str()));
}

TEST_F(LocalInfoTest, CustomIconOfADesktopEntry) {
  std::string file = write_file("icon/app.desktop", "[Desktop Entry]\nType=Application\nName=App\nExec=true\nIcon=old\n");
  auto app = info(file);
  EXPECT_STREQ(app->custom_icon, "old");
  kal::Error error;
  // The change has to reach both the record in hand and the file, so the checks that follow look
  // at the record, at a freshly made one and at the text on disk.
  ASSERT_TRUE(dravik_vfs_info_set_custom_icon(app.get(), "new-icon", error.out())) << error.message();
  EXPECT_STREQ(app->custom_icon, "new-icon");
  EXPECT_STREQ(info(file)->custom_icon, "new-icon");
  EXPECT_NE(read_file(file).find("Icon=new-icon"), std::string::npos);

  std::string plain = write_file("icon/plain.txt", "no entry\n");
  // A text file has no desktop entry group to hold an icon, so the call must fail with an error.
  EXPECT_FALSE(dravik_vfs_info_set_custom_icon(info(plain).get(), "x", error.out()));
  EXPECT_TRUE(error);
}

TEST_F(LocalInfoTest, RecordOperations) {
  write_file("r/a.txt", "one");
  ASSERT_EQ(symlink("a.txt", path("r/l").c_str()), 0);
  auto a = info(path("r/a.txt"));
  auto again = info(path("r/a.txt"));
  EXPECT_TRUE(dravik_vfs_info_matches(a.get(), again.get()));

  // The copy owns its display name; each record frees its own once.
  DravikVfsInfo* copy = dravik_vfs_info_copy(a.get());
  // For a plain ASCII name the display name is the path's own memory. The copy must not share that
  // pointer, or freeing the copy's name would damage the path.
  EXPECT_NE(copy->display_name, a->display_name);
  EXPECT_STREQ(copy->display_name, a->display_name);
  EXPECT_TRUE(dravik_vfs_info_matches(copy, a.get()));
  // The record owns its icon string, so the old one is freed before the replacement, which must
  // come from g_strdup for the same reason.
  g_free(copy->custom_icon);
  copy->custom_icon = g_strdup("other");  // not compared
  EXPECT_TRUE(dravik_vfs_info_matches(copy, a.get()));
  copy->size += 1;
  EXPECT_FALSE(dravik_vfs_info_matches(copy, a.get()));
  dravik_vfs_info_unref(copy);

  write_file("r/a.txt", "longer");
  // The first record still says 3 bytes while the file now has 6. A record is a snapshot and does
  // not follow the file.
  EXPECT_FALSE(dravik_vfs_info_matches(info(path("r/a.txt")).get(), a.get()));
  // The fast record has no size to contradict the old one, so it matches even though the file
  // changed. A fast listing cannot be used to detect new content.
  EXPECT_TRUE(dravik_vfs_info_matches(info(path("r/a.txt"), true).get(), a.get()));

  kal::Error error;
  kal::GChars target(dravik_vfs_info_read_link(info(path("r/l")).get(), error.out()));
  // The link's text comes back as stored, relative and unresolved, and the caller owns the string.
  EXPECT_STREQ(target.get(), "a.txt");
  EXPECT_EQ(dravik_vfs_info_get_metadata(a.get(), DRAVIK_VFS_METADATA_TRASH_ORIGINAL_PATH, error.out()), nullptr);
  EXPECT_STREQ(error.message(), "Operation not supported");

  guint64 free_space = 0;
  EXPECT_TRUE(dravik_vfs_info_get_free_space(a.get(), &free_space));
  EXPECT_GT(free_space, 0u);

  struct Rename {
    const char* name;
    // A new name must be a single path component: "a/b" would put the file into another folder,
    // and an empty name leaves nothing to call it.
    const char* message;
  } renames[] = {{"", "Invalid file name"}, {"a/b", "Invalid file name"}};
  for (const Rename& r : renames) {
    EXPECT_FALSE(dravik_vfs_info_rename(a.get(), r.name, error.out()));
    EXPECT_STREQ(error.message(), r.message);
  }
  auto trash = kal::adopt(dravik_vfs_path_get_for_trash());
  auto trashed = kal::adopt(dravik_vfs_path_relative(trash.get(), "x"));
  DravikVfsInfo* fake = dravik_vfs_info_copy(a.get());
  dravik_vfs_path_unref(fake->path);
  // The record drops one reference to its path when it is freed, so the replacement needs a
  // reference of its own beside the one that "trashed" holds.
  fake->path = dravik_vfs_path_ref(trashed.get());
  EXPECT_FALSE(dravik_vfs_info_rename(fake, "y", error.out()));
  EXPECT_STREQ(error.message(), "Only local files may be renamed");
  dravik_vfs_info_unref(fake);

  EXPECT_EQ(dravik_vfs_info_get_type(), dravik_vfs_info_get_type());
  auto missing = vfs_path(path("r/missing"));
  // This calls the layer directly because the info() helper would record the expected failure as a
  // test failure.
  EXPECT_EQ(dravik_vfs_info_new_for_path(missing.get(), error.out()), nullptr);
  EXPECT_EQ(error->code, G_FILE_ERROR_NOENT);
}

}  // namespace
