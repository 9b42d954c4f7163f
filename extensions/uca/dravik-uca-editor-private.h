// The editor's pieces that the tests look at.
#pragma once

#include "extensions/uca/dravik-uca-editor.h"

G_BEGIN_DECLS

// The command text for a program picked in the file chooser: the file name,
// "%" doubled, quoted for the shell unless every character is one that
// never means anything to it; then " %f".
gchar* _dravik_uca_editor_command_for_program(const gchar* filename);

// The icon name the editor keeps, or NULL.
const gchar* _dravik_uca_editor_get_icon_name(DravikUcaEditor* editor);

G_END_DECLS
