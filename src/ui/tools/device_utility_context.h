#pragma once
// What the object names editor and the screenshot window need from the
// program: the window they open over, the events that reach the device
// worker, the worker's command set, the settings file and the data folder.

#include <QCoreApplication>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace quorvel {

class DeviceCommands;
class EventSet;
class SettingsFile;

struct DeviceUtilityContext {
    QWidget* parent = nullptr;
    std::shared_ptr<EventSet> events;
    // The worker's command set; null once the worker has ended.
    std::function<DeviceCommands*()> commands;
    SettingsFile* settings = nullptr;
    std::string dataFolder; // ends in '/'
    // The last screen image the meter sent whole. A reading that breaks off
    // leaves the worker's image partly overwritten; the screenshot window
    // draws, copies and saves only from this one. Shared by the windows
    // opened over one program run.
    std::shared_ptr<std::vector<std::uint8_t>> lastCompleteScreen =
        std::make_shared<std::vector<std::uint8_t>>();
    // Runs pending interface work while a command waits for the worker.
    std::function<void()> pump = [] { QCoreApplication::processEvents(); };
};

} // namespace quorvel
