// Owning handles for GObjects and GLib values, so every ref taken is dropped exactly once.
#pragma once

#include <glib-object.h>

#include <memory>

namespace larkpage::gtk {

struct GObjectUnref {
  void operator()(gpointer p) const { g_object_unref(p); }
};

// Holds one reference to a GObject.
template <typename T>
using Ref = std::unique_ptr<T, GObjectUnref>;

// Takes over a reference the caller already owns (a "transfer full" return value).
template <typename T>
Ref<T> adopt(T* p) {
  return Ref<T>(p);
}

// Takes a new reference to an object owned elsewhere.
template <typename T>
Ref<T> retain(T* p) {
  return Ref<T>(static_cast<T*>(g_object_ref(p)));
}

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GString = std::unique_ptr<char, GFree>;

}  // namespace larkpage::gtk
