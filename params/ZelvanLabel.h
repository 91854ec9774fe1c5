/*
 * Declares Label, a text kind that adds only its class id and its default prompt to the shared
 * text object.
 */
#pragma once
#include "ZelvanTextObject.h"

// An editable one-line text.
class ZelvanLabel : public ZelvanTextObject
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{9934FD02-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanLabel(QObject* parent = nullptr) : ZelvanTextObject(QStringLiteral("ZelvanLabel"), parent) {}
    QUuid classId() const override { return staticClassId(); }
};
