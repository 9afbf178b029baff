#pragma once
// The application object the report engine's fonts need on the command line.

#include <QGuiApplication>

#include <memory>

namespace quorvel::cli {

// Makes a QGuiApplication on the offscreen platform (no display needed) when
// none exists, and keeps Qt's own notes off standard error so a command's
// one-line error rule holds. Null when an application already exists.
std::unique_ptr<QGuiApplication> EnsureGuiApplication();

} // namespace quorvel::cli
