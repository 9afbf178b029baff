#pragma once
// What the object names editor and the screenshot window need from the
// program: the window they open over, the events that reach the device
// worker, the worker's command set, the settings file and the data folder.

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <string>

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
    // Runs pending interface work while a command waits for the worker.
    std::function<void()> pump = [] { QCoreApplication::processEvents(); };
};

} // namespace quorvel
