#pragma once
#include "QuilletPersistable.h"

#include <QObject>
#include <QString>
#include <QUuid>

// The three texts every parameter object carries: `Tag` (the parameter's name, the first field of its
// data-file line), `Prompt` (the label shown beside the value) and `Parent` (the path of the data file
// the object came from). Getters hand back the stored text (a never-set text is null and reads as
// empty). Put `Prompt` announces the new text by OnChangePrompt on the objects that announce changes;
// put `Tag` and put `Parent` announce nothing.
class IZelvanObjectImpl : public QObject, public QuilletPersistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
    Q_PROPERTY(QString Tag READ tag WRITE setTag)
    Q_PROPERTY(QString Prompt READ prompt WRITE setPrompt NOTIFY OnChangePrompt)
    Q_PROPERTY(QString Parent READ parentPath WRITE setParentPath)

public:
    // Width and height of a new object's extent, in hundredths of a millimetre.
    static constexpr quint32 DefaultExtent = 5080;

    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    QString prompt() const { return m_prompt; }
    void setPrompt(const QString& prompt);
    QString parentPath() const { return m_parent; }
    void setParentPath(const QString& path) { m_parent = path; }

    QString progId() const override;
    // The class name without its namespace (the plain object is Quillet::ZelvanObject).
    QString className() const override
    {
        const QString name = QString::fromLatin1(metaObject()->className());
        return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    }

signals:
    void OnChangePrompt(const QString& strPrompt);

protected:
    IZelvanObjectImpl(const QString& defaultPrompt, QObject* parent);

    virtual bool announcesChanges() const { return true; }
    QObject* persistedObject() override { return this; }

private:
    QString m_tag;
    QString m_prompt;
    QString m_parent;
};
