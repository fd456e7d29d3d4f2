// The program's two per-user folders, named by the application identifier.
#include "folders.h"

#include "identity.h"
#include "os.h"

namespace larkpage {

std::filesystem::path app_data_dir() { return os::user_data_home() / kAppId; }

std::filesystem::path webview_data_dir() { return os::user_state_home() / kAppId / "webview"; }

}  // namespace larkpage
