/*
 * Registers an element that binds no methods of its own.
 */
#include "zelvane/debug/zvConsole.h"

ZV_REGISTER(zvConsole, "zelvane.debug", 0)

void zvConsole::bind(zv::Binder<zvConsole>&) {}
