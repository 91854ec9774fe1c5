#include "ZelvanFiles.h"

#include "ByteStream.h"
#include "CommonDialogService.h"
#include "CollectionKey.h"
#include "DocumentHost.h"
#include "DocumentStream.h"

#include <QJSEngine>
#include <limits>

ZelvanFile::ZelvanFile(const QString& path, QObject* parent) : QObject(parent), m_path(path)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

ZelvanFiles::ZelvanFiles(QObject* parent) : QObject(parent)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

ZelvanFiles::~ZelvanFiles()
{
    qDeleteAll(m_files);
}

QString ZelvanFiles::NextKey()
{
    if (m_counter == std::numeric_limits<qint16>::max())
        return QString();
    ++m_counter;
    return QStringLiteral("F%1").arg(int(m_counter), 5, 10, QLatin1Char('0'));
}

bool ZelvanFiles::AddFile(ZelvanFile* file)
{
    const QString key = NextKey();
    if (!file || key.isEmpty()) {
        delete file;
        return false;
    }
    file->setKey(key);
    file->setParent(nullptr);
    m_files.append(file);
    return true;
}

ZelvanFile* ZelvanFiles::Add(const QString& sPath)
{
    if (!m_owner)
        return nullptr;
    m_owner->setDirty(true);
    m_owner->showStatus(QStringLiteral("Loading Data File"));
    const bool added = m_owner->internalAdd(sPath, false);
    m_owner->showStatus(QStringLiteral("Ready"));
    if (added) {
        auto* file = new ZelvanFile(sPath);
        if (AddFile(file))
            return file;
        return nullptr;
    }
    for (ZelvanFile* file : std::as_const(m_files))
        if (file->path() == sPath)
            return file;
    return nullptr;
}

ZelvanFile* ZelvanFiles::Item(const QVariant& vKey) const
{
    if (const auto position = CollectionKey::position(vKey))
        return *position >= 1 && *position <= m_files.size() ? m_files[int(*position - 1)] : nullptr;
    for (ZelvanFile* file : m_files)
        if (file->key().compare(vKey.toString(), Qt::CaseInsensitive) == 0)
            return file;
    return nullptr;
}

void ZelvanFiles::Remove(const QVariant& vKey)
{
    if (m_owner)
        m_owner->setDirty(true);
    if (ZelvanFile* file = Item(vKey)) {
        m_files.removeOne(file);
        delete file;
    }
}

void ZelvanFiles::Clear()
{
    qDeleteAll(m_files);
    m_files.clear();
}

QVariantList ZelvanFiles::TheCollection() const
{
    return CollectionKey::items(m_files);
}

bool ZelvanFiles::Write(ByteStream& stream) const
{
    bool ok = DocumentStream::writeCount(stream, int(m_files.size()));
    for (ZelvanFile* file : m_files)
        ok = DocumentStream::writeText(stream, file->path()) && ok;
    return ok;
}

void ZelvanFiles::Read(ByteStream& stream)
{
    const int count = DocumentStream::readCount(stream);
    for (int i = 0; i < count; ++i)
        AddFile(new ZelvanFile(DocumentStream::readText(stream)));
}

QStringList ZelvanFiles::browse(int kind, const QString& title, const QString& filter, const QString& startPath) const
{
    CommonDialogService::Request request;
    request.kind = CommonDialogService::Kind(kind);
    request.title = title;
    request.filter = filter;
    request.startFolder = startPath.isEmpty() && m_owner ? m_owner->rawDataFolder() : startPath;
    const CommonDialogService::Answer answer = CommonDialogService::ask(request);
    return answer.accepted && !answer.paths.isEmpty() ? answer.paths : QStringList{QString()};
}

QString ZelvanFiles::Browse(const QString& Title, const QString& Filter, const QString& StartPath)
{
    return browse(int(CommonDialogService::Kind::OpenFile), Title, Filter, StartPath).first();
}

QStringList ZelvanFiles::BrowseMulti(const QString& Title, const QString& Filter, const QString& StartPath)
{
    return browse(int(CommonDialogService::Kind::OpenFiles), Title, Filter, StartPath);
}

QString ZelvanFiles::BrowseSave(const QString& Title, const QString& Filter, const QString& StartPath)
{
    return browse(int(CommonDialogService::Kind::SaveFile), Title, Filter, StartPath).first();
}
