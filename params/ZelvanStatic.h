/*
 * Declares the Static kind: the text base with its own class id and the name "ZelvanStatic".
 */
#pragma once
#include "ZelvanTextObject.h"

// A text that the view shows read-only.
class ZelvanStatic : public ZelvanTextObject
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{9934FD11-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanStatic(QObject* parent = nullptr) : ZelvanTextObject(QStringLiteral("ZelvanStatic"), parent) {}
    QUuid classId() const override { return staticClassId(); }
};
