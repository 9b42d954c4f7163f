// What the tests and the probe read of the column editor.
#pragma once

#include <string>

#include "app/dialogs/dravik-column-editor.h"

// The sensitive buttons among "up", "down", "show" and "hide", joined by
// ","; "-" when none is.
std::string _dravik_column_editor_sensitive_buttons(DravikColumnEditor* editor);
// The list of columns.
GtkTreeView* _dravik_column_editor_get_tree_view(DravikColumnEditor* editor);
