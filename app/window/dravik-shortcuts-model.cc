/*
 * Keeps one flat list of rows, made of fixed folders, shown volumes, a separator and bookmarks,
 * and presents it as a GtkTreeModel. Bookmark rows are tied to the lines of a bookmarks file: an
 * edit changes the rows and the parsed lines first, then commit makes the same change to the file
 * on disk. News from the folder monitor goes through refresh, which rebuilds the bookmark rows
 * when the file holds other bytes than the model knows. Volumes move between the rows and a hidden
 * list as their state changes. Because commit may rebuild and free bookmark rows, it has to be the
 * last step of an edit.
 */
#include "app/window/dravik-shortcuts-model.h"

#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "app/core/dravik-model-rows.h"
#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "config/velk-resource.h"
#include "config/velk-utils.h"
#include "vfs/io/dravik-vfs-monitor.h"
#include "vfs/volumes/dravik-vfs-volume-manager.h"
#include "widgets/ruk-utils.h"

namespace {

// The file of GTK 2 programs in the home folder, and the one of today's
// desktop below the configuration folder. The second one is read when it
// exists; when both exist, both get every change.
constexpr const char* kBookmarksName = ".gtk-bookmarks";
constexpr const char* kConfigFolder = "gtk-3.0";
constexpr const char* kConfigName = "gtk-3.0/bookmarks";

struct Shortcut;

// One line of the bookmarks file as it was read or is to be written.
struct Line {
  std::string text;        // without its line end
  bool terminated = true;  // ended by "\n"
  // NULL for a line that gave no row, such as a blank one or one whose folder is missing. Such
  // lines stay in the list, so that writing the file does not lose them.
  Shortcut* row = nullptr;
};
using Lines = std::list<Line>;

// One row of the model. Fixed folders and bookmarks hold a file, volume rows hold a volume, and
// the separator holds neither; a default-made Shortcut is the separator.
struct Shortcut {
  DravikShortcutKind kind = DRAVIK_SHORTCUT_KIND_SEPARATOR;
  kal::GChars name;  // the row's own name, or NULL
  // The name as shown: the own name made valid UTF-8 (a file written by
  // another program may hold any bytes).
  kal::GChars display_name;
  DravikFile* file = nullptr;         // one reference
  DravikVfsVolume* volume = nullptr;  // one reference
  // Both handler ids are set by insert_row and used by release_row, so a row with a file must have
  // been inserted before it may be released.
  gulong changed_id = 0;
  gulong destroy_id = 0;
  // Bookmarks: the URI as its line has it, and the line.
  std::string uri;
  // Valid while has_line is true. Lines is a std::list, so this iterator survives inserting,
  // splicing and erasing of other lines.
  Lines::iterator line;
  bool has_line = false;
};

struct Private {
  std::vector<Shortcut*> rows;
  GList* hidden_volumes = nullptr;  // one reference each
  // Plain pointers without references. Each followed volume is also held by either its row or the
  // hidden list.
  std::vector<DravikVfsVolume*> followed;  // volumes with our "changed" handler
  kal::Ref<DravikVfsVolumeManager> volume_manager;
  kal::Connection volumes_added;
  kal::Connection volumes_removed;
  kal::Ref<DravikVfsMonitor> monitor;
  DravikVfsMonitorHandle* watch = nullptr;         // the home folder
  DravikVfsMonitorHandle* config_watch = nullptr;  // the configuration folder
  DravikVfsMonitorHandle* gtk3_watch = nullptr;    // its "gtk-3.0"
  kal::Ref<DravikVfsPath> bookmarks_path;          // ~/.gtk-bookmarks
  kal::Ref<DravikVfsPath> gtk3_folder_path;
  kal::Ref<DravikVfsPath> gtk3_path;
  std::string old_file_name;
  std::string gtk3_file_name;
  // The file read last: the new one when it existed, else the old one.
  std::string file_name;
  // Set by a write that got as far as the rename; the next notification
  // clears it.
  bool own_write_pending = false;
  Lines lines;
  // The file's bytes as last read or written ("" for no file): a
  // notification while the file still holds them is no change.
  std::string known;
  // Picked once when the model is made and left unchanged, so an iterator stays usable for as long
  // as its row exists.
  gint stamp = 0;
};

}  // namespace

struct _DravikShortcutsModel {
  GObject parent;
  Private* priv;
};

static void dravik_shortcuts_model_tree_model_init(GtkTreeModelIface* iface);
static void dravik_shortcuts_model_drag_source_init(GtkTreeDragSourceIface* iface);

G_DEFINE_TYPE_WITH_CODE(DravikShortcutsModel, dravik_shortcuts_model, G_TYPE_OBJECT,
                        G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_MODEL, dravik_shortcuts_model_tree_model_init)
                            G_IMPLEMENT_INTERFACE(GTK_TYPE_TREE_DRAG_SOURCE, dravik_shortcuts_model_drag_source_init))

namespace {

DravikShortcutsModel* default_model = nullptr;

Private* priv_of(gpointer model) { return DRAVIK_SHORTCUTS_MODEL(model)->priv; }

// Searches by pointer and does not look into the row, so it also answers -1 for NULL and for a row
// that has left the list.
gint index_of(Private* priv, Shortcut* row) {
  auto it = std::find(priv->rows.begin(), priv->rows.end(), row);
  return it == priv->rows.end() ? -1 : gint(it - priv->rows.begin());
}

// The iterator carries the row itself and not its position, which is why inserting or moving other
// rows does not upset it.
void set_iter(Private* priv, GtkTreeIter* iter, Shortcut* row) { _dravik_model_rows_set_iter(iter, priv->stamp, row); }

Shortcut* row_of(Private* priv, GtkTreeIter* iter) {
  // An iterator with another stamp belongs to some other model, and its user_data must not be read
  // as a Shortcut.
  if (iter == nullptr || iter->stamp != priv->stamp) return nullptr;
  return static_cast<Shortcut*>(iter->user_data);
}

GtkTreePath* path_at(gint index) { return gtk_tree_path_new_from_indices(index, -1); }

gint index_of_path(GtkTreePath* path) {
  if (path == nullptr || gtk_tree_path_get_depth(path) < 1) return -1;
  return gtk_tree_path_get_indices(path)[0];
}

void set_display_name(Shortcut* row) {
  // Without an own name there is nothing to show here; get_value then falls back to the display
  // name of the file.
  if (row->name == nullptr) {
    row->display_name.reset();
    return;
  }
  const gchar* end = nullptr;
  if (g_utf8_validate(row->name.get(), -1, &end))
    row->display_name.reset(g_strdup(row->name.get()));
  else
    row->display_name.reset(g_utf8_make_valid(row->name.get(), -1));
}

void emit_changed(DravikShortcutsModel* model, Shortcut* row) {
  Private* priv = model->priv;
  gint index = index_of(priv, row);
  if (index < 0) return;
  _dravik_model_rows_emit(GTK_TREE_MODEL(model), gtk_tree_model_row_changed, path_at(index), priv->stamp, row);
}

// ---- The bookmarks file ------------------------------------------------

std::string render(const Lines& lines) {
  // Together with split_lines this gives back the same bytes for an unchanged list. If "c" is
  // added after the unterminated "b" of "a\nb", the result is "a\nb\nc\n".
  std::string out;
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    out += it->text;
    // A last line without its line end keeps it so, unless lines follow.
    if (it->terminated || std::next(it) != lines.end()) out += '\n';
  }
  return out;
}

Lines split_lines(const std::string& contents) {
  Lines lines;
  gsize start = 0;
  // The contents "a\n" give one line and no empty one after it, while "a\nb" gives two, the second
  // marked as not terminated. Empty contents give no lines.
  while (start < contents.size()) {
    gsize end = contents.find('\n', start);
    Line line;
    if (end == std::string::npos) {
      line.text.assign(contents, start, std::string::npos);
      line.terminated = false;
      start = contents.size();
    } else {
      // A carriage return before the line end stays part of the text, so it is written back as it
      // was; parse_line strips it as a blank.
      line.text.assign(contents, start, end - start);
      start = end + 1;
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

bool read_whole(const std::string& file_name, std::string* contents) {
  gchar* data = nullptr;
  gsize length = 0;
  // On failure CONTENTS is left as it was, so callers that treat a missing file as empty clear it
  // themselves.
  if (!g_file_get_contents(file_name.c_str(), &data, &length, nullptr)) return false;
  contents->assign(data, length);
  g_free(data);
  return true;
}

// Replaces FILE_NAME by BYTES through a temporary file and a rename. A
// failed write leaves the old file as it was. RENAMING is set once the
// rename was tried.
bool replace_file(const std::string& file_name, const std::string& bytes, bool* renaming) {
  // The temporary file lies beside the target, so the rename stays within one folder and readers
  // see either the old contents or the new ones.
  std::string name = file_name + ".XXXXXX";
  std::vector<gchar> temporary(name.begin(), name.end());
  // g_mkstemp_full fills in the X characters in place and needs a writable, null-terminated
  // buffer.
  temporary.push_back('\0');
  int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    int saved = errno;
    g_warning("Failed to open `%s' for writing: %s", temporary.data(), g_strerror(saved));
    return false;
  }
  bool ok = kal::write_all(fd, bytes);
  // Kept at once, because the calls that follow may overwrite errno before the warning is printed.
  int saved = errno;
  // The data is on the disk before the name points to it; a file system
  // that cannot sync (EINVAL) is no failure.
  if (ok && fsync(fd) != 0 && errno != EINVAL && errno != EROFS) {
    ok = false;
    saved = errno;
  }
  // The descriptor is closed whatever happened before. A close error counts as a failed write too,
  // but it does not replace the reason of an earlier failure.
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    g_warning("Failed to write `%s': %s", file_name.c_str(), g_strerror(saved));
    g_unlink(temporary.data());
    return false;
  }
  *renaming = true;
  if (g_rename(temporary.data(), file_name.c_str()) != 0) {
    saved = errno;
    g_warning("Failed to write `%s': %s", file_name.c_str(), g_strerror(saved));
    g_unlink(temporary.data());
    return false;
  }
  return true;
}

// URI and name of a line, blanks around both stripped; FALSE for a line of
// blanks only.
bool parse_line(const std::string& text, std::string* uri, std::string* name) {
  auto blank = [](char c) { return g_ascii_isspace(c) != 0; };
  gsize begin = 0;
  gsize end = text.size();
  while (begin < end && blank(text[begin])) ++begin;
  while (end > begin && blank(text[end - 1])) --end;
  if (begin == end) return false;
  gsize uri_end = begin;
  while (uri_end < end && !blank(text[uri_end])) ++uri_end;
  gsize name_begin = uri_end;
  while (name_begin < end && blank(text[name_begin])) ++name_begin;
  uri->assign(text, begin, uri_end - begin);
  name->assign(text, name_begin, end - name_begin);
  return true;
}

// The folder a line names, or NULL (other schemes, missing folders, files).
DravikFile* folder_of_line(const std::string& text, std::string* uri, std::string* name) {
  // URI and NAME are filled in as soon as the line parses, even when no folder comes of it. A
  // returned file carries a reference that the caller must release.
  if (!parse_line(text, uri, name)) return nullptr;
  auto path = kal::adopt(dravik_vfs_path_new(uri->c_str(), nullptr));
  if (!path) return nullptr;
  auto file = kal::adopt(dravik_file_get_for_path(path.get(), nullptr));
  if (!file || !dravik_file_is_directory(file.get())) return nullptr;
  return file.release();
}

// One change of the bookmarks, as it is made to any version of a file:
// lines are found by the folder they name, so the change made to the rows
// is made the same way to a file that another program changed meanwhile,
// and to the second file.
struct Change {
  enum Kind { ADD, REMOVE, MOVE, RENAME } kind;
  std::string uri;     // the folder it is about
  std::string before;  // ADD, MOVE: the folder whose line comes next; "" for the end
  std::string name;    // RENAME: the new name, "" for none
};

// Compares paths and not the text of the URIs. It does not ask whether the folder exists, so lines
// of missing folders are found as well.
bool names_folder(const Line& line, DravikVfsPath* folder) {
  std::string uri;
  std::string name;
  if (!parse_line(line.text, &uri, &name)) return false;
  auto path = kal::adopt(dravik_vfs_path_new(uri.c_str(), nullptr));
  return path && dravik_vfs_path_equal(path.get(), folder);
}

Lines::iterator first_line_of(Lines& lines, const std::string& uri) {
  auto folder = kal::adopt(dravik_vfs_path_new(uri.c_str(), nullptr));
  if (!folder) return lines.end();
  return std::find_if(lines.begin(), lines.end(), [&](const Line& line) { return names_folder(line, folder.get()); });
}

Lines::iterator place_before(Lines& lines, const std::string& before) {
  // A neighbour that the given list does not have also leads to the end, so a change made to a
  // file without that folder is still placed, just last.
  return before.empty() ? lines.end() : first_line_of(lines, before);
}

void apply(const Change& change, Lines& lines) {
  auto line = first_line_of(lines, change.uri);
  switch (change.kind) {
    case Change::ADD:
      // Older lines of the folder give way to the new one, as they do in
      // the rows.
      while (line != lines.end()) {
        // The erased iterator is dead, so the search starts anew from the first line. The place
        // for the new line is looked up after this loop for the same reason.
        lines.erase(line);
        line = first_line_of(lines, change.uri);
      }
      lines.insert(place_before(lines, change.before), Line{change.uri, true, nullptr});
      break;
    case Change::REMOVE:
      if (line != lines.end()) lines.erase(line);
      break;
    case Change::MOVE:
      // Splicing relinks the existing node, so the line keeps its text, including its name and
      // spacing.
      if (line != lines.end()) lines.splice(place_before(lines, change.before), lines, line);
      break;
    case Change::RENAME:
      if (line != lines.end()) {
        std::string uri;
        std::string name;
        parse_line(line->text, &uri, &name);
        line->text = change.name.empty() ? uri : uri + " " + change.name;
      }
      break;
  }
}

// The folder of the next row after INDEX that has a line, or "".
std::string next_line_uri(Private* priv, gint index) {
  // Rows without a line, such as volumes, are passed over, since a file has no place to put a
  // change relative to them.
  for (gsize i = gsize(index) + 1; i < priv->rows.size(); ++i)
    if (priv->rows[i]->has_line) return priv->rows[i]->uri;
  return std::string();
}

bool exists(const std::string& file_name) { return g_file_test(file_name.c_str(), G_FILE_TEST_EXISTS); }

// The file to read: today's when it exists, else the old one.
const std::string& chosen_file(Private* priv) {
  return exists(priv->gtk3_file_name) ? priv->gtk3_file_name : priv->old_file_name;
}

// ---- Rows ---------------------------------------------------------------

void on_file_changed(DravikFile* file, DravikShortcutsModel* model);
void on_file_destroy(DravikFile* file, DravikShortcutsModel* model);

// Takes ownership of the row. The signal goes out after the row is in the vector, since views may
// ask the model for it while they handle the insertion.
void insert_row(DravikShortcutsModel* model, Shortcut* row, gint index) {
  Private* priv = model->priv;
  if (row->file != nullptr) {
    dravik_file_watch(row->file);
    row->changed_id = g_signal_connect(row->file, "changed", G_CALLBACK(on_file_changed), model);
    row->destroy_id = g_signal_connect(row->file, "destroy", G_CALLBACK(on_file_destroy), model);
  }
  // An index past the end appends and a negative one inserts at the front.
  index = CLAMP(index, 0, gint(priv->rows.size()));
  priv->rows.insert(priv->rows.begin() + index, row);
  _dravik_model_rows_emit(GTK_TREE_MODEL(model), gtk_tree_model_row_inserted, path_at(index), priv->stamp, row);
}

// Undoes what insert_row and the row's maker set up. The handlers carry a plain model pointer, so
// they are cut before the file's reference is dropped.
void release_row(Shortcut* row) {
  if (row->file != nullptr) {
    g_signal_handler_disconnect(row->file, row->changed_id);
    g_signal_handler_disconnect(row->file, row->destroy_id);
    dravik_file_unwatch(row->file);
    g_object_unref(row->file);
  }
  if (row->volume != nullptr) g_object_unref(row->volume);
  delete row;
}

// Takes the row out; with DROP_LINE its line leaves the lines too (the
// caller commits that change).
void remove_row(DravikShortcutsModel* model, Shortcut* row, bool drop_line) {
  Private* priv = model->priv;
  gint index = index_of(priv, row);
  if (index < 0) return;
  priv->rows.erase(priv->rows.begin() + index);
  // Without DROP_LINE the line stays and merely forgets its row. A folder that vanishes for a
  // while thus leaves the list but keeps its entry in the file.
  if (row->has_line) {
    if (drop_line)
      priv->lines.erase(row->line);
    else
      row->line->row = nullptr;
  }
  // The path names the place the row had, and GTK expects this signal once the row is already gone
  // from the model. The row's memory is freed after the views have been told.
  GtkTreePath* path = path_at(index);
  gtk_tree_model_row_deleted(GTK_TREE_MODEL(model), path);
  gtk_tree_path_free(path);
  release_row(row);
}

Shortcut* new_bookmark(DravikFile* file, const std::string& uri, const gchar* name) {
  auto* row = new Shortcut();
  row->kind = DRAVIK_SHORTCUT_KIND_BOOKMARK;
  row->file = DRAVIK_FILE(g_object_ref(file));
  row->uri = uri;
  // An empty name counts as none, so the folder's own display name is shown.
  if (name != nullptr && *name != '\0') row->name.reset(g_strdup(name));
  set_display_name(row);
  return row;
}

// Appends a bookmark row for every line that names a folder.
void read_lines(DravikShortcutsModel* model, const std::string& contents) {
  Private* priv = model->priv;
  // Replaces all lines at once, so no row may still point into the old list at this point; reload
  // takes the bookmark rows out beforehand.
  priv->lines = split_lines(contents);
  for (auto it = priv->lines.begin(); it != priv->lines.end(); ++it) {
    std::string uri;
    std::string name;
    auto file = kal::adopt(folder_of_line(it->text, &uri, &name));
    // The line is kept although it gives no row, and its row pointer stays NULL.
    if (!file) continue;
    Shortcut* row = new_bookmark(file.get(), uri, name.c_str());
    row->line = it;
    row->has_line = true;
    it->row = row;
    insert_row(model, row, gint(priv->rows.size()));
  }
}

void reload(DravikShortcutsModel* model, const std::string& contents) {
  Private* priv = model->priv;
  // Walks from the end, so removing a row does not shift those still to be visited. The rows must
  // go before read_lines swaps the list, because remove_row writes to the line of each row.
  for (gint i = gint(priv->rows.size()) - 1; i >= 0; --i) {
    Shortcut* row = priv->rows[gsize(i)];
    if (row->kind == DRAVIK_SHORTCUT_KIND_BOOKMARK) remove_row(model, row, false);
  }
  priv->known = contents;
  read_lines(model, contents);
}

// Makes CHANGE, already made to the rows and their lines, to the file on
// disk: under the file's lock, to the file as it is now. When another
// program changed it since it was read, the change is made to that
// version, and the rows follow what the file then holds. When both files
// exist, the other one gets the same change.
void commit(DravikShortcutsModel* model, const Change& change) {
  Private* priv = model->priv;
  bool outside = false;
  std::string bytes;
  {
    // The lock covers the reading as well as the writing, so that another user of the same lock
    // cannot change the file between the two.
    kal::FileLock lock(priv->file_name);
    std::string disk;
    // A missing or unreadable file counts as an empty one.
    if (!read_whole(priv->file_name, &disk)) disk.clear();
    // The rows are out of date when the disk holds other bytes than were last read or written. The
    // change is then replayed on the disk's version; otherwise the model's own lines, which the
    // caller has already changed, are written.
    outside = disk != priv->known;
    if (outside) {
      Lines lines = split_lines(disk);
      apply(change, lines);
      bytes = render(lines);
    } else {
      bytes = render(priv->lines);
    }
    bool renaming = false;
    // When the change makes no difference to the bytes, nothing is written and the file keeps its
    // inode.
    if (bytes == disk || replace_file(priv->file_name, bytes, &renaming)) {
      if (bytes != disk) priv->own_write_pending = true;
      priv->known = bytes;
    } else {
      if (renaming) priv->own_write_pending = true;
      // A failed write leaves the file at its former contents, so a reload below shows those and
      // not the change.
      bytes = disk;
    }
  }
  // Frees and rebuilds every bookmark row, so no caller may touch a row after commit. It runs
  // after the lock is given up, since views react to the row signals.
  if (outside) reload(model, bytes);

  const std::string& other = priv->file_name == priv->gtk3_file_name ? priv->old_file_name : priv->gtk3_file_name;
  // The second file is updated when it is there but not created. Nothing is mirrored either when
  // the first file does not exist, for instance after a failed first write.
  if (!exists(priv->file_name) || !exists(other)) return;
  kal::FileLock lock(other);
  std::string disk;
  if (!read_whole(other, &disk)) return;
  Lines lines = split_lines(disk);
  // The other file may hold quite different bookmarks, so it gets the single change and not a copy
  // of the first. Its bytes are not kept in known, which describes file_name alone.
  apply(change, lines);
  std::string mirrored = render(lines);
  bool renaming = false;
  if (mirrored != disk) replace_file(other, mirrored, &renaming);
}

// Reads the file that is now the one to read, when it holds other bytes
// than the model knows (or another file became the one to read).
void refresh(DravikShortcutsModel* model) {
  Private* priv = model->priv;
  const std::string& chosen = chosen_file(priv);
  std::string contents;
  // A file that is gone or cannot be read leaves no bookmarks, which takes their rows out of the
  // list.
  if (!read_whole(chosen, &contents)) contents.clear();
  // The echo of our own write, or news that changed nothing.
  if (chosen == priv->file_name && contents == priv->known) return;
  priv->file_name = chosen;
  reload(model, contents);
}

void watch_gtk3_folder(DravikShortcutsModel* model);

void on_bookmarks_event(DravikVfsMonitor*, DravikVfsMonitorHandle*, DravikVfsMonitorEvent, DravikVfsPath*,
                        DravikVfsPath* event_path, gpointer data) {
  auto* model = DRAVIK_SHORTCUTS_MODEL(data);
  Private* priv = model->priv;
  // The folders are watched, so that a file replaced by a rename or
  // created later is seen; only news of the bookmarks files counts (and of
  // today's folder, which a chooser makes with its first bookmark).
  if (event_path == nullptr) return;
  // After the watch is set up, control goes on to the refresh, because the bookmarks file may have
  // been written before the new folder was being watched.
  if (priv->gtk3_folder_path && dravik_vfs_path_equal(event_path, priv->gtk3_folder_path.get())) {
    watch_gtk3_folder(model);
  } else if (!dravik_vfs_path_equal(event_path, priv->bookmarks_path.get()) &&
             !(priv->gtk3_path && dravik_vfs_path_equal(event_path, priv->gtk3_path.get()))) {
    return;
  }
  priv->own_write_pending = false;
  refresh(model);
}

void watch_gtk3_folder(DravikShortcutsModel* model) {
  Private* priv = model->priv;
  // At most one watch is made, so this can be called on each event that concerns the folder. While
  // the folder does not exist, it simply waits for the next event.
  if (priv->gtk3_watch != nullptr || !priv->gtk3_folder_path) return;
  kal::GChars folder(dravik_vfs_path_dup_string(priv->gtk3_folder_path.get()));
  if (folder == nullptr || !g_file_test(folder.get(), G_FILE_TEST_IS_DIR)) return;
  priv->gtk3_watch =
      dravik_vfs_monitor_add_directory(priv->monitor.get(), priv->gtk3_folder_path.get(), on_bookmarks_event, model);
}

void on_file_destroy(DravikFile* file, DravikShortcutsModel* model) {
  Private* priv = model->priv;
  // One file can be held by several rows, for instance a fixed one and a bookmark. The walk runs
  // from the end because remove_row shortens the vector, and the lines stay in the file.
  for (gint i = gint(priv->rows.size()) - 1; i >= 0; --i)
    if (priv->rows[gsize(i)]->file == file) remove_row(model, priv->rows[gsize(i)], false);
}

void on_file_changed(DravikFile* file, DravikShortcutsModel* model) {
  Private* priv = model->priv;
  bool is_folder = dravik_file_is_directory(file);
  // The rows are gathered first, because remove_row changes the vector that the search loop walks
  // over.
  std::vector<Shortcut*> rows;
  for (Shortcut* row : priv->rows)
    if (row->file == file) rows.push_back(row);
  for (Shortcut* row : rows) {
    // A path that is no longer a folder loses its rows, fixed ones included, while a bookmark's
    // line stays and can give a row again at a later reload.
    if (!is_folder)
      remove_row(model, row, false);
    else
      emit_changed(model, row);
  }
}

// ---- Volumes ----------------------------------------------------------

bool shown(DravikVfsVolume* volume) {
  // A fixed disk is not shown even when present, nor is a removable drive without anything
  // present.
  return dravik_vfs_volume_is_removable(volume) && dravik_vfs_volume_is_present(volume);
}

Shortcut* row_of_volume(Private* priv, DravikVfsVolume* volume) {
  for (Shortcut* row : priv->rows)
    if (row->volume == volume) return row;
  return nullptr;
}

// Moves a volume between the hidden list and the rows. A volume is in one of the two, and the
// hidden list is looked at first.
void on_volume_changed(DravikVfsVolume* volume, DravikShortcutsModel* model) {
  Private* priv = model->priv;
  if (GList* hidden = g_list_find(priv->hidden_volumes, volume)) {
    if (!shown(volume)) return;
    priv->hidden_volumes = g_list_delete_link(priv->hidden_volumes, hidden);
    auto* row = new Shortcut();
    row->kind = DRAVIK_SHORTCUT_KIND_VOLUME;
    row->volume = volume;  // the hidden list's reference
    // The place is after the last fixed folder or volume: with four fixed folders and one volume
    // before the separator, the new row gets index 5.
    gint index = 0;
    while (index < gint(priv->rows.size()) && priv->rows[gsize(index)]->kind != DRAVIK_SHORTCUT_KIND_SEPARATOR &&
           priv->rows[gsize(index)]->kind != DRAVIK_SHORTCUT_KIND_BOOKMARK)
      ++index;
    insert_row(model, row, index);
    return;
  }
  Shortcut* row = row_of_volume(priv, volume);
  if (row == nullptr) return;
  if (shown(volume)) {
    emit_changed(model, row);
    return;
  }
  // The hidden list takes its own reference before remove_row drops the one of the row, so the
  // volume is held throughout.
  priv->hidden_volumes = g_list_prepend(priv->hidden_volumes, g_object_ref(volume));
  remove_row(model, row, false);
}

void follow_volume(DravikShortcutsModel* model, DravikVfsVolume* volume) {
  Private* priv = model->priv;
  // The handler and the entry in followed go together; unfollow_volume and the finalizer rely on
  // that entry to find the handlers to disconnect.
  g_signal_connect(volume, "changed", G_CALLBACK(on_volume_changed), model);
  priv->followed.push_back(volume);
}

void unfollow_volume(DravikShortcutsModel* model, DravikVfsVolume* volume) {
  Private* priv = model->priv;
  auto it = std::find(priv->followed.begin(), priv->followed.end(), volume);
  if (it == priv->followed.end()) return;
  priv->followed.erase(it);
  g_signal_handlers_disconnect_by_func(volume, reinterpret_cast<gpointer>(on_volume_changed), model);
}

void on_volumes_added(DravikVfsVolumeManager*, GList* volumes, DravikShortcutsModel* model) {
  Private* priv = model->priv;
  for (GList* lp = volumes; lp != nullptr; lp = lp->next) {
    auto* volume = DRAVIK_VFS_VOLUME(lp->data);
    // A new volume starts out hidden, and the call of on_volume_changed below turns it into a row
    // if it should be seen. That way the placing and the passing on of the reference are done in
    // one spot.
    priv->hidden_volumes = g_list_prepend(priv->hidden_volumes, g_object_ref(volume));
    follow_volume(model, volume);
    on_volume_changed(volume, model);
  }
}

void on_volumes_removed(DravikVfsVolumeManager*, GList* volumes, DravikShortcutsModel* model) {
  Private* priv = model->priv;
  for (GList* lp = volumes; lp != nullptr; lp = lp->next) {
    auto* volume = DRAVIK_VFS_VOLUME(lp->data);
    // The handler goes first, so that a late "changed" cannot reach a volume that is about to be
    // released.
    unfollow_volume(model, volume);
    if (GList* hidden = g_list_find(priv->hidden_volumes, volume)) {
      priv->hidden_volumes = g_list_delete_link(priv->hidden_volumes, hidden);
      g_object_unref(volume);
    } else if (Shortcut* row = row_of_volume(priv, volume)) {
      remove_row(model, row, false);
    }
  }
}

void append_fixed(DravikShortcutsModel* model, DravikVfsPath* path) {
  // A folder without a path or a file is left out, so the number of fixed rows can vary and code
  // must not rely on their positions.
  if (path == nullptr) return;
  auto file = kal::adopt(dravik_file_get_for_path(path, nullptr));
  if (!file) return;
  auto* row = new Shortcut();
  row->kind = DRAVIK_SHORTCUT_KIND_FIXED_FOLDER;
  row->file = file.release();
  insert_row(model, row, gint(model->priv->rows.size()));
}

}  // namespace

static void dravik_shortcuts_model_init(DravikShortcutsModel* model) {
  auto* priv = new Private();
  model->priv = priv;
  priv->stamp = g_random_int();

  priv->volume_manager = kal::adopt(dravik_vfs_volume_manager_get_default());
  priv->volumes_added = kal::Connection(
      priv->volume_manager.get(),
      g_signal_connect(priv->volume_manager.get(), "volumes-added", G_CALLBACK(on_volumes_added), model));
  priv->volumes_removed = kal::Connection(
      priv->volume_manager.get(),
      g_signal_connect(priv->volume_manager.get(), "volumes-removed", G_CALLBACK(on_volumes_removed), model));

  // The calls append in display order: home, trash, desktop and file system root, if each of them
  // can be had.
  auto home = kal::adopt(dravik_vfs_path_get_for_home());
  append_fixed(model, home.get());
  append_fixed(model, kal::adopt(dravik_vfs_path_get_for_trash()).get());
  kal::GChars desktop_name(g_build_filename(velk_get_homedir(), "Desktop", nullptr));
  auto desktop = kal::adopt(dravik_vfs_path_new(desktop_name.get(), nullptr));
  if (!desktop) desktop = kal::adopt(dravik_vfs_path_relative(home.get(), "Desktop"));
  append_fixed(model, desktop.get());
  append_fixed(model, kal::adopt(dravik_vfs_path_get_for_root()).get());

  for (GList* lp = dravik_vfs_volume_manager_get_volumes(priv->volume_manager.get()); lp != nullptr; lp = lp->next) {
    // Each volume is followed, shown or not, because its "changed" signal is what later brings it
    // in or takes it out.
    auto* volume = DRAVIK_VFS_VOLUME(lp->data);
    follow_volume(model, volume);
    if (shown(volume)) {
      auto* row = new Shortcut();
      row->kind = DRAVIK_SHORTCUT_KIND_VOLUME;
      row->volume = DRAVIK_VFS_VOLUME(g_object_ref(volume));
      insert_row(model, row, gint(priv->rows.size()));
    } else {
      priv->hidden_volumes = g_list_append(priv->hidden_volumes, g_object_ref(volume));
    }
  }

  // A new Shortcut has the separator kind by default. It goes in after the volumes and before any
  // bookmark is read, and on_volume_changed uses it to find the end of the volumes.
  insert_row(model, new Shortcut(), gint(priv->rows.size()));

  priv->bookmarks_path = kal::adopt(dravik_vfs_path_relative(home.get(), kBookmarksName));
  kal::GChars file_name(g_build_filename(velk_get_homedir(), kBookmarksName, nullptr));
  priv->old_file_name = file_name.get();
  priv->monitor = kal::adopt(dravik_vfs_monitor_get_default());
  priv->watch = dravik_vfs_monitor_add_directory(priv->monitor.get(), home.get(), on_bookmarks_event, model);
  kal::GChars config(velk_resource_save_location(VELK_RESOURCE_CONFIG, nullptr, FALSE));
  auto config_path = kal::adopt(dravik_vfs_path_new(config.get(), nullptr));
  // Without a configuration path the gtk3 members stay unset, and the file in the home folder is
  // the one that is used.
  if (config_path) {
    priv->gtk3_folder_path = kal::adopt(dravik_vfs_path_relative(config_path.get(), kConfigFolder));
    priv->gtk3_path = kal::adopt(dravik_vfs_path_relative(priv->gtk3_folder_path.get(), "bookmarks"));
    priv->gtk3_file_name = kal::GChars(g_build_filename(config.get(), kConfigName, nullptr)).get();
    // A chooser makes "gtk-3.0" with its first bookmark: the folder above
    // tells when.
    priv->config_watch =
        dravik_vfs_monitor_add_directory(priv->monitor.get(), config_path.get(), on_bookmarks_event, model);
    watch_gtk3_folder(model);
  }
  // Chosen after the watches are in place, so a change made while the file is read still brings a
  // notification, which refresh then compares with known.
  priv->file_name = chosen_file(priv);

  std::string contents;
  if (read_whole(priv->file_name, &contents)) priv->known = contents;
  read_lines(model, priv->known);
}

static void dravik_shortcuts_model_finalize(GObject* object) {
  auto* model = DRAVIK_SHORTCUTS_MODEL(object);
  Private* priv = model->priv;
  // The rows are released without row signals, since the model is already being finalized and has
  // no more listeners to serve.
  for (Shortcut* row : priv->rows) release_row(row);
  priv->rows.clear();
  for (DravikVfsVolume* volume : priv->followed)
    g_signal_handlers_disconnect_by_func(volume, reinterpret_cast<gpointer>(on_volume_changed), model);
  g_list_free_full(priv->hidden_volumes, g_object_unref);
  dravik_vfs_monitor_remove(priv->monitor.get(), priv->watch);
  dravik_vfs_monitor_remove(priv->monitor.get(), priv->config_watch);
  dravik_vfs_monitor_remove(priv->monitor.get(), priv->gtk3_watch);
  // Comes after the watches are removed, because that needs the monitor which priv holds. It also
  // ends the connections to the volume manager.
  delete priv;
  G_OBJECT_CLASS(dravik_shortcuts_model_parent_class)->finalize(object);
}

static void dravik_shortcuts_model_class_init(DravikShortcutsModelClass* klass) {
  G_OBJECT_CLASS(klass)->finalize = dravik_shortcuts_model_finalize;
}

// ---- GtkTreeModel ----------------------------------------------------------

namespace {

GtkTreeModelFlags get_flags(GtkTreeModel*) {
  // Persistent iterators are a promise to GTK that set_iter keeps by storing the row's address.
  return GtkTreeModelFlags(GTK_TREE_MODEL_ITERS_PERSIST | GTK_TREE_MODEL_LIST_ONLY);
}

gint get_n_columns(GtkTreeModel*) { return DRAVIK_SHORTCUTS_MODEL_N_COLUMNS; }

GType get_column_type(GtkTreeModel*, gint column) {
  switch (column) {
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME: return G_TYPE_STRING;
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_FILE: return DRAVIK_TYPE_FILE;
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_VOLUME: return DRAVIK_VFS_TYPE_VOLUME;
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_BOOKMARK:
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR: return G_TYPE_BOOLEAN;
    default: return G_TYPE_INVALID;
  }
}

gboolean get_iter(GtkTreeModel* model, GtkTreeIter* iter, GtkTreePath* path) {
  Private* priv = priv_of(model);
  gint index = index_of_path(path);
  // GTK probes with paths past the end, for which FALSE is the proper answer.
  if (index < 0 || index >= gint(priv->rows.size())) return FALSE;
  set_iter(priv, iter, priv->rows[gsize(index)]);
  return TRUE;
}

GtkTreePath* get_path(GtkTreeModel* model, GtkTreeIter* iter) {
  Private* priv = priv_of(model);
  gint index = index_of(priv, row_of(priv, iter));
  return index < 0 ? nullptr : path_at(index);
}

void get_value(GtkTreeModel* model, GtkTreeIter* iter, gint column, GValue* value) {
  Private* priv = priv_of(model);
  Shortcut* row = row_of(priv, iter);
  // The value is initialized before the row is checked, so the caller can unset it even when the
  // iterator does not match the model.
  g_value_init(value, get_column_type(model, column));
  if (row == nullptr) return;
  switch (column) {
    // A volume's name comes first, then the bookmark's own name, then the file's display name; the
    // separator gives an empty string. The strings are borrowed from the row, so a caller that
    // keeps one past a change must copy it.
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_NAME:
      if (row->volume != nullptr)
        g_value_set_static_string(value, dravik_vfs_volume_get_name(row->volume));
      else if (row->display_name != nullptr)
        g_value_set_static_string(value, row->display_name.get());
      else if (row->file != nullptr)
        g_value_set_static_string(value, row->file->info->display_name);
      else
        g_value_set_static_string(value, "");
      break;
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_FILE:
      if (row->file != nullptr) {
        g_value_set_object(value, row->file);
      } else if (row->volume != nullptr) {
        DravikVfsPath* mount_point = dravik_vfs_volume_get_mount_point(row->volume);
        // The lookup returns a new reference, and g_value_take_object hands it to the value
        // without adding another.
        if (mount_point != nullptr) g_value_take_object(value, dravik_file_get_for_path(mount_point, nullptr));
      }
      break;
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_VOLUME: g_value_set_object(value, row->volume); break;
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_BOOKMARK:
      g_value_set_boolean(value, row->kind == DRAVIK_SHORTCUT_KIND_BOOKMARK);
      break;
    case DRAVIK_SHORTCUTS_MODEL_COLUMN_IS_SEPARATOR:
      g_value_set_boolean(value, row->kind == DRAVIK_SHORTCUT_KIND_SEPARATOR);
      break;
    default: break;
  }
}

gboolean iter_next(GtkTreeModel* model, GtkTreeIter* iter) {
  Private* priv = priv_of(model);
  // The position is searched for from the row, so a step costs time in proportion to the length of
  // the list.
  gint index = index_of(priv, row_of(priv, iter));
  if (index < 0 || index + 1 >= gint(priv->rows.size())) return FALSE;
  set_iter(priv, iter, priv->rows[gsize(index + 1)]);
  return TRUE;
}

gboolean iter_nth_child(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent, gint n) {
  Private* priv = priv_of(model);
  // No row has children, so just the root, a NULL parent, can answer.
  if (parent != nullptr || n < 0 || n >= gint(priv->rows.size())) return FALSE;
  set_iter(priv, iter, priv->rows[gsize(n)]);
  return TRUE;
}

gboolean iter_children(GtkTreeModel* model, GtkTreeIter* iter, GtkTreeIter* parent) {
  return iter_nth_child(model, iter, parent, 0);
}

gboolean iter_has_child(GtkTreeModel*, GtkTreeIter*) { return FALSE; }

gint iter_n_children(GtkTreeModel* model, GtkTreeIter* iter) {
  // GTK passes a NULL iterator to ask for the number of top-level rows.
  return iter == nullptr ? gint(priv_of(model)->rows.size()) : 0;
}

gboolean iter_parent(GtkTreeModel*, GtkTreeIter*, GtkTreeIter*) { return FALSE; }

// ---- GtkTreeDragSource ---------------------------------------------------

gboolean row_draggable(GtkTreeDragSource* source, GtkTreePath* path) {
  Private* priv = priv_of(source);
  gint index = index_of_path(path);
  // Fixed folders, volumes and the separator stay where they are; dragging is open to bookmarks
  // alone.
  return index >= 0 && index < gint(priv->rows.size()) &&
         priv->rows[gsize(index)]->kind == DRAVIK_SHORTCUT_KIND_BOOKMARK;
}

}  // namespace

static void dravik_shortcuts_model_tree_model_init(GtkTreeModelIface* iface) {
  iface->get_flags = get_flags;
  iface->get_n_columns = get_n_columns;
  iface->get_column_type = get_column_type;
  iface->get_iter = get_iter;
  iface->get_path = get_path;
  iface->get_value = get_value;
  iface->iter_next = iter_next;
  iface->iter_children = iter_children;
  iface->iter_has_child = iter_has_child;
  iface->iter_n_children = iter_n_children;
  iface->iter_nth_child = iter_nth_child;
  iface->iter_parent = iter_parent;
}

static void dravik_shortcuts_model_drag_source_init(GtkTreeDragSourceIface* iface) {
  iface->row_draggable = row_draggable;
  // The view moves rows itself.
  iface->drag_data_get = reinterpret_cast<decltype(iface->drag_data_get)>(G_CALLBACK(ruk_noop_false));
  iface->drag_data_delete = reinterpret_cast<decltype(iface->drag_data_delete)>(G_CALLBACK(ruk_noop_false));
}

// ---- Public ------------------------------------------------------------------

DravikShortcutsModel* dravik_shortcuts_model_get_default(void) {
  if (default_model != nullptr) return DRAVIK_SHORTCUTS_MODEL(g_object_ref(default_model));
  default_model = DRAVIK_SHORTCUTS_MODEL(g_object_new(DRAVIK_TYPE_SHORTCUTS_MODEL, nullptr));
  // The first caller gets the sole reference. When the last one is dropped, the weak pointer
  // clears default_model, and the next call builds and reads everything again.
  g_object_add_weak_pointer(G_OBJECT(default_model), reinterpret_cast<gpointer*>(&default_model));
  return default_model;
}

gboolean dravik_shortcuts_model_iter_for_file(DravikShortcutsModel* model, DravikFile* file, GtkTreeIter* iter) {
  kal_return_val_if_fail(DRAVIK_IS_SHORTCUTS_MODEL (model), FALSE);
  kal_return_val_if_fail(DRAVIK_IS_FILE (file), FALSE);
  kal_return_val_if_fail(iter != NULL, FALSE);
  Private* priv = model->priv;
  for (Shortcut* row : priv->rows) {
    // Files are compared by pointer and volumes by the path of their mount point, and an unmounted
    // volume does not match. The first hit in row order wins, so a fixed folder comes before a
    // bookmark of the same place.
    bool match = row->file == file;
    if (!match && row->volume != nullptr && dravik_vfs_volume_is_mounted(row->volume)) {
      DravikVfsPath* mount_point = dravik_vfs_volume_get_mount_point(row->volume);
      match = mount_point != nullptr && dravik_vfs_path_equal(mount_point, file->info->path);
    }
    if (match) {
      set_iter(priv, iter, row);
      return TRUE;
    }
  }
  return FALSE;
}

gboolean dravik_shortcuts_model_drop_possible(DravikShortcutsModel* model, GtkTreePath* path) {
  kal_return_val_if_fail(DRAVIK_IS_SHORTCUTS_MODEL (model), FALSE);
  kal_return_val_if_fail(gtk_tree_path_get_depth (path) > 0, FALSE);
  Private* priv = model->priv;
  gint index = index_of_path(path);
  // A dropped row is inserted before the one at PATH. The separator is refused, because a bookmark
  // put there would end up above it; an index past the end means appending.
  return index >= gint(priv->rows.size()) || priv->rows[gsize(index)]->kind == DRAVIK_SHORTCUT_KIND_BOOKMARK;
}

void dravik_shortcuts_model_add(DravikShortcutsModel* model, GtkTreePath* path, DravikFile* file) {
  kal_return_if_fail(DRAVIK_IS_SHORTCUTS_MODEL (model));
  kal_return_if_fail(gtk_tree_path_get_depth (path) > 0);
  kal_return_if_fail(gtk_tree_path_get_indices (path)[0] >= 0);
  kal_return_if_fail(DRAVIK_IS_FILE (file));
  Private* priv = model->priv;
  // A folder that already has a row of any kind with this file is not added again, so home, for
  // example, gets no second row as a bookmark.
  for (Shortcut* row : priv->rows)
    if (row->file == file) return;

  kal::GChars uri(dravik_vfs_path_dup_uri(file->info->path));
  Shortcut* row = new_bookmark(file, uri.get(), nullptr);
  gint index = MIN(index_of_path(path), gint(priv->rows.size()));
  insert_row(model, row, index);

  // A line of the same folder that gave no row (the folder was gone for a
  // while) is superseded by the new one, so that the folder is not listed
  // twice the next time the file is read.
  for (auto it = priv->lines.begin(); it != priv->lines.end();) {
    std::string line_uri;
    std::string name;
    // Taken before the erase, which makes the current iterator invalid.
    auto next = std::next(it);
    if (it->row == nullptr && parse_line(it->text, &line_uri, &name)) {
      auto line_path = kal::adopt(dravik_vfs_path_new(line_uri.c_str(), nullptr));
      if (line_path && dravik_vfs_path_equal(line_path.get(), file->info->path)) priv->lines.erase(it);
    }
    it = next;
  }

  // The new line goes before the line of the next bookmark, or last.
  auto where = priv->lines.end();
  // The search starts behind the new row, which has no line yet. A bookmark dropped between A and
  // C finds the line of C here, and its own line goes right before it.
  for (gsize i = gsize(index_of(priv, row)) + 1; i < priv->rows.size(); ++i)
    if (priv->rows[i]->has_line) {
      where = priv->rows[i]->line;
      break;
    }
  row->line = priv->lines.insert(where, Line{uri.get(), true, row});
  row->has_line = true;
  // The neighbour is passed by its URI and not as an iterator, because commit may have to find the
  // same place in other versions of the file.
  commit(model, Change{Change::ADD, uri.get(), next_line_uri(priv, index_of(priv, row)), ""});
}

void dravik_shortcuts_model_move(DravikShortcutsModel* model, GtkTreePath* src_path, GtkTreePath* dst_path) {
  kal_return_if_fail(DRAVIK_IS_SHORTCUTS_MODEL (model));
  kal_return_if_fail(gtk_tree_path_get_depth (src_path) > 0);
  kal_return_if_fail(gtk_tree_path_get_depth (dst_path) > 0);
  Private* priv = model->priv;
  const gint n = gint(priv->rows.size());
  const gint s = index_of_path(src_path);
  const gint d = index_of_path(dst_path);
  kal_return_if_fail(s >= 0 && s < n);
  kal_return_if_fail(d >= 0 && d < n);
  // Dropping a row on itself sends no signal and writes no file.
  if (s == d) return;

  // GTK wants the old position for each new one. With five rows, moving 1 to 3 gives 0, 2, 3, 1,
  // 4, and moving 3 to 1 gives 0, 3, 1, 2, 4.
  std::vector<gint> order(static_cast<gsize>(n));
  for (gint i = 0; i < n; ++i) order[gsize(i)] = i;
  if (s < d) {
    for (gint i = s; i < d; ++i) order[gsize(i)] = i + 1;
  } else {
    for (gint i = d + 1; i <= s; ++i) order[gsize(i)] = i - 1;
  }
  order[gsize(d)] = s;
  Shortcut* moved = priv->rows[gsize(s)];
  // As the row is taken out first, DST is its final index in both directions.
  priv->rows.erase(priv->rows.begin() + s);
  priv->rows.insert(priv->rows.begin() + d, moved);

  if (moved->has_line) {
    auto where = priv->lines.end();
    for (gsize i = gsize(d) + 1; i < priv->rows.size(); ++i)
      if (priv->rows[i]->has_line) {
        where = priv->rows[i]->line;
        break;
      }
    // The node is relinked and not copied, so moved->line goes on pointing to it.
    priv->lines.splice(where, priv->lines, moved->line);
  }

  // An empty path with a NULL iterator stands for the root, whose children were reordered.
  GtkTreePath* path = gtk_tree_path_new();
  gtk_tree_model_rows_reordered(GTK_TREE_MODEL(model), path, nullptr, order.data());
  gtk_tree_path_free(path);
  // A row without a line moves in memory alone, and the file is left untouched.
  if (moved->has_line) commit(model, Change{Change::MOVE, moved->uri, next_line_uri(priv, d), ""});
}

void dravik_shortcuts_model_remove(DravikShortcutsModel* model, GtkTreePath* path) {
  kal_return_if_fail(DRAVIK_IS_SHORTCUTS_MODEL (model));
  kal_return_if_fail(gtk_tree_path_get_depth (path) > 0);
  Private* priv = model->priv;
  gint index = index_of_path(path);
  if (index < 0 || index >= gint(priv->rows.size())) return;
  Shortcut* chosen = priv->rows[gsize(index)];
  if (chosen->kind != DRAVIK_SHORTCUT_KIND_BOOKMARK) return;
  // The first bookmark of that folder goes; never a fixed row holding it.
  for (Shortcut* row : priv->rows)
    if (row->kind == DRAVIK_SHORTCUT_KIND_BOOKMARK && row->file == chosen->file) {
      // Copied now, because remove_row deletes the row before commit needs the URI.
      std::string uri = row->uri;
      remove_row(model, row, true);
      commit(model, Change{Change::REMOVE, uri, "", ""});
      return;
    }
}

void dravik_shortcuts_model_rename(DravikShortcutsModel* model, GtkTreeIter* iter, const gchar* name) {
  kal_return_if_fail(DRAVIK_IS_SHORTCUTS_MODEL (model));
  kal_return_if_fail(iter != NULL);
  kal_return_if_fail(iter->stamp == model->priv->stamp);
  kal_return_if_fail(iter->user_data != NULL);
  Private* priv = model->priv;
  auto* row = static_cast<Shortcut*>(iter->user_data);
  // An iterator may outlive its row. This check compares addresses without reading the row, so it
  // has to come before any access to the row's fields.
  if (index_of(priv, row) < 0) return;

  kal::GChars new_name;
  // NULL or an empty name takes the own name away, and the folder's display name shows again.
  if (name != nullptr && *name != '\0') {
    // A pasted line break would split the bookmark's line in two.
    new_name.reset(g_strdup(name));
    for (gchar* p = new_name.get(); *p != '\0'; ++p)
      if (*p == '\n' || *p == '\r') *p = ' ';
  }
  // With an unchanged name the line keeps its exact text and the file is not written, though the
  // row is still reported as changed.
  bool same = (new_name == nullptr && row->name == nullptr) ||
              (new_name != nullptr && row->name != nullptr && strcmp(new_name.get(), row->name.get()) == 0);
  row->name = std::move(new_name);
  set_display_name(row);
  if (!same && row->has_line)
    row->line->text = row->name != nullptr ? row->uri + " " + row->name.get() : row->uri;
  // Sent before the commit, after which the row may already have been freed by a reload.
  emit_changed(model, row);
  if (!same && row->has_line)
    commit(model, Change{Change::RENAME, row->uri, "", row->name != nullptr ? row->name.get() : ""});
}
