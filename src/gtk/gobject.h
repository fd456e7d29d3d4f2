// Owning handles for GObjects, boxed values and GLib strings, so every ref taken is dropped exactly
// once and by the function its type asks for.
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

// Holds one reference to a boxed value, which has its own release function: a WebKitUserScript
// (webkit_user_script_unref), a GError (g_error_free). g_object_unref would refuse it.
template <typename T, void (*Release)(T*)>
struct BoxedRelease {
  void operator()(T* p) const { Release(p); }
};

template <typename T, void (*Release)(T*)>
using Boxed = std::unique_ptr<T, BoxedRelease<T, Release>>;

using Error = Boxed<GError, g_error_free>;

struct GFree {
  void operator()(gpointer p) const { g_free(p); }
};
using GString = std::unique_ptr<char, GFree>;

}  // namespace larkpage::gtk
