#include "ui/common/window_size_memory.h"

#include "app/settings_file.h"

#include <QSize>
#include <QWidget>

namespace quorvel {

void RestoreWindowSize(QWidget& window, const SettingsFile* settings, const char* section,
                       const QSize& designed) {
    QSize size = designed;
    if (settings)
        size = QSize(settings->ReadInteger(section, "Width", designed.width()),
                     settings->ReadInteger(section, "Height", designed.height()));
    // A stored size from a damaged file or a smaller screen still leaves the
    // controls usable.
    window.resize(size.expandedTo(window.minimumSizeHint()).expandedTo(QSize(400, 300)));
}

void StoreWindowSize(const QWidget& window, SettingsFile* settings, const char* section) {
    if (!settings || window.isMaximized() || window.isMinimized()) return;
    settings->WriteInteger(section, "Width", window.width());
    settings->WriteInteger(section, "Height", window.height());
}

} // namespace quorvel
