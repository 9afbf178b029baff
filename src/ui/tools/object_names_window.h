#pragma once
// The object names editor: the meter's 20 object names, a Russian and an
// English one of up to 16 bytes each, read from the meter, edited in a
// table, written back one half at a time, and exchanged with names files.

#include "device/object_table.h"
#include "ui/tools/device_utility_context.h"

#include <QWidget>

#include <string>

class QPushButton;
class QTableWidget;

namespace quorvel {

class ObjectNamesWindow : public QWidget {
    Q_OBJECT
public:
    ObjectNamesWindow(DeviceUtilityContext context, QWidget* parent);
    ~ObjectNamesWindow() override;

    QTableWidget* Table() const { return table_; }

    // The buttons.
    void readFromMeter();
    void writeToMeter();
    void loadFromFile();
    void saveToFile();
    void restoreDefaults();

    // The file work behind "From file" / "To file" once a name is chosen.
    // True when the names were read / written.
    bool LoadNamesFrom(const std::string& path);
    bool SaveNamesTo(const std::string& path);

    bool NamesChanged() const { return namesChanged_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FillCaptions();
    void ObjectsNamesToForm();
    void FormToObjectsNames();
    // Folder of "LastReadPath" of "Config", the data folder when missing.
    QString LastReadFolder() const;
    void WriteLastReadFolder(const QString& file);

    DeviceUtilityContext context_;
    ObjectTableBytes names_{};
    QTableWidget* table_ = nullptr;
    QPushButton* buttons_[6] = {};
    bool namesChanged_ = false;
    bool filling_ = false;
};

// The main window's "Changing the names of objects" action: brings an open
// editor to the front, or warns and opens one.
void OpenObjectNamesWindow(const DeviceUtilityContext& context);

// The open editor, null when none is open.
ObjectNamesWindow* ObjectsWindow();

// True until a table with a name was shown or the defaults were filled in.
bool NamesNotLoaded();

} // namespace quorvel
