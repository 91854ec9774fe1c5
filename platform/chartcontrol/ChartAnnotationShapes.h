#pragma once
#include "ChartTypes.h"

class QPainter;

// How the chart control draws and hits its annotation objects (lines, arrows, rectangles, texts).
void drawAnnotationShape(QPainter* painter, const ChartAnnotationLine& object);
// Whether a pixel takes the object: within reach of a line or an arrow, of a rectangle's frame, or inside a
// text's box (grown by reach).
bool annotationHit(const ChartAnnotationLine& object, QPoint pixel, int reach);
