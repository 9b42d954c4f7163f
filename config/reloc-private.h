// Internal questions about the installation prefix, for the library's own
// modules.
#pragma once

namespace velk {

// Whether reloc_init has run: before that, asking for a directory would fix
// the layout with an unknown executable kind.
bool reloc_initialized();

}  // namespace velk
