// "mimeapps.list", the file in which today's desktop programs keep the
// user's and the system's choices of applications for MIME types: which
// one is the default ("[Default Applications]"), which are associated on
// top of what the desktop entries declare ("[Added Associations]") and
// which are no longer ("[Removed Associations]"). Each configuration
// folder and each data directory's "applications" folder may hold one,
// and a desktop-specific "$desktop-mimeapps.list" before it; the first
// file that says something about a type wins over the later ones.
//
// Changes edit only the lines they are about: every other line, group
// and comment stays as it was, so that the file other programs write is
// theirs as much as ours.
#pragma once

#include <glib.h>

#include <map>
#include <string>
#include <vector>

#define DRAVIK_VFS_MIME_APPS_LIST_ADDED_GROUP "Added Associations"
#define DRAVIK_VFS_MIME_APPS_LIST_REMOVED_GROUP "Removed Associations"

// The files to read, the most important first: for the configuration
// home, then each configuration folder, then the applications folder of
// each data directory in DATA_DIRS (the user's own first), the files of
// the desktops named in XDG_CURRENT_DESKTOP ("gnome-mimeapps.list"),
// then "mimeapps.list".
std::vector<std::string> dravik_vfs_mime_apps_list_files(gchar** data_dirs);

// The one the user's choices are written to: "mimeapps.list" in the
// configuration home.
std::string dravik_vfs_mime_apps_list_user_file(void);

// TEXT with the entry of TYPE in GROUP giving IDS (joined by ";", ended by
// ";" as other writers do): the first line of the type in the group is
// replaced and later ones of it dropped, or a new line follows the group's
// last entry; a missing group is added at the end. Every other line is
// kept as it is.
std::string dravik_vfs_mime_apps_list_set(const std::string& text, const gchar* group, const std::string& type,
                                          const std::vector<std::string>& ids);

// TEXT with every desktop id that REPLACED names turned into its
// replacement, in the entries of the three groups (an id that is then
// listed twice in an entry stays only the first time). Lines without such
// an id are kept byte for byte.
std::string dravik_vfs_mime_apps_list_replace_ids(const std::string& text,
                                                  const std::map<std::string, std::string>& replaced);
