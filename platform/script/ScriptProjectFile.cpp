/*
 * Writes and reads the one stream in which a script project is kept inside a compound file's
 * storage. Values go out in a fixed order (format number, name, modules, references, host item
 * names) and come back in that order. Every count and source length is checked against a limit,
 * both before writing and while reading, so a damaged file fails with ScriptResult::NoProject
 * instead of leading to huge reads.
 */
#include "ScriptProjectFile.h"

#include "AutomationError.h"
#include "CompoundStream.h"
#include "ScriptResult.h"

const QString ScriptProjectImage::StorageName = QStringLiteral("ScriptProject");

namespace {

constexpr qint32 FormatVersion = 1;
// 64 << 20 bytes, that is 64 MiB of UTF-8 per module source.
constexpr quint32 MaxSourceBytes = 64u << 20;
constexpr qint32 MaxCount = 100000;
const QString StreamName = QStringLiteral("Project");

[[noreturn]] void damaged(const QString& what)
{
    throw AutomationError(QStringLiteral("The script project cannot be read: %1.").arg(what),
                          QStringLiteral("ScriptHost"), ScriptResult::NoProject);
}

bool writeSource(ByteStream& out, const QString& source)
{
    const QByteArray utf8 = source.toUtf8();
    // An oversized source is refused before anything is written, and the length goes before the
    // bytes.
    return quint32(utf8.size()) <= MaxSourceBytes && out.writeU32(quint32(utf8.size())) && out.writeBytes(utf8);
}

bool readSource(ByteStream& in, QString& source)
{
    quint32 size = 0;
    // The length is checked against both the limit and what the stream still holds before any
    // buffer is made: a length of 0xFFFFFFFF fails at once.
    if (!in.readU32(size) || size > MaxSourceBytes || qint64(size) > in.remaining())
        return false;
    QByteArray utf8;
    if (!in.readBytes(utf8, size))
        return false;
    source = QString::fromUtf8(utf8);
    return true;
}

bool readCount(ByteStream& in, qint32& count)
{
    // A negative count fails like one above MaxCount.
    return in.readI32(count) && count >= 0 && count <= MaxCount;
}

} // namespace

void ScriptProjectImage::write(CompoundStorage root) const
{
    CompoundStorage storage = root.createStorage(StorageName);
    auto stream = storage.createStream(StreamName);
    ByteStream& out = stream->values();
    // A project of more modules, references or host items than a reader takes is refused, not written.
    bool ok = qint64(modules.size()) <= MaxCount && qint64(references.size()) <= MaxCount &&
              qint64(hostItems.size()) <= MaxCount;
    // The checks are chained with &&, so after the first failure nothing more is written and one
    // throw reports it.
    ok = ok && out.writeI32(FormatVersion) && out.writeText(name) && out.writeI32(qint32(modules.size()));
    for (const auto& [moduleName, source] : modules)
        ok = ok && out.writeText(moduleName) && writeSource(out, source);
    ok = ok && out.writeI32(qint32(references.size()));
    for (const auto& r : references)
        ok = ok && out.writeI32(r.kind) && out.writeText(r.target) && out.writeI32(r.major) && out.writeI32(r.minor);
    ok = ok && out.writeI32(qint32(hostItems.size()));
    for (const QString& item : hostItems)
        ok = ok && out.writeText(item);
    if (!ok)
        throw AutomationError(QStringLiteral("The script project could not be written."), QStringLiteral("ScriptHost"),
                              HResult::CantSave);
}

ScriptProjectImage ScriptProjectImage::read(const CompoundStorage& root)
{
    if (!root.hasStorage(StorageName) || !root.openStorage(StorageName).hasStream(StreamName))
        damaged(QStringLiteral("the file holds no project"));
    auto stream = root.openStorage(StorageName).openStream(StreamName);
    ByteStream& in = stream->values();
    ScriptProjectImage image;
    qint32 version = 0, count = 0;
    // Only format 1 is read; any other number is refused before anything else is read.
    if (!in.readI32(version) || version != FormatVersion)
        damaged(QStringLiteral("unknown format"));
    if (!in.readText(image.name) || image.name.isEmpty() || !readCount(in, count))
        damaged(QStringLiteral("bad header"));
    for (qint32 i = 0; i < count; ++i) {
        QString moduleName, source;
        if (!in.readText(moduleName) || moduleName.isEmpty() || !readSource(in, source))
            damaged(QStringLiteral("module %1").arg(i + 1));
        image.modules.emplace_back(moduleName, source);
    }
    if (!readCount(in, count))
        damaged(QStringLiteral("bad reference count"));
    for (qint32 i = 0; i < count; ++i) {
        Reference r;
        if (!in.readI32(r.kind) || !in.readText(r.target) || !in.readI32(r.major) || !in.readI32(r.minor))
            damaged(QStringLiteral("reference %1").arg(i + 1));
        image.references.push_back(r);
    }
    if (!readCount(in, count))
        damaged(QStringLiteral("bad item count"));
    for (qint32 i = 0; i < count; ++i) {
        QString item;
        if (!in.readText(item) || item.isEmpty())
            damaged(QStringLiteral("item %1").arg(i + 1));
        image.hostItems << item;
    }
    return image;
}
