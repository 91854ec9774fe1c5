/*
 * Keeps the open documents as guarded pointers in the order they were added. Item finds one by
 * 1-based position or by caption, Add skips a document already listed, and Remove drops one entry.
 */
#include "Documents.h"

#include "AutomationError.h"
#include "Document.h"

#include <QJSEngine>
#include <algorithm>

Documents::Documents(QObject* parent) : QObject(parent)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

QVariantList Documents::NewEnum() const
{
    QVariantList list;
    for (const auto& d : m_items)
        list << QVariant::fromValue<QObject*>(d.data());
    return list;
}

QObject* Documents::Item(const QVariant& index) const
{
    // Any number is a position; a text (even one of digits) is a caption.
    if (index.typeId() != QMetaType::QString && index.canConvert<double>()) {
        const qint64 position = qRound64(index.toDouble());
        if (position < 1 || position > qint64(m_items.size()))
            throw AutomationError::member(QStringLiteral("Documents"), QStringLiteral("Item"),
                                          QStringLiteral("Subscript out of range."), QStringLiteral("ZelvanOrvalis.Documents"));
        // A slot whose document was deleted returns null, because QPointer clears itself, yet
        // Count still includes that slot.
        return m_items[size_t(position - 1)];
    }
    const QString caption = index.toString();
    for (const auto& d : m_items)
        if (d && d->GetTheDoc() && d->Name() == caption)
            return d;
    return nullptr;
}

bool Documents::contains(const Document* document) const
{
    return std::any_of(m_items.begin(), m_items.end(), [document](const auto& d) { return d == document; });
}

void Documents::Add(Document* document)
{
    if (document && !contains(document))
        m_items.emplace_back(document);
}

void Documents::Remove(Document* document)
{
    // Searching backwards removes the last occurrence; std::next(it).base() turns the reverse
    // iterator into the forward iterator of the same element.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (*it == document) {
            m_items.erase(std::next(it).base());
            return;
        }
}
