/*
 * Puts one public interface over interchangeable back ends: a handle is a table of function
 * pointers, and the functions here check their arguments, call the matching pointer and, for
 * several operations, supply a default when the back end leaves it out. Typed reads and writes go
 * through the string ones, so booleans, integers and lists are converted here and a back end
 * handles text only. A handle's life ends in velk_rc_close, which flushes, lets the back end close
 * and then frees the handle itself.
 */
#include "config/velk-rc.h"

#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <stdlib.h>
#include <string.h>

#include "config/kal-check.h"
#include "config/kal-holders.h"
#include "config/velk-rc-private.h"

// Sets only the locale. The operation pointers stay as they are, so the memory must be zeroed or
// filled in separately before the public functions test them.
void _velk_rc_init(VelkRc* rc) {
  kal_return_if_fail(rc != ((void *)0));
  // A null second argument only queries the locale. The string belongs to the C library and a
  // later setlocale may change it, so the handle keeps its own copy.
  const char* locale = setlocale(LC_MESSAGES, nullptr);
  if (locale != nullptr && strcmp(locale, "C") != 0 && strcmp(locale, "POSIX") != 0)
    rc->locale = g_strdup(locale);
  else
    rc->locale = nullptr;
}

VelkRc* velk_rc_config_open(VelkResourceType type, const gchar* resource, gboolean readonly) {
  // The cast works only as long as the configuration object begins with its VelkRc part.
  return reinterpret_cast<VelkRc*>(_velk_rc_config_new(type, resource, readonly));
}

// The back end's close must release its own data but not rc or rc->locale, because both are freed
// here with g_free afterwards. The handle must therefore come from GLib's allocator.
void velk_rc_close(VelkRc* rc) {
  kal_return_if_fail(rc != NULL);
  kal_return_if_fail(rc->close != NULL);
  // Flushing has to come first, while the back end still holds the pending changes.
  if (rc->flush != nullptr) rc->flush(rc);
  rc->close(rc);
  g_free(rc->locale);
  g_free(rc);
}

void velk_rc_flush(VelkRc* rc) {
  kal_return_if_fail(rc != NULL);
  if (rc->flush != nullptr) rc->flush(rc);
}

void velk_rc_rollback(VelkRc* rc) {
  kal_return_if_fail(rc != NULL);
  if (rc->rollback != nullptr) rc->rollback(rc);
}

gboolean velk_rc_is_dirty(const VelkRc* rc) {
  kal_return_val_if_fail(rc != NULL, FALSE);
  return rc->is_dirty != nullptr ? rc->is_dirty(rc) : FALSE;
}

gboolean velk_rc_is_readonly(const VelkRc* rc) {
  kal_return_val_if_fail(rc != NULL, FALSE);
  // Without the operation a handle counts as read-only, the cautious answer for a caller about to
  // write.
  return rc->is_readonly != nullptr ? rc->is_readonly(rc) : TRUE;
}

const gchar* velk_rc_get_locale(const VelkRc* rc) {
  kal_return_val_if_fail(rc != NULL, NULL);
  return rc->locale != nullptr ? rc->locale : "C";
}

gchar** velk_rc_get_groups(const VelkRc* rc) {
  kal_return_val_if_fail(rc != NULL, NULL);
  kal_return_val_if_fail(rc->get_groups != NULL, NULL);
  return rc->get_groups(rc);
}

gchar** velk_rc_get_entries(const VelkRc* rc, const gchar* group) {
  kal_return_val_if_fail(rc != NULL, NULL);
  kal_return_val_if_fail(rc->get_entries != NULL, NULL);
  return rc->get_entries(rc, group);
}

void velk_rc_delete_group(VelkRc* rc, const gchar* group, gboolean global) {
  kal_return_if_fail(rc != NULL);
  if (rc->delete_group != nullptr) rc->delete_group(rc, group, global);
}

const gchar* velk_rc_get_group(const VelkRc* rc) {
  kal_return_val_if_fail(rc != NULL, NULL);
  kal_return_val_if_fail(rc->get_group != NULL, NULL);
  return rc->get_group(rc);
}

gboolean velk_rc_has_group(const VelkRc* rc, const gchar* group) {
  kal_return_val_if_fail(rc != NULL, FALSE);
  kal_return_val_if_fail(rc->has_group != NULL, FALSE);
  return rc->has_group(rc, group);
}

void velk_rc_set_group(VelkRc* rc, const gchar* group) {
  kal_return_if_fail(rc != NULL);
  kal_return_if_fail(rc->set_group != NULL);
  rc->set_group(rc, group);
}

void velk_rc_delete_entry(VelkRc* rc, const gchar* key, gboolean global) {
  kal_return_if_fail(rc != NULL);
  kal_return_if_fail(key != NULL);
  if (rc->delete_entry != nullptr) rc->delete_entry(rc, key, global);
}

gboolean velk_rc_has_entry(const VelkRc* rc, const gchar* key) {
  kal_return_val_if_fail(rc != NULL, FALSE);
  kal_return_val_if_fail(key != NULL, FALSE);
  if (rc->has_entry != nullptr) return rc->has_entry(rc, key);
  // The fallback asks for the untranslated value, so presence does not depend on the message
  // locale.
  return rc->read_entry != nullptr && rc->read_entry(rc, key, FALSE) != nullptr;
}

const gchar* velk_rc_read_entry(const VelkRc* rc, const gchar* key, const gchar* fallback) {
  kal_return_val_if_fail(rc != NULL, fallback);
  kal_return_val_if_fail(rc->read_entry != NULL, fallback);
  kal_return_val_if_fail(key != NULL, fallback);
  const gchar* value = rc->read_entry(rc, key, TRUE);
  // The fallback is handed back as the same pointer, not a copy, so it must live as long as the
  // caller uses the result.
  return value != nullptr ? value : fallback;
}

const gchar* velk_rc_read_entry_untranslated(const VelkRc* rc, const gchar* key, const gchar* fallback) {
  kal_return_val_if_fail(rc != NULL, fallback);
  kal_return_val_if_fail(rc->read_entry != NULL, fallback);
  kal_return_val_if_fail(key != NULL, fallback);
  const gchar* value = rc->read_entry(rc, key, FALSE);
  return value != nullptr ? value : fallback;
}

gboolean velk_rc_read_bool_entry(const VelkRc* rc, const gchar* key, gboolean fallback) {
  const gchar* value = velk_rc_read_entry(rc, key, nullptr);
  if (value == nullptr) return fallback;
  // The fallback covers only a missing entry. Any other text is FALSE: "Yes" gives TRUE, while "1"
  // gives FALSE even with a fallback of TRUE.
  return g_ascii_strcasecmp(value, "on") == 0 || g_ascii_strcasecmp(value, "true") == 0 ||
         g_ascii_strcasecmp(value, "yes") == 0;
}

gint velk_rc_read_int_entry(const VelkRc* rc, const gchar* key, gint fallback) {
  const gchar* value = velk_rc_read_entry(rc, key, nullptr);
  if (value == nullptr) return fallback;
  errno = 0;
  char* end = nullptr;
  long result = strtol(value, &end, 10);
  // Where long has 64 bits, "3000000000" parses without ERANGE but exceeds INT_MAX (2147483647),
  // so the range is tested too. errno was cleared above because strtol sets it only on failure.
  if (errno == ERANGE || result > INT_MAX || result < INT_MIN) return fallback;
  return gint(result);
}

gchar** velk_rc_read_list_entry(const VelkRc* rc, const gchar* key, const gchar* delimiter) {
  const gchar* value = velk_rc_read_entry(rc, key, nullptr);
  if (value == nullptr) return nullptr;
  // The delimiter is matched as a whole string, not as a set of characters, and empty pieces are
  // kept: "a,,b" gives "a", "" and "b". The caller frees the array with g_strfreev.
  return g_strsplit(value, delimiter != nullptr ? delimiter : ",", -1);
}

void velk_rc_write_entry(VelkRc* rc, const gchar* key, const gchar* value) {
  kal_return_if_fail(rc != NULL);
  kal_return_if_fail(key != NULL);
  kal_return_if_fail(value != NULL);
  if (rc->write_entry != nullptr) rc->write_entry(rc, key, value);
}

void velk_rc_write_bool_entry(VelkRc* rc, const gchar* key, gboolean value) {
  velk_rc_write_entry(rc, key, value ? "true" : "false");
}

void velk_rc_write_int_entry(VelkRc* rc, const gchar* key, gint value) {
  // The longest value, "-2147483648", takes 12 bytes with its terminator.
  gchar buffer[32];
  g_snprintf(buffer, sizeof buffer, "%d", value);
  velk_rc_write_entry(rc, key, buffer);
}

void velk_rc_write_list_entry(VelkRc* rc, const gchar* key, gchar** value, const gchar* separator) {
  kal_return_if_fail(value != NULL);
  // The array must end with NULL. {"a", "b"} is stored as "a,b"; there is no escaping, so an
  // element containing the separator is read back as several.
  kal::GChars joined(g_strjoinv(separator != nullptr ? separator : ",", value));
  velk_rc_write_entry(rc, key, joined.get());
}
