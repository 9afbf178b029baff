/*
 * Picks the path of the USB library: a command-line option first, then an environment variable,
 * then the built-in default name.
 */
#include "device/usb_library_path.h"

#include <cstdlib>
#include <string_view>

namespace quorvel {

std::string ResolveUsbLibraryPath(int argc, const char* const* argv) {
    const std::string_view option = kUsbLibraryOption;
    std::string fromOption;
    // Scanning stops at the first null argv entry, even if argc claims more.
    for (int i = 1; i < argc && argv && argv[i]; ++i) {
        const std::string_view arg = argv[i];
        // In the two-word form the next argument is consumed. A trailing option with no value is
        // ignored.
        if (arg == option && i + 1 < argc && argv[i + 1]) {
            fromOption = argv[++i];
        } else if (arg.size() > option.size() && arg.substr(0, option.size()) == option &&
                   arg[option.size()] == '=') {
            fromOption = std::string(arg.substr(option.size() + 1));
        }
    }
    // An empty option value, as in "--usb-library=", falls through to the environment, and an
    // empty variable falls through to the default.
    if (!fromOption.empty()) return fromOption;
    if (const char* env = std::getenv(kUsbLibraryEnv); env && *env) return env;
    return kDefaultUsbLibrary;
}

} // namespace quorvel
