// What the simple renamers share: the controls of their pages and the
// character arithmetic of their names.
#pragma once

#include <gtk/gtk.h>

#include "extensions/dravik-dynamic-type.h"
#include "extensions-api/dravikx-renamer.h"
#include "extensions/sbr/dravik-sbr-enum-types.h"

namespace dravik_sbr {

// A label with a mnemonic for control, marked as its accessible label.
GtkWidget* mnemonic_label(const gchar* text, GtkWidget* control, gfloat xalign = 0.0f);

// A combo box of the translated nicks of an enumeration, in value order,
// bound both ways through "active" to property of renamer.
GtkWidget* enum_combo(GType enum_type, gpointer renamer, const gchar* property);

// The position spin button every renamer uses, bound both ways through its
// adjustment's "value" to property of renamer.
GtkWidget* position_spin(gpointer renamer, const gchar* property);

// An entry bound both ways through "text" to property of renamer; Enter
// activates the dialog's default button.
GtkWidget* bound_entry(gpointer renamer, const gchar* property);

// Paints control as holding invalid input, or gives it back the theme's
// colours; only while it is realized.
void paint_invalid(GtkWidget* control, gboolean invalid);

// A position: the offset from the front, or the character count minus the
// offset from the back, in unsigned 32-bit arithmetic.
guint32 position(guint32 offset, DravikSbrOffsetMode mode, guint32 n_chars);

// The characters [start, end) of text (character positions; end may be
// G_MAXSIZE for the rest).
gchar* substring(const gchar* text, gsize start, gsize end);

// What a renamer hands back: the result when it is valid UTF-8, else a copy
// of the text, since a name that is not valid UTF-8 is no new name. Takes
// the result.
gchar* valid_or_unchanged(gchar* result, const gchar* text);

// Stores a copy of value in *field; FALSE when it did not change.
gboolean replace_string(gchar** field, const gchar* value);

}  // namespace dravik_sbr
