#pragma once
// What the meter commands need from the thread that drives them: whether the
// meter is connected, the status and progress callbacks, the link lamp and
// the completion signals. The worker implements it by running each call on
// the interface thread and waiting for it; the command line and tests run
// the calls directly. Every call has a quiet default.

#include "core/messages.h"

#include <cstdint>
#include <string>

namespace quorvel {

class CommandObserver {
public:
    virtual ~CommandObserver() = default;

    virtual bool IsDeviceConnected() { return true; }

    // First status field plus history line / first status field only.
    virtual void ShowStatus(const std::string& /*text*/) {}
    virtual void ShowStatusPanel(const std::string& /*text*/) {}

    virtual void LampGreen() {}
    virtual void LampYellow() {}
    virtual void LampRed() {}

    virtual void ProgressStart() {}
    virtual void ProgressSet(int /*percent*/) {}
    virtual void ProgressEnd() {}
    // Remaining seconds of the whole reading and of the current recording.
    virtual void ShowReadTimes(std::uint32_t /*readingSeconds*/,
                               std::uint32_t /*recordingSeconds*/) {}

    virtual void ScreenProgressStart() {}
    virtual void ScreenProgressSet(int /*percent*/) {}
    virtual void ScreenProgressEnd() {}

    // "UsbReadyEvent" and "ScrReadedEvent".
    virtual void UsbReady() {}
    virtual void ScreenReaded() {}

    // The meter could not be opened: pending requests are dropped, the user
    // is told to check the connection and the lamp turns yellow.
    virtual void ConnectionFailed() {
        ResetRequestEvents();
        ShowStatusPanel(Msg(msg::CheckConnection));
        LampYellow();
    }
    virtual void ResetRequestEvents() {}
};

} // namespace quorvel
