#pragma once
#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QString>

// One element type the editor can place: its type name, the long name its tool shows as a tip, and per
// parameter the default name, units, area-normalised units and default limits.
struct ElementParamDefault
{
    QString Name;
    QString Units;
    QString NormUnits;
    int ULTest = 0; // 1: upper limit on by default
    int LLTest = 0;
    float ULValue = 0.0f;
    float LLValue = 0.0f;
};

struct ComponentType
{
    QString TypeName;
    QString Description;             // tip of the element's tool
    QList<ElementParamDefault> Params;
    QByteArray Bitmap;               // the element's picture as image file bytes (BMP); may be empty
    QString LibraryPath;             // the plug-in holding the element; empty for a standard element
    int ParamCount() const { return int(Params.size()); }
};

// The element types of the editor: the eight standard ones first, then up to 34 plug-in types. Look-ups by
// type name ignore letter case.
class ElementCatalogue
{
public:
    static constexpr int StandardCount = 8;
    static constexpr int PlugInRoom = 34;
    static constexpr int MaxParams = 10;

    // Adds a type; false when the type has no or too many parameters, or its part of the table is full.
    bool addStandard(const ComponentType& type);
    bool addPlugIn(const ComponentType& type);

    const QList<ComponentType>& standard() const { return m_standard; }
    const QList<ComponentType>& plugIns() const { return m_plugIns; }

    // The plug-in libraries the component library refused to load ("<path>: <reason>"), for the user.
    const QStringList& refusedLibraries() const { return m_refusedLibraries; }
    void setRefusedLibraries(const QStringList& libraries) { m_refusedLibraries = libraries; }

    // Index in the whole table (standard 0..7, plug-in 8 + i), or -1.
    int FindComponentType(const QString& name) const;
    const ComponentType* type(const QString& name) const;

    QString DefaultParamName(const QString& name, int j) const;
    QString DefaultUnits(const QString& name, int j) const;
    QString DefaultNormUnits(const QString& name, int j) const;
    int DefaultLLEnabled(const QString& name, int j) const;
    int DefaultULEnabled(const QString& name, int j) const;
    float DefaultLLValue(const QString& name, int j) const;
    float DefaultULValue(const QString& name, int j) const;

private:
    const ElementParamDefault* param(const QString& name, int j) const;
    // A field of parameter j's defaults; the field's empty value for an unknown type or position.
    template <typename T>
    T defaultOf(const QString& name, int j, T ElementParamDefault::*field) const;

    QList<ComponentType> m_standard;
    QList<ComponentType> m_plugIns;
    QStringList m_refusedLibraries;
};
