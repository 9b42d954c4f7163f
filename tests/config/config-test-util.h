// Small conversions the configuration tests share: GLib results taken over
// into standard strings, so expectations compare plain values.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace kal::test {

// Takes over a NULL-terminated string vector (NULL gives an empty list).
inline std::vector<std::string> strv(gchar** v) {
  std::vector<std::string> out;
  for (gchar** p = v; p && *p; ++p) out.push_back(*p);
  g_strfreev(v);
  return out;
}

// Takes over a string; NULL reads "<null>" so a missing result shows.
inline std::string take(gchar* s) {
  std::string out = s ? s : "<null>";
  g_free(s);
  return out;
}

}  // namespace kal::test
