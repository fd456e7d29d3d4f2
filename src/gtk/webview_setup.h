// Machine-dependent set-up of the web view: its renderer and its spell checker.
#pragma once

#include <webkit/webkit.h>

namespace larkpage::gtk {

// Picks the renderer for this machine and sets the variables that put it into effect. Call after
// GTK is initialised and before any web view starts its processes (they inherit the variables).
void choose_rendering();

// Turns the spell checker on with the user's languages, English when none of them has a dictionary.
void enable_spell_checking(WebKitWebContext* context);

}  // namespace larkpage::gtk
