// The simple rc back end: one file held in memory as ordered groups of
// ordered entries, written back whole and atomically when it changed.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <list>
#include <string>
#include <vector>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/kal-io.h"
#include "config/velk-rc-private.h"
#include "config/velk-utils.h"

namespace {

constexpr const char* kUnnamed = "[NULL]";
constexpr size_t kBlockSize = 4096;

// Append-only store of the handle's strings. Values handed out stay valid
// until the last handle using the store is closed, even when a later write
// replaces them.
struct Store {
  int refs = 1;
  std::vector<char*> blocks;
  char* free_at = nullptr;
  size_t left = 0;

  ~Store() {
    for (char* b : blocks) g_free(b);
  }

  const char* put(const char* s, size_t n) {
    if (n + 1 > left) {
      if (n + 1 > kBlockSize / 2) {
        // Long strings get a block of their own so the current one keeps
        // serving short strings.
        char* own = static_cast<char*>(g_malloc(n + 1));
        blocks.push_back(own);
        memcpy(own, s, n);
        own[n] = '\0';
        return own;
      }
      free_at = static_cast<char*>(g_malloc(kBlockSize));
      blocks.push_back(free_at);
      left = kBlockSize;
    }
    char* at = free_at;
    memcpy(at, s, n);
    at[n] = '\0';
    free_at += n + 1;
    left -= n + 1;
    return at;
  }
  const char* put(const std::string& s) { return put(s.data(), s.size()); }
  const char* put(const char* s) { return put(s, strlen(s)); }
};

struct Localized {
  const char* locale;
  const char* value;
};

struct Entry {
  const char* key;
  const char* value;
  std::vector<Localized> localized;  // ascending byte order of locale names
};

struct Group {
  const char* name;
  std::vector<Entry> entries;
  // Named with characters the syntax cannot carry: kept in memory so that
  // reads and writes do not land in another group, but never written.
  bool refused = false;
};

// One change made through a handle, kept so that it can be made again on
// the file as another program left it.
struct Change {
  enum Kind { kWrite, kDeleteEntry, kClearGroup, kDeleteGroup } kind;
  const char* group;  // in the store, like key and value
  const char* key;
  const char* value;
};

struct Simple {
  Store* store = nullptr;
  const char* filename = nullptr;
  std::list<Group> groups;
  Group* current = nullptr;
  bool dirty = false;
  bool readonly = false;
  // The file exists but could not be read: it must never be replaced.
  bool protect = false;
  std::string protect_reason;
  // Other programs change the file too: a flush reads it again under the
  // lock of lock_path and writes it with this handle's changes made on it.
  bool shared_file = false;
  std::string lock_path;
  std::vector<Change> changes;  // since the last successful flush
};

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Around a value only the blanks the writer can escape are trimmed, so a
// vertical tab or form feed at either end of a value survives a rewrite.
bool is_value_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Keys the reader would take apart differently than they were written.
bool key_is_valid(const char* key) {
  if (*key == '\0' || *key == '#' || is_blank(key[0]) || is_blank(key[strlen(key) - 1])) return false;
  for (const char* p = key; *p; ++p)
    if (is_control(*p) || *p == '=' || *p == '[' || *p == ']') return false;
  return true;
}

bool group_is_valid(const char* name) {
  for (const char* p = name; *p; ++p)
    if (is_control(*p) || *p == '[' || *p == ']') return false;
  return true;
}

}  // namespace

struct _VelkRcSimple {
  VelkRc rc;
  const gchar* filename;  // in the string store
  Simple* priv;
};

namespace {

Simple* S(const VelkRc* rc) { return reinterpret_cast<const VelkRcSimple*>(rc)->priv; }

const char* group_key(const char* name) { return name != nullptr ? name : kUnnamed; }

Group* find_group(Simple* s, const char* name) {
  for (auto& g : s->groups)
    if (strcmp(g.name, name) == 0) return &g;
  return nullptr;
}

Group* add_group(Simple* s, const char* name) {
  Group* g = find_group(s, name);
  if (g != nullptr) return g;
  s->groups.push_back(Group{s->store->put(name), {}, false});
  return &s->groups.back();
}

Entry* find_entry(Group* g, const char* key) {
  for (auto& e : g->entries)
    if (strcmp(e.key, key) == 0) return &e;
  return nullptr;
}

void set_localized(Simple* s, Entry* e, const std::string& locale, const std::string& value) {
  auto it = e->localized.begin();
  for (; it != e->localized.end(); ++it) {
    int cmp = strcmp(it->locale, locale.c_str());
    if (cmp == 0) {
      it->value = s->store->put(value);
      return;
    }
    if (cmp > 0) break;
  }
  e->localized.insert(it, Localized{s->store->put(locale), s->store->put(value)});
}

// Reader rules of a value: leading blanks skipped, trailing blanks trimmed
// unless escaped (a carriage return always goes), then unescaped.
std::string parse_value(const char* begin, const char* end) {
  while (begin < end && is_value_blank(*begin)) ++begin;
  while (end > begin && is_value_blank(end[-1])) {
    if (end[-1] != '\r' && end - 1 > begin && end[-2] == '\\') break;
    --end;
  }
  std::string out;
  out.reserve(end - begin);
  for (const char* p = begin; p < end; ++p) {
    if (*p != '\\' || p + 1 == end) {
      out += *p;
      continue;
    }
    switch (p[1]) {
      case ' ':
      case 's':  // the desktop-entry form, which GLib writes
        out += ' ';
        break;
      case '\\':
        out += '\\';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      default:
        out += '\\';
        out += p[1];
        break;
    }
    ++p;
  }
  return out;
}

void parse_line(Simple* s, const VelkRc* rc, const char* line, size_t length) {
  const char* p = line;
  const char* end = line + length;
  while (p < end && is_blank(*p)) ++p;
  if (p == end || *p == '#') return;

  if (*p == '[') {
    const char* close = static_cast<const char*>(memchr(p + 1, ']', end - p - 1));
    if (close == nullptr) return;
    s->current = add_group(s, std::string(p + 1, close).c_str());
    return;
  }

  const char* sep = p + 1 < end ? static_cast<const char*>(memchr(p + 1, '=', end - p - 1)) : nullptr;
  if (sep == nullptr) return;
  const char* key_end = sep - 1;  // last character of the key
  while (key_end > p && is_blank(*key_end)) --key_end;
  std::string key(p, key_end + 1);
  std::string value = parse_value(sep + 1, end);

  if (key.back() == ']' && key.size() > 1) {
    size_t open = key.rfind('[', key.size() - 2);
    if (open == std::string::npos) return;
    std::string locale = key.substr(open + 1, key.size() - open - 2);
    key.resize(open);
    if (key.empty() || locale.empty()) return;
    Entry* e = find_entry(s->current, key.c_str());
    if (e == nullptr) return;
    // A read-only handle only needs the translations it can choose; a
    // writable one keeps them all so that a rewrite loses none.
    if (s->readonly && (rc->locale == nullptr || velk_locale_match(rc->locale, locale.c_str()) == 0))
      return;
    set_localized(s, e, locale, value);
    return;
  }

  if (Entry* e = find_entry(s->current, key.c_str())) {
    e->value = s->store->put(value);
  } else {
    s->current->entries.push_back(Entry{s->store->put(key), s->store->put(value), {}});
  }
}

void escape_into(std::string& out, const char* value) {
  const size_t length = strlen(value);
  // Spaces from here on are followed only by blanks, which the reader trims:
  // they are escaped. Found once, so a long run of blanks costs one pass.
  size_t trailing = length;
  while (trailing > 0 && is_value_blank(value[trailing - 1])) --trailing;
  size_t i = 0;
  for (; value[i] == ' '; ++i) out += "\\ ";
  for (; i < length; ++i) {
    switch (value[i]) {
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\\':
        out += "\\\\";
        break;
      case ' ':
        out += i >= trailing ? "\\ " : " ";
        break;
      default:
        out += value[i];
        break;
    }
  }
}

std::string serialize(const Simple* s) {
  std::string out;
  for (const auto& g : s->groups) {
    if (g.entries.empty() || g.refused) continue;
    if (&g != &s->groups.front()) {
      out += '[';
      out += g.name;
      out += "]\n";
    }
    for (const auto& e : g.entries) {
      out += e.key;
      out += '=';
      escape_into(out, e.value);
      out += '\n';
      for (const auto& l : e.localized) {
        out += e.key;
        out += '[';
        out += l.locale;
        out += "]=";
        escape_into(out, l.value);
        out += '\n';
      }
    }
    out += '\n';
  }
  return out;
}

bool parse_file(Simple* s, const VelkRc* rc) {
  FILE* fp = fopen(s->filename, "re");
  if (fp == nullptr) return false;
  // Lines of any length are read whole.
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t n;
  while ((n = getline(&line, &capacity, fp)) >= 0) {
    size_t length = size_t(n);
    if (length > 0 && line[length - 1] == '\n') --length;
    // A stray NUL ends the line, as it would end any string read from it.
    length = strnlen(line, length);
    parse_line(s, rc, line, length);
  }
  bool failed = ferror(fp) != 0;
  int saved = errno;
  free(line);
  s->current = &s->groups.front();
  fclose(fp);
  errno = saved;  // the reason, for callers that report it
  return !failed;
}

// The file as it is on disk now, with this handle's changes made on it, in
// place of what the handle read before: keys that another program wrote
// meanwhile stay. False, with errno set, when the file is there but cannot
// be read.
bool merge_with_disk(Simple* s, const VelkRc* rc) {
  Simple fresh;
  fresh.store = s->store;
  fresh.filename = s->filename;
  fresh.groups.push_back(Group{s->store->put(kUnnamed), {}, false});
  fresh.current = &fresh.groups.front();
  if (!parse_file(&fresh, rc) && errno != ENOENT && errno != ENOTDIR) return false;

  for (const Change& c : s->changes) {
    Group* g = c.kind == Change::kWrite ? add_group(&fresh, c.group) : find_group(&fresh, c.group);
    if (g == nullptr) continue;
    auto& entries = g->entries;
    switch (c.kind) {
      case Change::kWrite:
        if (Entry* e = find_entry(g, c.key))
          e->value = c.value;
        else
          entries.push_back(Entry{c.key, c.value, {}});
        break;
      case Change::kDeleteEntry:
        for (auto it = entries.begin(); it != entries.end(); ++it) {
          if (strcmp(it->key, c.key) == 0) {
            entries.erase(it);
            break;
          }
        }
        break;
      case Change::kClearGroup:
        entries.clear();
        break;
      case Change::kDeleteGroup:
        if (g == &fresh.groups.front()) {
          entries.clear();
          break;
        }
        for (auto it = fresh.groups.begin(); it != fresh.groups.end(); ++it) {
          if (&*it == g) {
            fresh.groups.erase(it);
            break;
          }
        }
        break;
    }
  }

  const std::string current = s->current->name;
  const bool refused = s->current->refused;
  s->groups = std::move(fresh.groups);
  s->current = find_group(s, current.c_str());
  if (s->current == nullptr) {
    s->current = add_group(s, current.c_str());
    s->current->refused = refused;
  }
  return true;
}

// A temporary name nobody can guess, so no one can plant a link there.
std::string temporary_name(const std::string& target) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char random[8];
  if (getrandom(random, sizeof random, 0) != sizeof random) {
    for (auto& r : random) r = static_cast<unsigned char>(g_random_int());
  }
  std::string suffix;
  for (unsigned char r : random) suffix += kChars[r % (sizeof kChars - 1)];
  return target + "." + std::to_string(getpid()) + "." + suffix + ".tmp";
}

void flush_op(VelkRc* rc) {
  Simple* s = S(rc);
  if (!s->dirty) return;
  if (s->protect) {
    g_critical("Not replacing %s, which could not be read: %s", s->filename, s->protect_reason.c_str());
    return;
  }

  // Held until the new file has taken the old one's place, so that no
  // other program reads the file between our read and our rename and then
  // writes it without what we changed. Without a lock (a folder we may not
  // write in) the write goes on and fails or succeeds on its own.
  kal::Fd lock;
  if (s->shared_file) {
    lock = kal::lock_file(s->lock_path);
    if (!merge_with_disk(s, rc)) {
      g_critical("Unable to read %s again before writing it: %s", s->filename, g_strerror(errno));
      return;
    }
  }

  // A link to the file stays a link: the file it points to is rewritten.
  std::string target = s->filename;
  struct stat st;
  if (lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = realpath(target.c_str(), nullptr)) {
      target = real;
      free(real);
    }
  }
  bool exists = stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);

  std::string temp;
  kal::Fd fd;
  for (int attempt = 0; attempt < 100 && !fd; ++attempt) {
    temp = temporary_name(target);
    fd.reset(open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) break;
  }
  if (!fd) {
    g_critical("Unable to open file %s for writing: %s", temp.c_str(), g_strerror(errno));
    return;
  }

  // The new file takes the old one's place with its owner (when we may
  // give it) and mode: launchers keep their execute bit, private files stay
  // private.
  if (exists && (st.st_uid != geteuid() || st.st_gid != getegid())) {
    if (fchown(fd.get(), st.st_uid, st.st_gid) != 0) {
      // Not ours to give: the file becomes the writer's, as any rewrite would.
    }
  }
  bool ok = !exists || fchmod(fd.get(), st.st_mode & 07777) == 0;
  ok = ok && kal::write_all(fd.get(), serialize(s));
  ok = ok && fsync(fd.get()) == 0;
  ok = fd.close() && ok;
  if (!ok) {
    g_critical("Unable to write to file %s: Unexpected internal error", temp.c_str());
    unlink(temp.c_str());
    return;
  }
  if (rename(temp.c_str(), target.c_str()) != 0) {
    int saved = errno;
    g_critical("Unable to rename %s to %s: %s", temp.c_str(), target.c_str(), g_strerror(saved));
    unlink(temp.c_str());
    return;
  }
  s->dirty = false;
  s->changes.clear();
}

void close_op(VelkRc* rc) {
  auto* simple = reinterpret_cast<VelkRcSimple*>(rc);
  Simple* s = simple->priv;
  if (--s->store->refs == 0) delete s->store;
  delete s;
  simple->priv = nullptr;
}

void rollback_op(VelkRc* rc) {
  Simple* s = S(rc);
  s->dirty = false;
  // Forgotten for the next flush's merge too.
  s->changes.clear();
}
gboolean is_dirty_op(const VelkRc* rc) { return S(rc)->dirty; }
gboolean is_readonly_op(const VelkRc* rc) { return S(rc)->readonly; }

gchar** get_groups_op(const VelkRc* rc) {
  const Simple* s = S(rc);
  gchar** v = g_new0(gchar*, s->groups.size() + 1);
  size_t i = 0;
  for (const auto& g : s->groups) v[i++] = g_strdup(g.name);
  return v;
}

gchar** get_entries_op(const VelkRc* rc, const gchar* group) {
  Group* g = find_group(S(rc), group_key(group));
  if (g == nullptr) return nullptr;
  gchar** v = g_new0(gchar*, g->entries.size() + 1);
  for (size_t i = 0; i < g->entries.size(); ++i) v[i] = g_strdup(g->entries[i].key);
  return v;
}

void delete_group_op(VelkRc* rc, const gchar* group, gboolean) {
  Simple* s = S(rc);
  Group* g = find_group(s, group_key(group));
  if (g == nullptr) return;
  const bool keep_group = g == s->current || g == &s->groups.front();
  if (s->shared_file)
    s->changes.push_back(Change{keep_group ? Change::kClearGroup : Change::kDeleteGroup, g->name, nullptr, nullptr});
  if (keep_group) {
    g->entries.clear();
  } else {
    for (auto it = s->groups.begin(); it != s->groups.end(); ++it) {
      if (&*it == g) {
        s->groups.erase(it);
        break;
      }
    }
  }
  s->dirty = true;
}

const gchar* get_group_op(const VelkRc* rc) {
  const Simple* s = S(rc);
  return s->current == &s->groups.front() ? nullptr : s->current->name;
}

gboolean has_group_op(const VelkRc* rc, const gchar* group) {
  return group == nullptr || find_group(S(rc), group) != nullptr;
}

void set_group_op(VelkRc* rc, const gchar* group) {
  Simple* s = S(rc);
  const char* name = group_key(group);
  if (strcmp(s->current->name, name) == 0) return;
  Group* g = find_group(s, name);
  if (g == nullptr) {
    g = add_group(s, name);
    if (!s->readonly && !group_is_valid(name)) {
      g_critical("Invalid group name \"%s\" in %s: it cannot be written to an rc file", name, s->filename);
      g->refused = true;
    }
  }
  s->current = g;
}

void delete_entry_op(VelkRc* rc, const gchar* key, gboolean) {
  Simple* s = S(rc);
  auto& entries = s->current->entries;
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (strcmp(it->key, key) == 0) {
      if (s->shared_file) s->changes.push_back(Change{Change::kDeleteEntry, s->current->name, it->key, nullptr});
      entries.erase(it);
      s->dirty = true;
      return;
    }
  }
}

gboolean has_entry_op(const VelkRc* rc, const gchar* key) { return find_entry(S(rc)->current, key) != nullptr; }

const gchar* read_entry_op(const VelkRc* rc, const gchar* key, gboolean translated) {
  Entry* e = find_entry(S(rc)->current, key);
  if (e == nullptr) return nullptr;
  if (translated && rc->locale != nullptr && !e->localized.empty()) {
    const char* best = nullptr;
    guint best_score = 0;
    for (const auto& l : e->localized) {
      guint score = velk_locale_match(rc->locale, l.locale);
      if (score == 50) return l.value;
      if (score > best_score) {
        best_score = score;
        best = l.value;
      }
    }
    if (best != nullptr) return best;
  }
  return e->value;
}

void write_entry_op(VelkRc* rc, const gchar* key, const gchar* value) {
  Simple* s = S(rc);
  if (!key_is_valid(key)) {
    g_critical("Invalid key \"%s\" in %s: it cannot be written to an rc file", key, s->filename);
    return;
  }
  if (s->current->refused) {
    g_critical("Not writing key \"%s\" of the invalid group \"%s\" in %s", key, s->current->name, s->filename);
    return;
  }
  Entry* e = find_entry(s->current, key);
  if (e != nullptr) {
    if (strcmp(e->value, value) != 0) e->value = s->store->put(value);
  } else {
    s->current->entries.push_back(Entry{s->store->put(key), s->store->put(value), {}});
    e = &s->current->entries.back();
  }
  if (s->shared_file) s->changes.push_back(Change{Change::kWrite, s->current->name, e->key, e->value});
  s->dirty = true;
}

}  // namespace

VelkRcSimple* _velk_rc_simple_new(VelkRcSimple* shared, const gchar* filename, gboolean readonly) {
  auto* simple = g_new0(VelkRcSimple, 1);
  VelkRc* rc = &simple->rc;
  _velk_rc_init(rc);
  rc->close = close_op;
  rc->get_groups = get_groups_op;
  rc->get_entries = get_entries_op;
  rc->delete_group = delete_group_op;
  rc->get_group = get_group_op;
  rc->has_group = has_group_op;
  rc->set_group = set_group_op;
  rc->delete_entry = delete_entry_op;
  rc->has_entry = has_entry_op;
  rc->read_entry = read_entry_op;
  if (!readonly) {
    rc->flush = flush_op;
    rc->rollback = rollback_op;
    rc->is_dirty = is_dirty_op;
    rc->is_readonly = is_readonly_op;
    rc->write_entry = write_entry_op;
  }

  auto* s = new Simple;
  if (shared != nullptr && shared->priv != nullptr) {
    s->store = shared->priv->store;
    ++s->store->refs;
  } else {
    s->store = new Store;
  }
  s->filename = filename != nullptr ? s->store->put(filename) : nullptr;
  simple->filename = s->filename;
  s->readonly = readonly;
  s->groups.push_back(Group{s->store->put(kUnnamed), {}, false});
  s->current = &s->groups.front();
  simple->priv = s;
  return simple;
}

gboolean _velk_rc_simple_parse(VelkRcSimple* simple) {
  kal_return_val_if_fail(simple != ((void *)0), FALSE);
  kal_return_val_if_fail(simple->filename != ((void *)0), FALSE);
  return parse_file(simple->priv, &simple->rc);
}


void _velk_rc_simple_share(VelkRcSimple* simple) {
  Simple* s = simple->priv;
  s->shared_file = true;
  s->lock_path = std::string(s->filename) + ".lock";
}

void _velk_rc_simple_protect(VelkRcSimple* simple, const gchar* reason) {
  simple->priv->protect = true;
  simple->priv->protect_reason = reason != nullptr ? reason : "";
}

VelkRc* velk_rc_simple_open(const gchar* filename, gboolean readonly) {
  kal_return_val_if_fail(filename != NULL, NULL);
  bool exists = g_file_test(filename, G_FILE_TEST_IS_REGULAR);
  if (!exists && readonly) return nullptr;
  VelkRcSimple* simple = _velk_rc_simple_new(nullptr, filename, readonly);
  if (exists && !_velk_rc_simple_parse(simple)) {
    velk_rc_close(&simple->rc);
    return nullptr;
  }
  return &simple->rc;
}
