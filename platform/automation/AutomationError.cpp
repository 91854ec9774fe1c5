/*
 * Builds automation errors. The UTF-8 copy made in the constructor is what what() returns, so that
 * pointer stays valid as long as the error object.
 */
#include "AutomationError.h"

namespace {
constexpr int MaxDescriptionLength = 255;
}

AutomationError::AutomationError(QString description, QString source, qint32 number)
    : m_number(number), m_source(std::move(source)), m_description(std::move(description)),
      m_utf8(m_description.toStdString())
{
}

AutomationError AutomationError::member(const QString& className, const QString& member, const QString& reason,
                                        const QString& source, qint32 number)
{
    // For example, ("Foo", "Load", "bad") gives "CFoo:Load - bad"; the whole text, prefix
    // included, is cut.
    QString text = QStringLiteral("C%1:%2 - %3").arg(className, member, reason);
    text.truncate(MaxDescriptionLength);
    return AutomationError(text, source, number);
}
