// How the dynamic loader starts WebKit's processes: the library they load ahead of the rest.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkpage {

// Flite's time voice (WebKit's speech synthesis links it) exports 31,290 symbols, its tables, and
// every process that loads WebKit resolves 31,288 relocations against them at start. The loader
// looks each one up along all ~170 libraries in load order, where this one comes 50th or later:
// half the lookups of a process's start. Loaded first, each is found at once: the loader probes 1.7
// million fewer libraries' tables in each of the host, web and network processes (3.4, 3.5 and 1.5
// million left), and a program that only links WebKit starts in 81 ms against 105. In the real
// program, A/B in one run, both orders: the later start's main screen 29–33 ms sooner, ready 68–122
// ms sooner on 110–120 ms less CPU (load 0.2 per core); the first start within its spread.
inline constexpr std::string_view kLoadedFirst = "libflite_cmu_time_awb.so.1";

// Variables (name, value) for WebKit's processes: the library above preloaded, found by its name as
// any library is (inside WebKit's sandbox too), where the host loaded it itself (`loaded`: the
// paths of its loaded objects); none where it did not (a WebKit built without speech synthesis).
// Each is set only where the user has not set it already.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> loader_environment(
    const std::vector<std::string>& loaded);

}  // namespace larkpage
