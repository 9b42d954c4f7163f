// What the advanced property pages share: the captions of their tables.
#pragma once

#include <gtk/gtk.h>

#include "extensions/dravik-dynamic-type.h"

namespace dravik_apr {

// A caption in bold (weight 700), aligned right, marked as the accessible
// label of control.
GtkWidget* caption(const gchar* text, GtkWidget* control);

}  // namespace dravik_apr
