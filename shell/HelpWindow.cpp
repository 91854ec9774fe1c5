/*
 * Shows HTML help pages in a single help window and turns context ids into page anchors. showTopic
 * asks findTopic for a page and an anchor. pageFor maps a .chm name to the .html file of the same
 * name, readIndex parses the folder's index for the page that holds an id, and anchorFor searches
 * a page's text for an id or name attribute equal to "context-<id>". The window remembers the last
 * page and anchor it showed.
 */
#include "HelpWindow.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

HelpWindow::HelpWindow(QWidget* owner) : QWidget(owner, Qt::Window), m_browser(new QTextBrowser(this))
{
    setWindowTitle(QStringLiteral("Zelvan Orvalis Help"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
    m_browser->setOpenLinks(true);
    resize(640, 520);
}

HelpWindow* HelpWindow::instance(QWidget* owner)
{
    // Because this is a QPointer, a deleted window is made again on the next call; the owner is
    // used only when the window is made.
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow(owner);
    return window;
}

QString HelpWindow::pageFor(const QString& file)
{
    const QFileInfo info(file);
    // For example, "Help/a.b.CHM" becomes "Help/a.b.html": the suffix test ignores letter case,
    // and completeBaseName keeps the inner dots.
    if (info.suffix().compare(QLatin1String("chm"), Qt::CaseInsensitive) == 0)
        return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".html");
    return file;
}

QString HelpWindow::anchorFor(const QString& html, qint32 contextId)
{
    const QString anchor = QStringLiteral("context-") + QString::number(contextId);
    // The anchor is escaped and must make up the whole quoted value, so id 12 does not match
    // "context-123".
    const QRegularExpression re(QStringLiteral("\\b(id|name)\\s*=\\s*[\"']") + QRegularExpression::escape(anchor) +
                                QStringLiteral("[\"']"));
    return re.match(html).hasMatch() ? anchor : QString();
}

namespace {

QString readPage(const QString& page, bool* ok = nullptr)
{
    QFile f(page);
    const bool opened = f.open(QIODevice::ReadOnly);
    if (ok)
        *ok = opened;
    if (!opened)
        return {};
    // Up to 8 MB, but no more than the file holds: a read reserves all it may get.
    constexpr qint64 limit = 8 * 1024 * 1024;
    return QString::fromUtf8(f.read(f.isSequential() ? limit : qBound(qint64(0), f.size(), limit)));
}

} // namespace

QMap<qint32, QString> HelpWindow::readIndex(const QString& folder)
{
    QMap<qint32, QString> index;
    QFile f(QDir(folder).filePath(indexFile()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return index;
    // Accepts an optional minus and up to nine digits, then a name that starts with a letter,
    // digit or underscore; comments, blank lines and names holding slashes fail the match. When an
    // id repeats, the last line wins.
    static const QRegularExpression line(QStringLiteral("^\\s*(-?\\d{1,9})\\s+([A-Za-z0-9_][A-Za-z0-9_.-]*)\\s*$"));
    while (!f.atEnd()) {
        const QString text = QString::fromUtf8(f.readLine(4096));
        const QRegularExpressionMatch m = line.match(text);
        if (m.hasMatch())
            index.insert(m.captured(1).toInt(), m.captured(2));
    }
    return index;
}

HelpWindow::Topic HelpWindow::findTopic(const QString& file, qint32 contextId)
{
    const QString page = pageFor(file);
    // Id 0 needs no anchor: the page is read only to check that it opens.
    if (contextId == 0) {
        bool ok = false;
        readPage(page, &ok);
        return ok ? Topic{page, QString()} : Topic{};
    }
    const QString folder = QFileInfo(page).absolutePath();
    const QString indexed = readIndex(folder).value(contextId);
    // The indexed page is tried before the page asked for, and a candidate counts only if it holds
    // the anchor, so an index entry naming a page without the anchor falls back to the page
    // itself.
    for (const QString& candidate : {indexed.isEmpty() ? QString() : QDir(folder).filePath(indexed), page}) {
        if (candidate.isEmpty())
            continue;
        const QString anchor = anchorFor(readPage(candidate), contextId);
        if (!anchor.isEmpty())
            return Topic{candidate, anchor};
    }
    return Topic{};
}

bool HelpWindow::showTopic(const QString& file, qint32 contextId)
{
    const Topic topic = findTopic(file, contextId);
    if (topic.page.isEmpty())
        return false;
    QUrl url = QUrl::fromLocalFile(QFileInfo(topic.page).absoluteFilePath());
    if (!topic.anchor.isEmpty())
        url.setFragment(topic.anchor);
    m_browser->setSource(url);
    if (!topic.anchor.isEmpty())
        m_browser->scrollToAnchor(topic.anchor);
    m_page = topic.page;
    m_anchor = topic.anchor;
    show();
    raise();
    return true;
}
