/*
 * Declares the Quant kind, which adds to the real base only its class id and the name
 * "ZelvanQuant".
 */
#pragma once
#include "ZelvanRealObject.h"

// A real quantity.
class ZelvanQuant : public ZelvanRealObject
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{51C1E891-1462-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanQuant(QObject* parent = nullptr) : ZelvanRealObject(QStringLiteral("ZelvanQuant"), parent) {}
    QUuid classId() const override { return staticClassId(); }
};
