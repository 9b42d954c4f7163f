// String conversions to boolean, int, unsigned int and every enumeration
// type. The preferences loader reads each key as a string and converts it
// to its property's type through them.
#pragma once

// Registers the four conversions with the type system; called once at
// start-up, before the preferences exist.
void dravik_register_value_transforms(void);
