/*
 * Keeps a fixed-capacity, most-recent-first list of file paths, builds its menu captions, and
 * stores it through cRegistry. m_entries holds one slot per unit of capacity, and only the first
 * m_count are in use. AddFile shifts entries down to put a path on top. Load refills the list from
 * the store, dropping and deleting stored paths that no longer name a file. Indexed accessors go
 * through entry, which raises the subscript error.
 */
#include "cMRUFileList.h"

#include "AutomationError.h"
#include "cRegistry.h"

#include <QFileInfo>

namespace {

constexpr qsizetype CaptionTail = 32;

[[noreturn]] void subscriptError()
{
    throw AutomationError(QStringLiteral("Subscript out of range"), QStringLiteral("ZelvanOrvalis"), 9);
}

// A plain file that exists: no folder, no hidden file.
bool fileExists(const QString& path)
{
    const QFileInfo info(path);
    return !path.trimmed().isEmpty() && info.isFile() && !info.isHidden();
}

bool isSeparator(QChar c)
{
    return c == u'/' || c == u'\\';
}

} // namespace

QString cMRUFileList::captionText(const QString& path)
{
    const qsizetype length = path.size();
    // The scan walks back from the end. Each separator with at most 32 characters after it becomes
    // the cut, and the first one beyond that ends the scan. For a 43-character "/<36
    // chars>/x.txt", the cut is the last "/", giving ".../x.txt". When no separator fits, the
    // nearest one is used, so the result can exceed 32 characters. A path with no far separator is
    // returned whole.
    if (length <= CaptionTail)
        return path;
    qsizetype cut = -1;
    for (qsizetype p = length - 1; p >= 0; --p) {
        if (!isSeparator(path[p]))
            continue;
        if (length - 1 - p <= CaptionTail) {
            cut = p;
            continue;
        }
        return QStringLiteral("...") + path.mid(cut >= 0 ? cut : p);
    }
    return path;
}

namespace {

qint32 readDword(cRegistry& registry, const QString& name)
{
    registry.setValueKey(name);
    registry.setValueType(cRegistry::REG_DWORD);
    const QVariant v = registry.Value();
    if (!v.isValid())
        return 0;
    bool ok = false;
    const qint32 n = v.toInt(&ok);
    if (!ok)
        throw AutomationError(QStringLiteral("Type mismatch"), QStringLiteral("ZelvanOrvalis"), 13);
    return n;
}

} // namespace

void cMRUFileList::setMaxFileCount(qint32 count)
{
    // An equal value returns early, so setting 0 on a list of capacity 0 does not raise.
    if (count == MaxFileCount())
        return;
    if (count < 1)
        subscriptError();
    // Growing pads with empty slots; shrinking drops the oldest entries.
    m_entries.resize(count);
    m_count = std::min(m_count, count);
}

const QString& cMRUFileList::entry(qint32 index) const
{
    if (index < 1 || index > MaxFileCount())
        subscriptError();
    return m_entries[index - 1];
}

QString cMRUFileList::file(qint32 index) const
{
    return entry(index);
}

bool cMRUFileList::FileExists(qint32 index) const
{
    return !entry(index).isEmpty();
}

QString cMRUFileList::MenuCaption(qint32 index) const
{
    const QString text = captionText(entry(index));
    const QString gap = m_style == CaptionStyle::ModelEditor ? QStringLiteral(")  ") : QStringLiteral("  ");
    return u'&' + QString::number(index) + gap + text;
}

void cMRUFileList::AddFile(const QString& path)
{
    if (!fileExists(path))
        return;
    // A default-constructed list has capacity 0 until setMaxFileCount or Load sets one.
    if (MaxFileCount() == 0)
        subscriptError();
    qint32 k = 0;
    // Only the used slots are searched; padding slots never match an existing path.
    for (qint32 i = 1; i <= m_count; ++i) {
        if (m_entries[i - 1] == path) {
            k = i;
            break;
        }
    }
    // A new path takes one more slot while there is room. A full list reuses the last slot, so the
    // oldest entry falls off.
    if (k == 0) {
        if (m_count < MaxFileCount())
            ++m_count;
        k = m_count;
    }
    // Shifting down overwrites slot k. With [A,B,C] and capacity 3, adding B gives [B,A,C], and
    // adding D gives [D,A,B].
    for (qint32 j = k - 1; j >= 1; --j)
        m_entries[j] = m_entries[j - 1];
    m_entries[0] = path;
}

bool cMRUFileList::Save(cRegistry& registry) const
{
    try {
        registry.setValueType(cRegistry::REG_DWORD);
        registry.setValueKey(QStringLiteral("MaxCount"));
        registry.setValue(MaxFileCount());
        registry.setValueKey(QStringLiteral("Count"));
        registry.setValue(m_count);
        registry.setValueType(cRegistry::REG_SZ);
        for (qint32 n = 1; n <= m_count; ++n) {
            registry.setValueKey(QStringLiteral("File") + QString::number(n));
            const QString& path = m_entries[n - 1];
            // An empty slot is written as one blank. Load then drops it, since fileExists rejects
            // blank paths.
            registry.setValue(path.isEmpty() ? QStringLiteral(" ") : path);
        }
    } catch (const AutomationError&) {
        return false;
    }
    return true;
}

bool cMRUFileList::Load(cRegistry& registry)
{
    qint32 stored = 0;
    try {
        // A missing section counts as success and leaves the list as it was.
        if (!registry.KeyExists())
            return true;
        // A missing MaxCount reads as 0. setMaxFileCount refuses 0 unless the capacity is already
        // 0, and the error is caught below, so Load answers false.
        setMaxFileCount(readDword(registry, QStringLiteral("MaxCount")));
        if (MaxFileCount() <= 0)
            return true;
        // A stored count beyond the capacity reads only as many files as fit.
        stored = std::clamp(readDword(registry, QStringLiteral("Count")), 0, MaxFileCount());
    } catch (const AutomationError&) {
        return false;
    }
    // Entries are kept as they are read, so that a failure part-way leaves a list of real files.
    m_count = 0;
    try {
        for (qint32 n = 1; n <= stored; ++n) {
            registry.setValueKey(QStringLiteral("File") + QString::number(n));
            registry.setValueType(cRegistry::REG_SZ);
            const QVariant value = registry.Value();
            if (!value.isValid())
                continue; // no such value: nothing to remove
            const QString path = value.toString();
            if (!fileExists(path)) {
                // A stale entry is deleted from the store. The stored numbering keeps a gap until
                // the next Save rewrites File1 onwards.
                registry.DeleteValue();
                continue;
            }
            // m_count stays below stored, which is clamped to the capacity, so the slot is always
            // in range.
            m_entries[m_count++] = path;
        }
    } catch (const AutomationError&) {
        return false;
    }
    return true;
}
