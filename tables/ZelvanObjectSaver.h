#pragma once
#include <QObject>
#include <QString>
#include <QUuid>

class QIODevice;

// Stores the state of any Persistable object into a stream of a compound document and brings it back:
// the object stream record is the object's 16-byte class identifier followed by the object's own stream
// form, with no framing of its own. The saver has no state.
//
// The stream object: the saver writes into and reads from a QIODevice, given either as the device itself
// (for example a stream of a CompoundFile, which is a QIODevice) or as an object with a property "IStream"
// whose value is that device (as script-side stream wrappers offer it). The record begins where the device
// stands and the device is left after the record.
//
// Failures throw AutomationError: HResult::NoInterface for an object that does not keep its state in a
// stream, HResult::InvalidArg for a stream object without a stream, and the object's own failure from its
// save or load. Load refuses a record whose class identifier is not the object's own.
class ZelvanObjectSaver : public QObject
{
    Q_OBJECT

public:
    static const QString ProgId;      // "ZelvanAnalysisObjects.ZelvanObjectSaver.1"
    static const QString PlainProgId; // "ZelvanAnalysisObjects.ZelvanObjectSaver"
    static const QUuid ClassId;       // {4D5B0E22-B0B1-11D4-A1A0-00609737B5E5}

    explicit ZelvanObjectSaver(QObject* parent = nullptr);

    Q_INVOKABLE void Save(QObject* pObject, QObject* pApcStream);
    Q_INVOKABLE void Load(QObject* pObject, QObject* pDisp);
    // The device behind a stream object (the stream object's own; not handed over).
    Q_INVOKABLE QObject* GetIStream(QObject* pDisp);

    // The device behind a stream object, or nullptr.
    static QIODevice* streamOf(QObject* streamObject);
};
