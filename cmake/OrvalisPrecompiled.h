// The headers nearly every file of Orvalis includes, compiled once per target instead of once per file
// (cmake/OrvalisPrecompiled.cmake). Only headers that the target can reach are taken: the Qt ones where the
// target's include path has them (plug-ins have none), GoogleTest in test programs.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#if __has_include(<QObject>)
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#endif

#if __has_include(<QWidget>)
#include <QApplication>
#include <QPainter>
#include <QWidget>
#endif

// Test programs only.
#if defined(ORVALIS_TEST_PROGRAM) && __has_include(<gtest/gtest.h>)
#include <gtest/gtest.h>
#endif
