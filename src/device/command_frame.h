#pragma once
// Definitions of the frame shared by DeviceCommands' operations; included by
// the files that implement them.

#include "core/user_prompt.h"
#include "device/device_commands.h"

namespace quorvel {

template <class Body> int DeviceCommands::Guard(const char* name, Body&& body) {
    try {
        return body();
    } catch (...) {
        ReportException("USBThread", name);
        // An interrupted command has not delivered what it was asked for.
        LastCmdStatus = kCmdExceptionResult;
        return kCmdExceptionResult;
    }
}

template <class Decode>
int DeviceCommands::Simple(const char* name, std::size_t requestLength, std::size_t replyLength,
                           Decode&& decode) {
    return Guard(name, [&]() -> int {
        if (!BeginCommand()) return 0;
        if (usb_.OpenDevice() != 0) {
            ConnectionFailed();
            return 0;
        }
        if (const int r = Exchange(requestLength, replyLength); r != 0) return r;
        const int result = decode(replyBuffer_.data());
        LastCmdStatus = result;
        return result;
    });
}

} // namespace quorvel
