#pragma once
// Texts for the return codes of the libusb 0.1 transfer calls.

#include "core/result_kind.h"

#include <string>

namespace quorvel {

// Code 0 gives an empty text; a code without its
// own text gives "LibUsb: Error " + the code.
std::string UsbErrorText(int code, Lang lang);

} // namespace quorvel
