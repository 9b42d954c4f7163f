/*
 * Works out which mimeapps.list files matter and in what order, and edits the text of such a file
 * in memory without reading or writing the disk itself. Both editing functions take the same path:
 * the text is split into lines, the lines concerned are rewritten, and the rest is joined again
 * unchanged. A flag saying whether the last line had a line end travels from the split to the
 * join, so that an untouched file comes back byte for byte. Headings are recognised before
 * entries, because the entry parser would also accept a heading that contains "=".
 */
#include "vfs/mime/dravik-vfs-mime-apps-list.h"

#include <string.h>

#include "config/kal-holders.h"
#include "config/velk-resource.h"
#include "vfs/mime/dravik-vfs-mime-list-file.h"

namespace {

// Only the replacing of ids is limited to these groups; setting an entry takes whatever group name
// the caller gives.
constexpr const char* kGroups[] = {DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP, DRAVIK_VFS_MIME_APPS_LIST_ADDED_GROUP,
                                   DRAVIK_VFS_MIME_APPS_LIST_REMOVED_GROUP};

// The lines of TEXT without their line ends; whether the last one had one.
std::vector<std::string> split_lines(const std::string& text, bool* terminated) {
  // "a\nb" gives {a, b} and false, "a\n" gives {a} and true; empty text gives no lines and true.
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t newline = text.find('\n', start);
    if (newline == std::string::npos) {
      lines.push_back(text.substr(start));
      *terminated = false;
      return lines;
    }
    lines.push_back(text.substr(start, newline - start));
    start = newline + 1;
  }
  *terminated = true;
  return lines;
}

// The inverse of split_lines when given its flag. No lines give empty text even if terminated is
// true, so an empty file does not gain a blank line.
std::string join_lines(const std::vector<std::string>& lines, bool terminated) {
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    out += lines[i];
    if (i + 1 < lines.size() || terminated) out += '\n';
  }
  return out;
}

// Also drops a carriage return, so headings and entries in files with CRLF line ends are still
// recognised. Text of blanks alone becomes empty.
std::string trimmed(const std::string& text) {
  size_t begin = 0, end = text.size();
  while (begin < end && g_ascii_isspace(text[begin])) ++begin;
  while (end > begin && g_ascii_isspace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The group a heading line opens, or false.
bool heading_of(const std::string& line, std::string* name) {
  std::string t = trimmed(line);
  // The size test comes first because front() and back() are undefined on an empty string, which
  // is what a blank line is trimmed to.
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = t.substr(1, t.size() - 2);
  return true;
}

// Key and value of an entry line ("type=ids"), blanks around both dropped;
// false for blank lines, comments and lines without "=".
bool entry_of(const std::string& line, std::string* key, std::string* value) {
  std::string t = trimmed(line);
  if (t.empty() || t[0] == '#') return false;
  // The first "=" divides the line, so a value may hold more of them. "[a=b]" would pass as an
  // entry here, hence callers ask heading_of first.
  size_t equals = t.find('=');
  if (equals == std::string::npos) return false;
  *key = trimmed(t.substr(0, equals));
  *value = trimmed(t.substr(equals + 1));
  return true;
}

// {a.desktop, b.desktop} with trailing gives "a.desktop;b.desktop;". An empty list gives empty
// text, never a lone ";".
std::string join_ids(const std::vector<std::string>& ids, bool trailing) {
  std::string out;
  for (size_t i = 0; i < ids.size(); ++i) {
    if (i > 0) out += ';';
    out += ids[i];
  }
  if (trailing && !ids.empty()) out += ';';
  return out;
}

bool is_group(const std::string& name) {
  for (const char* group : kGroups)
    if (name == group) return true;
  return false;
}

// The desktops of XDG_CURRENT_DESKTOP, lower-cased, in order.
std::vector<std::string> current_desktops() {
  std::vector<std::string> desktops;
  const gchar* value = g_getenv("XDG_CURRENT_DESKTOP");
  if (value == nullptr) return desktops;
  kal::GStrv names(g_strsplit(value, ":", -1));
  for (gchar** name = names.get(); *name != nullptr; ++name) {
    // The name becomes part of a file name, so one with a slash would point into another folder;
    // empty parts, as in "a::b", name no desktop.
    if (**name == '\0' || strchr(*name, '/') != nullptr) continue;
    kal::GChars lower(g_ascii_strdown(*name, -1));
    desktops.emplace_back(lower.get());
  }
  return desktops;
}

// Callers append folder by folder, so a plain mimeapps.list in an earlier folder still comes
// before a desktop's own file in a later one.
void add_folder(std::vector<std::string>* files, const std::vector<std::string>& desktops, const std::string& folder) {
  for (const std::string& desktop : desktops) files->push_back(folder + "/" + desktop + "-mimeapps.list");
  files->push_back(folder + "/mimeapps.list");
}

}  // namespace

// The paths are only put together, not looked up, so the list may name files that do not exist. A
// null DATA_DIRS adds nothing.
std::vector<std::string> dravik_vfs_mime_apps_list_files(gchar** data_dirs) {
  const std::vector<std::string> desktops = current_desktops();
  std::vector<std::string> files;
  // The configuration home first, then the configuration folders.
  kal::GStrv config(velk_resource_dirs(VELK_RESOURCE_CONFIG));
  for (gchar** dir = config.get(); dir != nullptr && *dir != nullptr; ++dir) add_folder(&files, desktops, *dir);
  for (gchar** dir = data_dirs; dir != nullptr && *dir != nullptr; ++dir)
    add_folder(&files, desktops, std::string(*dir) + "/applications");
  return files;
}

std::string dravik_vfs_mime_apps_list_user_file(void) {
  kal::GChars config(velk_resource_save_location(VELK_RESOURCE_CONFIG, nullptr, FALSE));
  return std::string(config != nullptr ? config.get() : "") + "/mimeapps.list";
}

std::string dravik_vfs_mime_apps_list_set(const std::string& text, const gchar* group, const std::string& type,
                                          const std::vector<std::string>& ids) {
  // With no ids the entry is "type=", which stays in the group as a line with an empty value.
  const std::string entry = type + "=" + join_ids(ids, true);
  bool terminated = true;
  std::vector<std::string> lines = split_lines(text, &terminated);
  // lines.size() stands for "not found". The search stops at the first heading of that name, so a
  // second group with the same name is left alone.
  size_t heading = lines.size();
  std::string name;
  for (size_t i = 0; i < lines.size() && heading == lines.size(); ++i)
    if (heading_of(lines[i], &name) && name == group) heading = i;
  if (heading == lines.size()) {
    std::string out = text;
    if (!out.empty() && out.back() != '\n') out += '\n';
    // A blank line sets the new group apart unless the text already ends in one: "x" becomes
    // "x\n\n[group]\n" and the entry. Text that is not empty has at least one line, so back() is
    // valid.
    if (!out.empty() && trimmed(lines.back()) != "") out += '\n';
    return out + "[" + group + "]\n" + entry + "\n";
  }

  bool placed = false;
  // The group's last entry: a new one follows it, before the blank lines
  // and comments that lead to the next group.
  size_t last = heading;
  // The index advances in the body, since after an erase the next line already stands at i.
  for (size_t i = heading + 1; i < lines.size();) {
    if (heading_of(lines[i], &name)) break;
    std::string key, value;
    bool is_entry = entry_of(lines[i], &key, &value);
    if (is_entry && key == type) {
      if (placed) {
        lines.erase(lines.begin() + long(i));
        continue;
      }
      lines[i] = entry;
      placed = true;
    }
    if (is_entry) last = i;
    ++i;
  }
  if (!placed) {
    // With the heading at 0, an entry at 1 and a blank line at 2, last is 1 and the new line goes
    // in at 2. In a group without entries last is still the heading, so the entry lands right
    // below it.
    lines.insert(lines.begin() + long(last) + 1, entry);
    // A file whose last line had no line end gets one before the new line.
    if (last + 2 == lines.size()) terminated = true;
  }
  return join_lines(lines, terminated);
}

std::string dravik_vfs_mime_apps_list_replace_ids(const std::string& text,
                                                  const std::map<std::string, std::string>& replaced) {
  bool terminated = true;
  std::vector<std::string> lines = split_lines(text, &terminated);
  // Entries before the first heading belong to no group and are passed over.
  bool in_group = false;
  std::string name;
  for (std::string& line : lines) {
    if (heading_of(line, &name)) {
      in_group = is_group(name);
      continue;
    }
    std::string key, value;
    if (!in_group || !entry_of(line, &key, &value)) continue;
    kal::GStrv items(g_strsplit(value.c_str(), ";", -1));
    std::vector<std::string> ids;
    bool changed = false;
    for (gchar** item = items.get(); *item != nullptr; ++item) {
      std::string id = trimmed(*item);
      if (id.empty()) continue;
      auto replacement = replaced.find(id);
      // Each id is looked up once and replacements are not followed further: with a to b and b to
      // c, an entry "a" becomes "b".
      if (replacement != replaced.end()) {
        id = replacement->second;
        changed = true;
      }
      bool seen = false;
      for (const std::string& kept : ids) seen = seen || kept == id;
      if (seen) {
        changed = true;
        continue;
      }
      ids.push_back(id);
    }
    // Only a changed line is rebuilt, losing the blanks around "=" and empty items but keeping its
    // final ";" or the lack of it. With a replaced by b, "text/plain = a;b;" becomes
    // "text/plain=b;".
    if (changed) line = key + "=" + join_ids(ids, !value.empty() && value.back() == ';');
  }
  return join_lines(lines, terminated);
}
