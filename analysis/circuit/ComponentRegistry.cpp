#include "ComponentRegistry.h"

#include "StandardElements.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QPair>
#include <QStandardPaths>
#include <QtGlobal>
#include <QDebug>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    QHash<QString, void*> libraries; // path -> the library loaded from it (never unloaded)
    QHash<QPair<quint64, quint64>, void*> loadedFiles; // (device, inode) -> library
    QHash<QPair<quint64, quint64>, bool> scanned;      // files the present scan examined -> had a usable table
    QStringList refused;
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

// Why a file or folder of plug-ins may not be trusted (empty when it may): it must be owned by root or by this
// user and writable by nobody else.
QString distrust(const struct stat& st)
{
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("other users may change it");
    return {};
}

void refuse(const QString& path, const QString& why)
{
    const QString text = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
    qWarning("Circuit element library not loaded: %s", qUtf8Printable(text));
    state().refused << text;
}

using FileIdentity = QPair<quint64, quint64>; // (device, inode)

// Loads exactly the file that was checked: it is opened once (no links followed), the open file is checked,
// and the loader maps that same open file through its descriptor, so a file swapped in between is never run.
// The loader knows a library by the name it was loaded under, "/proc/self/fd/N": the descriptor of a library
// loaded so stays open for good (libraries are never unloaded), so that no later file gets its number, and a
// file loaded before is recognised by its device and inode without being loaded again.
// Only regular files are opened: a FIFO, socket or device named like a library is refused from its directory
// entry, and the open never waits (O_NONBLOCK), so one swapped in after that look cannot stall the scan.
void* openTrustedLibrary(const QString& path, FileIdentity& identity)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat entry;
    if (::lstat(native.constData(), &entry) != 0) {
        refuse(path, QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    if (S_ISLNK(entry.st_mode) || !S_ISREG(entry.st_mode)) {
        refuse(path, S_ISLNK(entry.st_mode) ? QStringLiteral("it is a symbolic link")
                                            : QStringLiteral("it is not a regular file"));
        return nullptr;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        refuse(path, errno == ELOOP ? QStringLiteral("it is a symbolic link") : QString::fromLocal8Bit(strerror(errno)));
        return nullptr;
    }
    struct stat st;
    QString why;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        why = QStringLiteral("it is not a regular file");
    else
        why = distrust(st);
    if (!why.isEmpty()) {
        ::close(fd);
        refuse(path, why);
        return nullptr;
    }
    identity = FileIdentity(quint64(st.st_dev), quint64(st.st_ino));
    if (void* known = state().loadedFiles.value(identity)) {
        ::close(fd);
        return known;
    }
    const QByteArray viaFd = "/proc/self/fd/" + QByteArray::number(fd);
    void* handle = ::dlopen(viaFd.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ::close(fd);
        refuse(path, QStringLiteral("it cannot be loaded (%1)").arg(QString::fromLocal8Bit(::dlerror())));
        return nullptr;
    }
    state().loadedFiles.insert(identity, handle); // fd stays open: see above
    return handle;
}

// The folder must be as safe as the files in it: someone who may change it could swap a library in.
bool isTrustedFolder(const QString& folder)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return false; // no folder, no plug-ins: nothing to report
    QString why = S_ISDIR(st.st_mode) ? distrust(st) : QStringLiteral("it is not a folder");
    if (why.isEmpty())
        return true;
    refuse(folder, QStringLiteral("no plug-in is loaded from this folder: %1").arg(why));
    return false;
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
    if (QFile::encodeName(path).size() > MaxPathLength) {
        refuse(path, QStringLiteral("its path is longer than %1 bytes").arg(MaxPathLength));
        return;
    }
    FileIdentity identity;
    void* handle = openTrustedLibrary(path, identity);
    if (!handle)
        return;
    s.libraries.insert(path, handle);
    // Another name of a file this scan has examined (a hard link): its elements are registered once.
    if (const auto seen = s.scanned.constFind(identity); seen != s.scanned.cend()) {
        s.lastHadTable = seen.value();
        return;
    }
    s.scanned.insert(identity, false);
    const ComponentRecord* table = nullptr;
    const int n = checkedRecordCount(handle, table);
    if (n < 0) {
        refuse(path, QStringLiteral("it has no usable element table"));
        return; // stays loaded: libraries are never unloaded
    }
    s.lastHadTable = true;
    s.scanned.insert(identity, true);
    if (s.count + n > MaxPluginRecords) {
        refuse(path, QStringLiteral("more than %1 plug-in elements in all").arg(MaxPluginRecords));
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
    s.refused.clear();
    s.scanned.clear();
    const QDir dir(pluginFolder());
    if (isTrustedFolder(dir.path())) {
        const QStringList files = dir.entryList({QStringLiteral("*.so")}, QDir::Files | QDir::System, QDir::Name);
        for (const QString& file : files)
            examineLibrary(dir.absoluteFilePath(file));
    }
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

QStringList refusedLibraries()
{
    return state().refused;
}

void* libraryHandle(const QString& path)
{
    return state().libraries.value(path);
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
