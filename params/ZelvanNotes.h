/*
 * Declares Notes, a text kind that adds only its class id and its default prompt to the shared
 * text object.
 */
#pragma once
#include "ZelvanTextObject.h"

// A multi-line text.
class ZelvanNotes : public ZelvanTextObject
{
    Q_OBJECT
public:
    static QUuid staticClassId() { return QUuid("{9934FD14-2FC0-11D4-BF42-00609737B5E5}"); }

    explicit ZelvanNotes(QObject* parent = nullptr) : ZelvanTextObject(QStringLiteral("ZelvanNotes"), parent) {}
    QUuid classId() const override { return staticClassId(); }
};
