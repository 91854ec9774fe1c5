#pragma once
// What the model editor learns about circuit elements from the analysis library: the built-in elements
// it may place and the plug-in elements of the "Extended Components" folder.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <cstdint>

struct ComponentParameterInfo
{
    QString name;
    QString units;
    QString unitsNormalized;
    bool upperLimitEnabled = false;
    double upperLimit = 0.0;
    bool lowerLimitEnabled = false;
    double lowerLimit = 0.0;
};

struct ComponentInfo
{
    QString name;                             // type name written into model files, at most 8 characters
    QList<ComponentParameterInfo> parameters; // in parameter order
    quint32 bitmapId = 0;
    bool lmCompatible = true;                 // supplies analytic derivatives (usable by the LM fit)
    QString libraryPath;                      // the plug-in's full path; empty for built-in elements
};

namespace ComponentLibrary {

// The eight built-in elements offered to the editor (Cres, Ccap, Cind, Cwar, Ccpe, Ctanhyp, Ccothyp, Cger).
Q_DECL_EXPORT QList<ComponentInfo> standardComponents();

// The plug-in elements; scans the plug-in folder first.
Q_DECL_EXPORT QList<ComponentInfo> userComponents();

// "<path>: <reason>" for each plug-in library (or the folder) the last scan refused.
Q_DECL_EXPORT QStringList refusedLibraries();

// The picture of an element as a BMP file (64 x 32 pixels, 16 colours); empty when there is none.
Q_DECL_EXPORT QByteArray componentBitmap(const ComponentInfo& component);

} // namespace ComponentLibrary

// The C exports the editor may bind by name instead. Every pointer argument but the index is the address
// of a cell holding the address of the caller's buffer, with at least these capacities in UTF-16 units
// (terminator included): name 9, names 99, units and normalised units 275, limit flags 20, limit values
// 120, path 260. Texts are cut to fit. An index without a record gives empty texts and zero counts.
extern "C" {
Q_DECL_EXPORT int32_t GiveStandardCompLibtoVB(const int32_t* index, char16_t** name, int32_t* paramCount,
                                              char16_t** paramNames, char16_t** units, char16_t** unitsNormalized,
                                              char16_t** upperFlags, char16_t** lowerFlags, char16_t** upperValues,
                                              char16_t** lowerValues, int32_t* bitmapId);
Q_DECL_EXPORT int32_t GiveUserCompLibtoVB(const int32_t* index, char16_t** name, int32_t* paramCount,
                                          char16_t** paramNames, char16_t** units, char16_t** unitsNormalized,
                                          char16_t** upperFlags, char16_t** lowerFlags, char16_t** upperValues,
                                          char16_t** lowerValues, int32_t* bitmapId, char16_t** libraryPath);
}
