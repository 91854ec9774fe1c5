#pragma once
#include <QString>

// Registers the classes of the parameter library with the class registry under their versioned and
// version-independent ProgIDs and class identifiers. The library does so when it is loaded; calling
// it again changes nothing.
void registerQuilletClasses();

// The versioned ProgID of the view that shows objects of the given data-object ProgID
// ("ZelvanQuilletObjects.ZelvanQuant.1" gives "ZelvanQuilletObjects.ZelvanQuantView.1"); empty for a
// ProgID that names no data object of this library.
QString quilletViewProgId(const QString& dataObjectProgId);
