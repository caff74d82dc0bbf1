#pragma once

#include "platform/gui/WindowServices.h"

#include <memory>

// WindowServices on Qt's own xcb connection: EWMH client messages and properties, XFixes to
// watch the compositor selection. Reached through WindowServices::create().
namespace X11WindowServices {

// None unless the application runs on the xcb platform with a live connection.
std::unique_ptr<WindowServices> create(QObject* parent = nullptr);

} // namespace X11WindowServices
