#include "HelpWindow.h"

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
    static QPointer<HelpWindow> window;
    if (!window)
        window = new HelpWindow(owner);
    return window;
}

QString HelpWindow::pageFor(const QString& file)
{
    const QFileInfo info(file);
    if (info.suffix().compare(QLatin1String("chm"), Qt::CaseInsensitive) == 0)
        return info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".html");
    return file;
}

QString HelpWindow::anchorFor(const QString& html, qint32 contextId)
{
    const QString anchor = QStringLiteral("context-") + QString::number(contextId);
    const QRegularExpression re(QStringLiteral("\\b(id|name)\\s*=\\s*[\"']") + QRegularExpression::escape(anchor) +
                                QStringLiteral("[\"']"));
    return re.match(html).hasMatch() ? anchor : QString();
}

bool HelpWindow::showTopic(const QString& file, qint32 contextId)
{
    const QString page = pageFor(file);
    QFile f(page);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QString html = QString::fromUtf8(f.read(8 * 1024 * 1024));
    const QString anchor = contextId == 0 ? QString() : anchorFor(html, contextId);
    if (contextId != 0 && anchor.isEmpty())
        return false;
    QUrl url = QUrl::fromLocalFile(QFileInfo(page).absoluteFilePath());
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_browser->setSource(url);
    if (!anchor.isEmpty())
        m_browser->scrollToAnchor(anchor);
    m_page = page;
    m_anchor = anchor;
    show();
    raise();
    return true;
}
