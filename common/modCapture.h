#pragma once
#include <QPixmap>

class QWidget;

// Pictures of windows, for printing a document's pages.
namespace modCapture {

// The widget's inner (client) area.
QPixmap CaptureForm(QWidget* form);

// An area of a window in pixels. With clientArea the coordinates are those of the widget itself;
// without, those of its top-level window (on Linux the window manager draws the frame, so the
// top-level window's content is the whole window the program owns).
QPixmap CaptureWindowArea(QWidget* window, bool clientArea, int left, int top, int width, int height);

} // namespace modCapture
