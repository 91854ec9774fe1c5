#include "ComponentRegistry.h"

#include "StandardElements.h"

#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>
#include <QDebug>

#include <array>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ComponentRegistry {
namespace {

struct State
{
    std::array<ComponentRecord, MaxPluginRecords + 1> records{};
    std::array<QString, MaxPluginRecords> paths;
    int count = 0;
    bool lastHadTable = false;
    QString folderOverride;
};

State& state()
{
    static State s;
    return s;
}

bool isTerminatedText(const char* text, size_t size, size_t maxLength)
{
    const void* nul = std::memchr(text, 0, size);
    if (!nul)
        return false;
    const size_t length = size_t(static_cast<const char*>(nul) - text);
    if (length > maxLength)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (text[i] == ' ' || text[i] == ',' || static_cast<unsigned char>(text[i]) < 0x20)
            return false;
    return true;
}

// The file may be loaded: a regular file (not a link), not writable by group or others, owned by root
// or by this user.
bool isTrustedFile(const QByteArray& path)
{
    struct stat st;
    if (::lstat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return false;
    return st.st_uid == 0 || st.st_uid == ::geteuid();
}

bool isValidParam(const ParamRecord* p, const void* base)
{
    if (!belongsTo(p, base))
        return false;
    return isTerminatedText(p->Name, ParamNameSize, ParamNameSize - 1) && p->Name[0] != 0
           && isTerminatedText(p->Units, ParamUnitsSize, ParamUnitsSize - 1)
           && isTerminatedText(p->UnitsNormalized, ParamUnitsSize, ParamUnitsSize - 1);
}

bool isValidRecord(const ComponentRecord& r, const void* base)
{
    if (r.ParamCount < 1 || r.ParamCount > ComponentMaxParams)
        return false;
    if (!isTerminatedText(r.Name, ComponentNameSize, ComponentNameMax) || r.Name[0] == 0)
        return false;
    if (!belongsTo(reinterpret_cast<const void*>(r.Function), base))
        return false;
    for (uint32_t k = 0; k < ComponentMaxParams; ++k) {
        if (k < r.ParamCount ? !isValidParam(r.Params[k], base) : r.Params[k] != nullptr)
            return false;
    }
    return true;
}

// The records of a library's table, checked; -1 when the table is unusable.
int checkedRecordCount(void* handle, const ComponentRecord*& table)
{
    const auto* version = static_cast<const uint32_t*>(::dlsym(handle, ZELVAN_COMPONENT_VERSION_SYMBOL));
    table = static_cast<const ComponentRecord*>(::dlsym(handle, ZELVAN_COMPONENT_LIB_SYMBOL));
    if (!version || !table || *version != ZELVAN_COMPONENT_CONTRACT_VERSION)
        return -1;
    const void* base = nullptr;
    const size_t capacity = exportedObjectSize(table, &base) / sizeof(ComponentRecord);
    for (size_t i = 0; i < capacity; ++i) {
        if (table[i].ParamCount == 0)
            return int(i);
        if (!isValidRecord(table[i], base))
            return -1;
    }
    return -1; // no terminating record inside the symbol
}

void examineLibrary(const QString& path)
{
    State& s = state();
    s.lastHadTable = false;
    const QByteArray native = QFile::encodeName(path);
    if (native.size() > MaxPathLength || !isTrustedFile(native))
        return;
    void* handle = ::dlopen(native.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return;
    const ComponentRecord* table = nullptr;
    const int n = checkedRecordCount(handle, table);
    if (n < 0) {
        qWarning("Circuit element library %s has no usable element table", native.constData());
        return; // stays loaded: libraries are never unloaded
    }
    s.lastHadTable = true;
    if (s.count + n > MaxPluginRecords) {
        qWarning("Circuit element library %s left out: more than %d plug-in elements", native.constData(),
                 MaxPluginRecords);
        return;
    }
    for (int i = 0; i < n; ++i) {
        s.records[size_t(s.count)] = table[i];
        s.paths[size_t(s.count)] = path;
        ++s.count;
    }
}

} // namespace

size_t exportedObjectSize(const void* address, const void** libraryBase)
{
    Dl_info info;
    void* extra = nullptr;
    if (!address || !::dladdr1(address, &info, &extra, RTLD_DL_SYMENT) || !extra || info.dli_saddr != address)
        return 0;
    if (libraryBase)
        *libraryBase = info.dli_fbase;
    return static_cast<const ElfW(Sym)*>(extra)->st_size;
}

bool belongsTo(const void* address, const void* libraryBase)
{
    Dl_info info;
    return address && ::dladdr(address, &info) != 0 && info.dli_fbase == libraryBase;
}

QString pluginFolder()
{
    if (!state().folderOverride.isEmpty())
        return state().folderOverride;
    QString base = qEnvironmentVariable("ORVALIS_APPDATA");
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
               + QStringLiteral("/Zelvan Instruments/Orvalis");
    return base + QStringLiteral("/Extended Components");
}

void setPluginFolder(const QString& folder)
{
    state().folderOverride = folder;
}

void ScanPlugins()
{
    State& s = state();
    s.count = 0;
    s.lastHadTable = false;
    const QDir dir(pluginFolder());
    const QStringList files = dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::System, QDir::Name);
    for (const QString& file : files)
        examineLibrary(dir.absoluteFilePath(file));
    s.records[size_t(s.count)] = terminatingComponentRecord();
}

void scanIfStale()
{
    if (!state().lastHadTable)
        ScanPlugins();
}

int userComponentCount()
{
    return state().count;
}

const ComponentRecord& userComponent(int index)
{
    const State& s = state();
    if (index < 0 || index >= s.count)
        return terminatingComponentRecord();
    return s.records[size_t(index)];
}

QString userComponentPath(int index)
{
    const State& s = state();
    return index >= 0 && index < s.count ? s.paths[size_t(index)] : QString();
}

bool NamePrefixMatch(std::string_view text, std::string_view name)
{
    return text.substr(0, name.size()) == name;
}

const ComponentRecord* FindComponent(std::string_view name)
{
    for (int i = 0; i < StandardComponentCount; ++i)
        if (NamePrefixMatch(name, StandardCompLib[i].Name))
            return &StandardCompLib[i];
    const State& s = state();
    for (int i = 0; i < s.count; ++i)
        if (NamePrefixMatch(name, s.records[size_t(i)].Name))
            return &s.records[size_t(i)];
    return nullptr;
}

} // namespace ComponentRegistry
