#pragma once
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <vector>

class Document;

// The open documents, in the order they were added, without keys. One program-wide instance.
class Documents : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant Count READ Count)
    Q_CLASSINFO("DefaultMember", "Item")
public:
    // The program's: scripts that reach it never own it.
    explicit Documents(QObject* parent = nullptr);

    QVariant Count() const { return QVariant(qint32(m_items.size())); }
    Q_INVOKABLE QVariantList NewEnum() const;
    // A number: the document at that position (from 1; outside the list throws AutomationError). Any other
    // value is a caption: the first document whose window caption equals it exactly, or null.
    Q_INVOKABLE QObject* Item(const QVariant& index) const;

    // Within the program. Add appends a document not yet listed (a document reloaded in its window is not
    // listed twice); Remove drops the last position holding the document.
    void Add(Document* document);
    void Remove(Document* document);
    int size() const { return int(m_items.size()); }
    Document* at(int i) const { return m_items.at(size_t(i)); }
    bool contains(const Document* document) const;

private:
    std::vector<QPointer<Document>> m_items;
};
