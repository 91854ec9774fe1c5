/*
 * Declares the Selector kind: the integer base with its own class id and the name
 * "ZelvanSelector".
 */
#pragma once
#include "ZelvanIntegerObject.h"

// An integer choice.
class ZelvanSelector : public ZelvanIntegerObject
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{9934FD08-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanSelector(QObject* parent = nullptr) : ZelvanIntegerObject(QStringLiteral("ZelvanSelector"), parent) {}
    QUuid classId() const override { return staticClassId(); }
};
