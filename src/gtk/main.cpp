// Process entry: the program takes no arguments and reads no configuration.
#include "app.h"

int main() {
  larkpage::gtk::AppOptions options;
  options.assets = &larkpage::embedded_assets();
  return larkpage::gtk::run_app(options);
}
