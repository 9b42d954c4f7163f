// Reading a given file into the model, for the tests and the probe.
#pragma once

#include "extensions/uca/dravik-uca-model.h"

G_BEGIN_DECLS

// A model of its own, empty, not read from the configuration.
DravikUcaModel* _dravik_uca_model_new(void);

// Appends the actions of filename; FALSE with error when reading stopped
// early (the rows read before stay).
gboolean _dravik_uca_model_load_from_file(DravikUcaModel* model, const gchar* filename, GError** error);


G_END_DECLS
