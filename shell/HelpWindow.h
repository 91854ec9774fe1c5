#pragma once
#include <QString>
#include <QWidget>

class QTextBrowser;

// The program's help: HTML pages shown in one help window. A context id names a topic of a page: the
// element whose id (or anchor name) is "context-<id>". A help file named with the extension ".chm" is read
// as the HTML page of the same name.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // The one help window of the program (made on first use).
    static HelpWindow* instance(QWidget* owner = nullptr);

    // Shows the page at the context id's topic (id 0: the top of the page). False, and nothing shown, when
    // the page cannot be read or has no such topic.
    bool showTopic(const QString& file, qint32 contextId);

    // The HTML page a help file name stands for.
    static QString pageFor(const QString& file);
    // The anchor of a context id in a page's HTML ("context-<id>"), or empty when the page has none.
    static QString anchorFor(const QString& html, qint32 contextId);

    QString currentPage() const { return m_page; }
    QString currentAnchor() const { return m_anchor; }

private:
    explicit HelpWindow(QWidget* owner);

    QTextBrowser* m_browser;
    QString m_page;
    QString m_anchor;
};
