#pragma once
#include <QPixmap>

// The pictures of the chart's tool-bar buttons, drawn rather than loaded: the strip of the selection tool
// bar (index 0 X region, 1 Y region, 2 curve selector, 5 freehand line, 6 peaks, 7 keyboard, 8 curve
// portion, 9 disabled points, 10 fixed axes) and the template buttons. An unknown index gives an empty
// picture.
namespace ChartToolImages {

QPixmap selectionImage(int index);
QPixmap applyTemplateImage();
QPixmap saveTemplateImage();
QPixmap zoomImage();

} // namespace ChartToolImages
