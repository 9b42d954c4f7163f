// The words a user reads: every sentence of the program names it Kalmora.
// "Dravik" is the internal name, kept in file and folder names
// ("Dravik/dravikrc"), type names and log domains, never in a sentence.
#include <gtest/gtest.h>
#include <glib.h>

#include <string>
#include <vector>

#include "config/kal-holders.h"

namespace {

struct Literal {
  std::string file;
  int line;
  std::string text;  // as written, escapes and all
};

// The string literals of a C++ source, comments skipped.
std::vector<Literal> literals_of(const std::string& file, const std::string& code) {
  std::vector<Literal> found;
  int line = 1;
  for (size_t i = 0; i < code.size(); ++i) {
    char c = code[i];
    if (c == '\n') {
      ++line;
    } else if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i) - 1;
    } else if (code.compare(i, 2, "/*") == 0) {
      size_t end = code.find("*/", i + 2);
      for (size_t j = i; j < end; ++j) line += code[j] == '\n';
      i = end + 1;
    } else if (c == '"' || c == '\'') {
      size_t j = i + 1;
      while (j < code.size() && code[j] != c) j += code[j] == '\\' ? 2 : 1;
      if (c == '"') found.push_back({file, line, code.substr(i + 1, j - i - 1)});
      i = j;
    }
  }
  return found;
}

void collect(const std::string& dir, std::vector<std::string>& files) {
  GDir* d = g_dir_open(dir.c_str(), 0, nullptr);
  if (d == nullptr) return;
  while (const char* name = g_dir_read_name(d)) {
    std::string path = dir + "/" + name;
    if (g_file_test(path.c_str(), G_FILE_TEST_IS_DIR))
      collect(path, files);
    else if (g_str_has_suffix(name, ".cc") || g_str_has_suffix(name, ".h"))
      files.push_back(path);
  }
  g_dir_close(d);
}

// The internal name as a word of its own (or "Draviks"), not part of a
// type name, a folder of a path or a prefix joined by a dash.
bool names_internal_word(const std::string& text) {
  auto word_char = [](char c) { return g_ascii_isalnum(c) || c == '_'; };
  for (size_t at = text.find("Dravik"); at != std::string::npos; at = text.find("Dravik", at + 1)) {
    if (at > 0 && word_char(text[at - 1])) continue;
    size_t end = at + 6;
    if (end < text.size() && text[end] == 's') ++end;
    if (end < text.size() && (word_char(text[end]) || text[end] == '/' || text[end] == '-')) continue;
    return true;
  }
  return false;
}

TEST(UserWords, NoSentenceNamesTheInternalNameOrKeepsAKnownMisspelling) {
  std::vector<std::string> files;
  for (const char* dir : {"app", "extensions", "extensions-api", "commands", "vfs", "widgets", "config"})
    collect(std::string(KAL_SOURCE_DIR) + "/" + dir, files);
  ASSERT_GT(files.size(), 100u);
  const std::vector<std::string> misspellings = {"everytime", "atleast", "managers context", "kinds  of"};
  std::string slips;
  for (const auto& file : files) {
    kal::GChars code;
    ASSERT_TRUE(g_file_get_contents(file.c_str(), kal::out(code), nullptr, nullptr)) << file;
    for (const Literal& l : literals_of(file, code.get())) {
      std::string where = l.file.substr(std::string(KAL_SOURCE_DIR).size() + 1) + ":" + std::to_string(l.line);
      // A sentence has a blank; names of files, types and domains have none.
      if (l.text.find(' ') != std::string::npos && names_internal_word(l.text))
        slips += where + ": \"" + l.text + "\"\n";
      for (const auto& m : misspellings)
        if (l.text.find(m) != std::string::npos) slips += where + ": \"" + l.text + "\" (" + m + ")\n";
    }
  }
  EXPECT_EQ(slips, "");
}

}  // namespace
