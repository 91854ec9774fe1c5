/*
 * Declares IQuant, an integer kind that adds only its class id and its default prompt to the
 * shared integer object.
 */
#pragma once
#include "ZelvanIntegerObject.h"

// An integer quantity.
class ZelvanIQuant : public ZelvanIntegerObject
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{9934FD17-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanIQuant(QObject* parent = nullptr) : ZelvanIntegerObject(QStringLiteral("ZelvanIQuant"), parent) {}
    QUuid classId() const override { return staticClassId(); }
};
