// Machine-dependent set-up of the web view: its renderer and its spell checker.
#pragma once

#include <webkit/webkit.h>

#include "rendering.h"

namespace larkpage::gtk {

// Sets what GDK needs to know before it opens the display, where the renderer is known without a
// GL context. Call before GTK is initialised.
void prepare_display();

// Picks the renderer for this machine and sets the variables that put it into effect. Call after
// GTK is initialised and before any web view starts its processes (they inherit the variables).
Rendering choose_rendering();

// Sets the library WebKit's processes load first, to spare each start some 20 ms of symbol lookups
// (see loader.h). Call before any web view starts its processes.
void preload_for_web_processes();

// Turns on the web view features that the renderer chosen needs; a feature this WebKit lacks is
// skipped.
void apply_rendering_features(WebKitSettings* settings, Rendering choice);

// While the window draws frames, keeps what each frame's drawing frees for the next one (memory
// and the X server's shared memory); gives the memory back once the window has drawn nothing for
// a while.
void keep_frame_memory(GtkWindow* window);

// Turns the spell checker on with the user's languages, English when none of them has a dictionary.
// Loading the dictionaries takes some 30 ms, so it waits until the main loop is idle: the window
// and the page's start do not wait on it, and words are underlined from then on. It costs each key
// time, not CPU: typing in the 23,000-word scene, keydown to its handlers' end took 32 ms at the
// median against 23 with it off (on llvmpipe, 4 runs each in turn), the page waiting on this
// process; WebKit's AsynchronousSpellChecking feature changed nothing (p50 / p95 29 / 54 both).
void enable_spell_checking_when_idle(WebKitWebContext* context);

}  // namespace larkpage::gtk
