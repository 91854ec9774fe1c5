/*
 * Turns element records into what the editor needs. Records come from the built-in table and from
 * the plug-in registry. The Qt path is describe → ComponentInfo. The C path is exportTexts →
 * putTexts → putText, which writes comma-joined UTF-16 texts into the caller's buffers. Pictures
 * come from the built-in BMP set when an element has no library path; otherwise they come from the
 * bitmap table of a library that a plug-in scan already loaded. userComponents and
 * GiveUserCompLibtoVB may rescan the folder, so registry indices hold only until the next scan.
 */
#include "ComponentLibrary.h"

#include "ComponentRegistry.h"
#include "ComponentBitmaps.h"
#include "StandardElements.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <dlfcn.h>

namespace {

QString fixedText(const char* text, size_t size)
{
    // The fixed fields need not be NUL-terminated: strnlen stops at the field size, so a full
    // 8-byte name yields 8 characters without reading past it.
    return QString::fromLatin1(text, qsizetype(strnlen(text, size)));
}

ComponentParameterInfo describeParam(const ParamRecord& p)
{
    return {fixedText(p.Name, sizeof p.Name), fixedText(p.Units, sizeof p.Units),
            fixedText(p.UnitsNormalized, sizeof p.UnitsNormalized), p.ULTest != 0, p.ULValue, p.LLTest != 0,
            p.LLValue};
}

ComponentInfo describe(const ComponentRecord& r, const QString& path)
{
    ComponentInfo info;
    info.name = fixedText(r.Name, sizeof r.Name);
    // At most ComponentMaxParams slots are read, whatever ParamCount claims. An empty slot still
    // yields a default entry, so parameter positions stay aligned.
    for (uint32_t k = 0; k < std::min<uint32_t>(r.ParamCount, ComponentMaxParams); ++k)
        info.parameters.append(r.Params[k] ? describeParam(*r.Params[k]) : ComponentParameterInfo{});
    info.bitmapId = r.BitmapId;
    // Only the low byte of LMCompatible counts, so 0x100 reads as false.
    info.lmCompatible = (r.LMCompatible & 0xff) != 0;
    info.libraryPath = path;
    return info;
}

// The texts the C exports hand over for one record: the parameters from the first slot on (the first
// slot's texts also for a record without parameters).
struct ExportTexts
{
    QString name;
    int32_t paramCount = 0;
    QStringList names, units, unitsNormalized, upperFlags, lowerFlags, upperValues, lowerValues;
    int32_t bitmapId = 0;
};

QString limitText(double value)
{
    // Writes six fixed decimals with the system decimal point: 1e-3 gives "0.001000", or
    // "0,001000" where the locale uses a comma.
    return QString::number(value, 'f', 6).replace(QLatin1Char('.'), QLocale::system().decimalPoint());
}

ExportTexts exportTexts(const ComponentRecord* r)
{
    ExportTexts t;
    if (!r)
        return t;
    t.name = fixedText(r->Name, sizeof r->Name);
    t.paramCount = int32_t(r->ParamCount);
    t.bitmapId = int32_t(r->BitmapId);
    // At least one slot is read, so a record with ParamCount 0 still reports its first slot's
    // texts. The loop ends at the first empty slot.
    const uint32_t shown = std::clamp<uint32_t>(r->ParamCount, 1, ComponentMaxParams);
    for (uint32_t k = 0; k < shown && r->Params[k]; ++k) {
        const ParamRecord& p = *r->Params[k];
        t.names << fixedText(p.Name, sizeof p.Name);
        t.units << fixedText(p.Units, sizeof p.Units);
        t.unitsNormalized << fixedText(p.UnitsNormalized, sizeof p.UnitsNormalized);
        t.upperFlags << QString::number(p.ULTest ? 1 : 0);
        t.lowerFlags << QString::number(p.LLTest ? 1 : 0);
        t.upperValues << limitText(p.ULValue);
        t.lowerValues << limitText(p.LLValue);
    }
    return t;
}

// Copies text into the caller's buffer (whose address the cell holds), cut to capacity - 1 units.
void putText(char16_t** cell, const QString& text, qsizetype capacity)
{
    if (!cell || !*cell)
        return;
    // Keeps room for the terminator: with capacity 9, an 11-unit text is cut to 8 units and unit 8
    // is set to 0.
    const qsizetype n = std::min(text.size(), capacity - 1);
    std::memcpy(*cell, text.utf16(), size_t(n) * sizeof(char16_t));
    (*cell)[n] = 0;
}

void putTexts(const ExportTexts& t, char16_t** name, int32_t* paramCount, char16_t** paramNames, char16_t** units,
              char16_t** unitsNormalized, char16_t** upperFlags, char16_t** lowerFlags, char16_t** upperValues,
              char16_t** lowerValues, int32_t* bitmapId)
{
    const QString comma = QStringLiteral(",");
    putText(name, t.name, 9);
    if (paramCount)
        *paramCount = t.paramCount;
    putText(paramNames, t.names.join(comma), 99);
    putText(units, t.units.join(comma), 275);
    putText(unitsNormalized, t.unitsNormalized.join(comma), 275);
    putText(upperFlags, t.upperFlags.join(comma), 20);
    putText(lowerFlags, t.lowerFlags.join(comma), 20);
    putText(upperValues, t.upperValues.join(comma), 120);
    putText(lowerValues, t.lowerValues.join(comma), 120);
    if (bitmapId)
        *bitmapId = t.bitmapId;
}

// The bitmap table a plug-in exports, checked against its symbol size.
QByteArray pluginBitmap(const QString& path, quint32 id)
{
    void* handle = ComponentRegistry::libraryHandle(path); // never a file loaded anew by path
    if (!handle)
        return {};
    // When the symbol is absent, exportedObjectSize gets null and returns 0, so the loop below
    // never runs.
    const auto* table = static_cast<const ComponentBitmap*>(::dlsym(handle, ZELVAN_COMPONENT_BITMAPS_SYMBOL));
    const void* base = nullptr;
    const size_t count = ComponentRegistry::exportedObjectSize(table, &base) / sizeof(ComponentBitmap);
    // Entries are read only within the symbol's byte size and up to the first zero BitmapId. The
    // first entry whose id matches, whose picture is under 1 MiB, and whose first and last bytes
    // lie inside the library wins.
    for (size_t i = 0; i < count && table[i].BitmapId != 0; ++i) {
        const ComponentBitmap& b = table[i];
        // The picture must lie inside the same library.
        if (b.BitmapId == id && b.Bytes && b.ByteCount > 0 && b.ByteCount < (1u << 20)
            && ComponentRegistry::belongsTo(b.Bytes, base)
            && ComponentRegistry::belongsTo(b.Bytes + b.ByteCount - 1, base))
            return QByteArray(reinterpret_cast<const char*>(b.Bytes), qsizetype(b.ByteCount));
    }
    return {};
}

} // namespace

namespace ComponentLibrary {

QList<ComponentInfo> standardComponents()
{
    QList<ComponentInfo> list;
    for (int i = 0; i < StandardEditorComponentCount; ++i)
        list.append(describe(StandardCompLib[i], {}));
    return list;
}

QList<ComponentInfo> userComponents()
{
    // Each call rescans, so earlier registry indices may shift.
    ComponentRegistry::ScanPlugins();
    QList<ComponentInfo> list;
    for (int i = 0; i < ComponentRegistry::userComponentCount(); ++i)
        list.append(describe(ComponentRegistry::userComponent(i), ComponentRegistry::userComponentPath(i)));
    return list;
}

QStringList refusedLibraries()
{
    return ComponentRegistry::refusedLibraries();
}

QByteArray componentBitmap(const ComponentInfo& component)
{
    // Built-in elements carry no library path, so an empty path selects the built-in pictures.
    if (component.libraryPath.isEmpty())
        return standardComponentBitmap(component.bitmapId);
    return pluginBitmap(component.libraryPath, component.bitmapId);
}

} // namespace ComponentLibrary

int32_t GiveStandardCompLibtoVB(const int32_t* index, char16_t** name, int32_t* paramCount, char16_t** paramNames,
                                char16_t** units, char16_t** unitsNormalized, char16_t** upperFlags,
                                char16_t** lowerFlags, char16_t** upperValues, char16_t** lowerValues,
                                int32_t* bitmapId)
{
    // A null or out-of-range index passes null to exportTexts, so empty texts and zero counts are
    // written. The return value is always 0.
    const bool valid = index && *index >= 0 && *index < StandardEditorComponentCount;
    putTexts(exportTexts(valid ? &StandardCompLib[*index] : nullptr), name, paramCount, paramNames, units,
             unitsNormalized, upperFlags, lowerFlags, upperValues, lowerValues, bitmapId);
    return 0;
}

int32_t GiveUserCompLibtoVB(const int32_t* index, char16_t** name, int32_t* paramCount, char16_t** paramNames,
                            char16_t** units, char16_t** unitsNormalized, char16_t** upperFlags,
                            char16_t** lowerFlags, char16_t** upperValues, char16_t** lowerValues, int32_t* bitmapId,
                            char16_t** libraryPath)
{
    // Rescans only when no scan ran yet or the last library examined had no usable table.
    ComponentRegistry::scanIfStale();
    const int count = ComponentRegistry::userComponentCount();
    // An index equal to the count is accepted: userComponent then returns the terminating record
    // and userComponentPath an empty text.
    const bool valid = index && *index >= 0 && *index <= count;
    putTexts(exportTexts(valid ? &ComponentRegistry::userComponent(*index) : nullptr), name, paramCount, paramNames,
             units, unitsNormalized, upperFlags, lowerFlags, upperValues, lowerValues, bitmapId);
    putText(libraryPath, valid ? ComponentRegistry::userComponentPath(*index) : QString(), 260);
    return 0;
}
