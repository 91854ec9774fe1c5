#pragma once
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>

class ByteStream;
class DocumentHost;
class ZelvanPage;

// The pages of a document in the order of their tabs: the page at position k has index k and tab k. Keys are
// the pages' names, compared without regard to case.
class ZelvanPages : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int Count READ Count)
    Q_CLASSINFO("DefaultMember", "Item")
public:
    // The type library's one error code; no member raises it.
    static constexpr qint32 pagesTEInvalidIndexError = qint32(0x8004020A);

    // The collection is the document's: scripts that reach it never own it.
    explicit ZelvanPages(QObject* parent = nullptr);
    ~ZelvanPages() override;

    // A new page with its tab and panel; the page already listed under that name when there is one.
    Q_INVOKABLE ZelvanPage* Add(const QString& bstrName, const QString& bstrCaption, QObject* TheDocument = nullptr);
    Q_INVOKABLE bool Remove(const QVariant& vKey);
    Q_INVOKABLE ZelvanPage* Item(const QVariant& vKey) const;
    Q_INVOKABLE void Clear();
    Q_INVOKABLE QVariantList TheCollection() const;
    // What a script's enumeration walks: the items in collection order.
    Q_INVOKABLE QVariantList NewEnum() const { return TheCollection(); }
    Q_INVOKABLE ZelvanPage* ActivePage() const;
    int Count() const { return int(m_pages.size()); }

    void SetOwner(DocumentHost* owner) { m_owner = owner; }
    // Adds a page under its name; false (the page is deleted) when the name is in use.
    bool AddPage(ZelvanPage* page);
    const QList<ZelvanPage*>& pages() const { return m_pages; }
    // Lays every placed object of every page out by its quadrant in a window of sw × sh twips.
    void layOut(float sw, float sh) const;
    bool Write(ByteStream& stream) const;
    void Read(ByteStream& stream);

private:
    QList<ZelvanPage*> m_pages;
    DocumentHost* m_owner = nullptr;
};
