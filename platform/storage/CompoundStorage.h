#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class CompoundStream;

// One element of a compound file: a storage (a folder of named elements) or a stream (bytes).
// Names compare without regard to letter case and keep the spelling they were created with.
// Lookups by name go through an index, so a storage of many elements loads and fills in linear time; the
// destructor takes a deep tree apart without recursion.
struct CompoundNode
{
    CompoundNode() = default;
    ~CompoundNode();
    CompoundNode(const CompoundNode&) = delete;
    CompoundNode& operator=(const CompoundNode&) = delete;

    QString name;
    bool isStorage = false;
    QByteArray data;

    const std::vector<std::shared_ptr<CompoundNode>>& children() const { return m_children; } // in order of creation
    std::shared_ptr<CompoundNode> child(const QString& name) const;
    // Appends a child whose name no other child has (callers check with child() first).
    void addChild(std::shared_ptr<CompoundNode> node);
    void removeChild(const QString& name);

private:
    static QString key(const QString& name) { return name.toCaseFolded(); }

    std::vector<std::shared_ptr<CompoundNode>> m_children;
    QHash<QString, std::shared_ptr<CompoundNode>> m_index; // case-folded name -> child
};

// A storage of a compound file. A handle: copies refer to the same storage. Changes are staged in memory
// and reach the file only when the file is committed. Failures throw AutomationError with a
// StorageResult number.
class CompoundStorage
{
public:
    CompoundStorage() = default;
    CompoundStorage(std::shared_ptr<CompoundNode> node, bool readOnly);

    bool isValid() const { return m_node != nullptr; }
    bool isReadOnly() const { return m_readOnly; }
    QString name() const;

    QStringList streamNames() const;
    QStringList storageNames() const;
    bool hasStream(const QString& name) const;
    bool hasStorage(const QString& name) const;

    // Creating an element replaces an element of the same name and kind; an element of the other kind
    // with that name is refused.
    std::unique_ptr<CompoundStream> createStream(const QString& name);
    std::unique_ptr<CompoundStream> openStream(const QString& name) const;
    CompoundStorage createStorage(const QString& name);
    CompoundStorage openStorage(const QString& name) const;
    void destroyElement(const QString& name);

private:
    std::shared_ptr<CompoundNode> add(const QString& name, bool isStorage);
    std::shared_ptr<CompoundNode> find(const QString& name, bool isStorage) const;
    void requireWritable(const char* what) const;

    std::shared_ptr<CompoundNode> m_node;
    bool m_readOnly = false;
};
