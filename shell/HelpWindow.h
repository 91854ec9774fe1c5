#pragma once
#include <QMap>
#include <QString>
#include <QWidget>

class QTextBrowser;

// The program's help: HTML pages shown in one help window. A context id names a topic of a page: the
// element whose id (or anchor name) is "context-<id>". A help file named with the extension ".chm" is read
// as the HTML page of the same name. The help index of the page's folder ("HelpIndex.txt") tells which page
// of that folder holds a context id's topic, so that a topic may live in a page of its own.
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

    // Where a context id's topic is: the page the folder's index names for the id, else the page asked for;
    // with the anchor on that page (empty for id 0, the top of the page asked for). An empty page: no topic.
    struct Topic
    {
        QString page;
        QString anchor;
    };
    static Topic findTopic(const QString& file, qint32 contextId);
    // The help index of a folder: lines "<context id> <page file name>", blank lines and lines beginning with
    // "#" skipped. A page is a plain file name of that folder; a line naming anything else is skipped.
    static QString indexFile() { return QStringLiteral("HelpIndex.txt"); }
    static QMap<qint32, QString> readIndex(const QString& folder);

    QString currentPage() const { return m_page; }
    QString currentAnchor() const { return m_anchor; }

private:
    explicit HelpWindow(QWidget* owner);

    QTextBrowser* m_browser;
    QString m_page;
    QString m_anchor;
};
