#pragma once
// The size a user last gave an analysis window, kept in the settings under
// the window's own section ("Width", "Height"), so the next one opens alike.

class QWidget;
class QSize;

namespace quorvel {

class SettingsFile;

// Resizes the window to the stored size, or to designed when nothing is
// stored (or settings is null); never below the window's minimum size hint.
void RestoreWindowSize(QWidget& window, const SettingsFile* settings, const char* section,
                       const QSize& designed);
// Stores the window's size unless it is maximised or minimised.
void StoreWindowSize(const QWidget& window, SettingsFile* settings, const char* section);

} // namespace quorvel
