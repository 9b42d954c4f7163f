// "kalmora-vfs-mime-cleaner-1": tidies the desktop entries the program
// writes for commands typed into the "Open With" dialog. Entries running
// the same command line are merged, entries whose program is gone are
// deleted, and "defaults.list" is made to name only existing entries; the
// user's "mimeapps.list" names merged entries by the ones they went into.
#include "commands/dravik-internal-commands.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <glib/gstdio.h>
#include <regex.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "config/velk-rc.h"
#include "config/velk-resource.h"
#include "vfs/mime/dravik-vfs-mime-apps-list.h"
#include "vfs/mime/dravik-vfs-mime-list-file.h"

namespace {

const char kPrefix[] = "dravik-vfs-mime-cleaner: ";

// Anchored at both ends: a backup ("x-usercreated.desktop~") or anything
// else that merely starts like one of our entries is never touched.
const char kUserCreatedPattern[] = "^.*-usercreated(-[0-9]+)?\\.desktop$";

void report(const char* format, const std::string& a, const std::string& b = std::string()) {
  fputs(kPrefix, stderr);
  fprintf(stderr, format, a.c_str(), b.c_str());
  fputc('\n', stderr);
}

using DefaultsTable = std::map<std::string, std::vector<std::string>>;

bool valid_mime_type_name(const std::string& name) {
  return dravik_vfs_mime_type_name_is_valid(name.data(), name.size());
}

// Whether the first word of an entry's Exec line names a program that is
// there: an existing absolute file, or a name found in PATH. A line that is
// no command line is not tested.
bool exec_program_found(const gchar* exec) {
  kal::GStrv words;
  if (!g_shell_parse_argv(exec, nullptr, kal::out(words), nullptr)) return true;
  const gchar* program = words.get()[0];
  if (g_path_is_absolute(program)) return g_file_test(program, G_FILE_TEST_EXISTS);
  return bool(kal::GChars(g_find_program_in_path(program)));
}

// The types of M that are real type names, appended to S.
std::string merged_types(const gchar* s, const gchar* m) {
  std::string kept;
  kal::GStrv items(g_strsplit(m, ";", -1));
  for (gchar** item = items.get(); *item != nullptr; ++item) {
    if (!valid_mime_type_name(*item)) continue;
    kept += *item;
    kept += ';';
  }
  if (s == nullptr || *s == '\0') return kept;
  if (kept.empty()) return s;
  std::string out = s;
  if (out.back() != ';') out += ';';
  return out + kept;
}

// The "MimeType" of an entry as it now is on disk.
std::string survivor_types(const std::string& name) {
  VelkRc* rc = velk_rc_simple_open(name.c_str(), TRUE);
  if (rc == nullptr) return std::string();
  velk_rc_set_group(rc, "Desktop Entry");
  const gchar* types = velk_rc_read_entry_untranslated(rc, "MimeType", nullptr);
  std::string out = types != nullptr ? types : "";
  velk_rc_close(rc);
  return out;
}

bool desktop_file_known(const std::string& id) {
  GKeyFile* key_file = g_key_file_new();
  std::string relative = "applications/" + id;
  gboolean found = g_key_file_load_from_data_dirs(key_file, relative.c_str(), nullptr, G_KEY_FILE_NONE, nullptr);
  g_key_file_free(key_file);
  return found;
}

// Read and written under the lock that "set default application" takes
// too, so that a default chosen meanwhile is not lost. Only the table group
// is the defaults table; the other groups ("[Added Associations]",
// "[Removed Associations]") are written back as they were.
void rewrite_defaults(const std::string& folder, const std::map<std::string, std::string>& replaced) {
  kal::MimeListFileLock file(folder + "/defaults.list");
  DefaultsTable defaults;
  std::string others;
  dravik_vfs_mime_list_parse(
      file.text(), DRAVIK_VFS_MIME_LIST_DEFAULTS_GROUP,
      [&defaults](const std::string& type, std::vector<std::string>& ids) { defaults[type] = ids; }, &others);

  std::string text = "[Default Applications]\n";
  for (const auto& [type, ids] : defaults) {
    std::vector<std::string> kept;
    for (std::string id : ids) {
      auto survivor = replaced.find(id);
      if (survivor != replaced.end()) id = survivor->second;
      bool seen = false;
      for (const std::string& k : kept) seen = seen || k == id;
      if (seen || !desktop_file_known(id)) continue;
      kept.push_back(id);
    }
    if (kept.empty()) continue;
    text += type + "=" + kept[0];
    for (size_t i = 1; i < kept.size(); ++i) text += ";" + kept[i];
    text += "\n";
  }
  if (!others.empty()) text += "\n" + others;

  kal::Error error;
  bool no_temporary = false;
  if (!file.replace(text, error.out(), &no_temporary) && !no_temporary)
    report("Failed to write defaults.list: %s", error.message());
}

// The user's "mimeapps.list", where the program keeps the user's choices:
// each merged entry is named by its survivor, every other byte stays.
// Entries whose program is gone stay listed: every reader passes over an
// entry that is not installed, and the file is shared with other programs.
void rewrite_mimeapps(const std::map<std::string, std::string>& replaced) {
  if (replaced.empty()) return;
  const std::string filename = dravik_vfs_mime_apps_list_user_file();
  // No file is made where there is none.
  if (!g_file_test(filename.c_str(), G_FILE_TEST_EXISTS)) return;
  kal::MimeListFileLock file(filename);
  std::string text = dravik_vfs_mime_apps_list_replace_ids(file.text(), replaced);
  if (text == file.text()) return;
  kal::Error error;
  if (!file.replace(text, error.out())) report("Failed to write mimeapps.list: %s", error.message());
}

}  // namespace

int dravik_vfs_mime_cleaner_main(int, char**) {
  kal::GChars location(velk_resource_save_location(VELK_RESOURCE_DATA, "applications/", TRUE));
  if (!location) {
    report("Failed to determine the user's applications directory.%s", "");
    return 1;
  }
  std::string folder = location.get();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

  if (chdir(folder.c_str()) != 0) {
    report("Failed to enter directory %s: %s", folder, g_strerror(errno));
    return 1;
  }

  regex_t expression;
  int code = regcomp(&expression, kUserCreatedPattern, REG_EXTENDED | REG_NOSUB);
  if (code != 0) {
    char message[256];
    regerror(code, &expression, message, sizeof(message));
    report("Failed to compile regular expression: %s", message);
    return 1;
  }

  DIR* listing = opendir(".");
  if (listing == nullptr) {
    report("Failed to open directory %s: %s", folder, g_strerror(errno));
    regfree(&expression);
    return 1;
  }

  std::map<std::string, std::string> survivors;  // Exec -> file name
  std::map<std::string, std::string> replaced;   // merged file -> survivor
  std::vector<std::string> broken;

  std::vector<std::string> names;
  for (struct dirent* entry; (entry = readdir(listing)) != nullptr;)
    if (regexec(&expression, entry->d_name, 0, nullptr, 0) == 0) names.push_back(entry->d_name);

  for (const std::string& name : names) {
    VelkRc* rc = velk_rc_simple_open(name.c_str(), TRUE);
    if (rc == nullptr) continue;
    velk_rc_set_group(rc, "Desktop Entry");
    const gchar* exec = velk_rc_read_entry_untranslated(rc, "Exec", nullptr);
    if (exec == nullptr) {
      broken.push_back(name);
      velk_rc_close(rc);
      continue;
    }
    if (!exec_program_found(exec)) {
      broken.push_back(name);
      velk_rc_close(rc);
      continue;
    }

    auto survivor = survivors.find(exec);
    VelkRc* survivor_rc = survivor != survivors.end() ? velk_rc_simple_open(survivor->second.c_str(), FALSE) : nullptr;
    if (survivor_rc != nullptr) {
      velk_rc_set_group(survivor_rc, "Desktop Entry");
      const gchar* s = velk_rc_read_entry_untranslated(survivor_rc, "MimeType", nullptr);
      const gchar* m = velk_rc_read_entry_untranslated(rc, "MimeType", nullptr);
      std::string value;
      if (m != nullptr) value = merged_types(s, m);
      if (!value.empty()) velk_rc_write_entry(survivor_rc, "MimeType", value.c_str());
      // Written first and read back: this entry's types are gone with its
      // file, so it is only deleted once the survivor really holds them.
      velk_rc_close(survivor_rc);
      if (value.empty() || survivor_types(survivor->second) == value) {
        replaced[name] = survivor->second;
        if (g_unlink(name.c_str()) != 0 && errno != ENOENT)
          report("Failed to unlink %s: %s", name, g_strerror(errno));
      }
    } else {
      survivors[exec] = name;
    }
    velk_rc_close(rc);
  }

  rewrite_defaults(folder, replaced);
  rewrite_mimeapps(replaced);

  regfree(&expression);
  closedir(listing);

  for (const std::string& name : broken) {
    if (g_unlink(name.c_str()) != 0 && errno != ENOENT) {
      report("Failed to unlink %s: %s", name, g_strerror(errno));
      return 1;
    }
  }

  if (!broken.empty()) {
    gchar program[] = "update-desktop-database";
    gchar* argv[] = {program, const_cast<gchar*>(folder.c_str()), nullptr};
    kal::Error error;
    if (!g_spawn_sync(nullptr, argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr, nullptr, nullptr,
                      error.out())) {
      report("Failed to execute %s: %s", std::string(program) + " " + folder, error.message());
      return 1;
    }
  }
  return 0;
}
