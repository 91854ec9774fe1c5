#include "Scripts.h"

#include "AutomationError.h"
#include "Script.h"

#include <QJSEngine>

QVariantList Scripts::NewEnum() const
{
    QVariantList list;
    for (const auto& s : m_items)
        list << QVariant::fromValue<QObject*>(s.data());
    return list;
}

QObject* Scripts::Item(const QVariant& index) const
{
    const auto type = index.metaType().id();
    const bool numeric = type == QMetaType::Int || type == QMetaType::UInt || type == QMetaType::LongLong ||
                         type == QMetaType::ULongLong || type == QMetaType::Double || type == QMetaType::Float ||
                         type == QMetaType::Short || type == QMetaType::UShort;
    if (numeric) {
        const qint64 position = qRound64(index.toDouble());
        if (position < 1 || position > qint64(m_items.size()))
            throw AutomationError(QStringLiteral("Subscript out of range"), QStringLiteral("Scripts"),
                                  qint32(0x800A0009));
        return m_items[size_t(position - 1)];
    }
    const QString path = index.toString();
    for (const auto& s : m_items)
        if (s && s->TheFileName().compare(path, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

void Scripts::Add(Script* script)
{
    if (script) // a script a script made is kept by the program from now on
        QJSEngine::setObjectOwnership(script, QJSEngine::CppOwnership);
    m_items.emplace_back(script);
}

void Scripts::Remove(Script* script)
{
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (*it == script) {
            m_items.erase(std::next(it).base());
            return;
        }
}
