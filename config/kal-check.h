// Argument checks of public entry points.
//
// GLib's g_return_if_fail names G_STRFUNC, which under C++ is the whole
// signature; the messages of this project name the bare function, exactly
// as a C implementation would: "velk_rc_set_group: assertion 'rc != NULL' failed".
#pragma once

#include <glib.h>

#define kal_return_if_fail(expr)                                   \
  G_STMT_START {                                                   \
    if (G_LIKELY(expr)) {                                          \
    } else {                                                       \
      g_return_if_fail_warning(G_LOG_DOMAIN, __func__, #expr);     \
      return;                                                      \
    }                                                              \
  }                                                                \
  G_STMT_END

#define kal_return_val_if_fail(expr, val)                          \
  G_STMT_START {                                                   \
    if (G_LIKELY(expr)) {                                          \
    } else {                                                       \
      g_return_if_fail_warning(G_LOG_DOMAIN, __func__, #expr);     \
      return (val);                                                \
    }                                                              \
  }                                                                \
  G_STMT_END

// Invalid property ids are reported with the source location, as GLib's
// G_OBJECT_WARN_INVALID_PROPERTY_ID does.
#define kal_warn_invalid_property_id(object, property_id, pspec) \
  G_OBJECT_WARN_INVALID_PROPERTY_ID(object, property_id, pspec)
