/*
 * Implements the in-memory tree behind a compound file and the handle that edits it. CompoundNode
 * keeps its children twice, in a vector for creation order and in a hash keyed by case-folded name
 * for lookup. CompoundStorage wraps one node: creating goes through add(), which checks
 * writability and kind before replacing a same-named child, and opening goes through find(), which
 * needs an element of the right kind. Every refusal throws AutomationError through fail() with a
 * StorageResult number.
 */
#include "CompoundStorage.h"

#include "AutomationError.h"
#include "CompoundStream.h"
#include "StorageResult.h"

#include <algorithm>

namespace {
const QString Source = QStringLiteral("CompoundFile");

[[noreturn]] void fail(qint32 number, const QString& description)
{
    throw AutomationError(description, Source, number);
}
} // namespace

CompoundNode::~CompoundNode()
{
    // Children held only here are taken apart from an explicit list, so that no destructor runs inside another.
    m_index.clear();
    // Moving the children out first leaves this node empty, so the loop alone decides what gets
    // dismantled.
    std::vector<std::shared_ptr<CompoundNode>> pending = std::move(m_children);
    while (!pending.empty()) {
        std::shared_ptr<CompoundNode> node = std::move(pending.back());
        pending.pop_back();
        // A node that still has another owner keeps its subtree intact. A sole-owned node hands
        // its children to the list, so releasing it at the end of the iteration destroys nothing
        // below it.
        if (node.use_count() == 1) {
            node->m_index.clear();
            for (auto& c : node->m_children)
                pending.push_back(std::move(c));
            node->m_children.clear();
        }
    }
}

std::shared_ptr<CompoundNode> CompoundNode::child(const QString& childName) const
{
    return m_index.value(key(childName));
}

void CompoundNode::addChild(std::shared_ptr<CompoundNode> node)
{
    m_index.insert(key(node->name), node);
    m_children.push_back(std::move(node));
}

void CompoundNode::removeChild(const QString& childName)
{
    // take() and erase() both act on the case-folded key and the same pointer, so the vector and
    // the index stay in step. Removing "data" also removes a child spelled "DATA".
    const auto c = m_index.take(key(childName));
    if (c)
        std::erase(m_children, c);
}

CompoundStorage::CompoundStorage(std::shared_ptr<CompoundNode> node, bool readOnly)
    : m_node(std::move(node)), m_readOnly(readOnly)
{
}

QString CompoundStorage::name() const
{
    // A default-constructed handle has no node, so its name is empty.
    return m_node ? m_node->name : QString();
}

QStringList CompoundStorage::streamNames() const
{
    QStringList names;
    for (const auto& c : m_node->children())
        if (!c->isStorage)
            names << c->name;
    return names;
}

QStringList CompoundStorage::storageNames() const
{
    QStringList names;
    for (const auto& c : m_node->children())
        if (c->isStorage)
            names << c->name;
    return names;
}

bool CompoundStorage::hasStream(const QString& name) const
{
    const auto c = m_node->child(name);
    return c && !c->isStorage;
}

bool CompoundStorage::hasStorage(const QString& name) const
{
    const auto c = m_node->child(name);
    return c && c->isStorage;
}

void CompoundStorage::requireWritable(const char* what) const
{
    if (m_readOnly)
        fail(StorageResult::ReadOnly,
             QStringLiteral("The storage is open read-only; %1 is not possible.").arg(QString::fromLatin1(what)));
}

std::shared_ptr<CompoundNode> CompoundStorage::add(const QString& name, bool isStorage)
{
    requireWritable("creating an element");
    if (name.isEmpty())
        fail(StorageResult::NoSuchElement, QStringLiteral("An element needs a name."));
    // Example: with a storage "Images" present, createStream("images") fails with WrongKind.
    if (const auto existing = m_node->child(name); existing && existing->isStorage != isStorage)
        fail(StorageResult::WrongKind, QStringLiteral("\"%1\" already exists as a %2.")
                                           .arg(name, existing->isStorage ? QStringLiteral("storage")
                                                                          : QStringLiteral("stream")));
    // Removing the old element first keeps addChild's rule of unique names. A replaced stream
    // therefore starts empty and moves to the end of the creation order.
    m_node->removeChild(name);
    auto node = std::make_shared<CompoundNode>();
    node->name = name;
    node->isStorage = isStorage;
    m_node->addChild(node);
    return node;
}

std::shared_ptr<CompoundNode> CompoundStorage::find(const QString& name, bool isStorage) const
{
    const auto c = m_node->child(name);
    if (!c || c->isStorage != isStorage)
        fail(StorageResult::NoSuchElement, QStringLiteral("There is no %1 named \"%2\".")
                                               .arg(isStorage ? QStringLiteral("storage") : QStringLiteral("stream"),
                                                    name));
    return c;
}

std::unique_ptr<CompoundStream> CompoundStorage::createStream(const QString& name)
{
    // The new stream is writable, since add() has already refused a read-only storage.
    return std::make_unique<CompoundStream>(add(name, false), false);
}

std::unique_ptr<CompoundStream> CompoundStorage::openStream(const QString& name) const
{
    // An opened element inherits this handle's read-only flag.
    return std::make_unique<CompoundStream>(find(name, false), m_readOnly);
}

CompoundStorage CompoundStorage::createStorage(const QString& name)
{
    return CompoundStorage(add(name, true), false);
}

CompoundStorage CompoundStorage::openStorage(const QString& name) const
{
    return CompoundStorage(find(name, true), m_readOnly);
}

void CompoundStorage::destroyElement(const QString& name)
{
    requireWritable("destroying an element");
    // Unlike removeChild(), which ignores a missing name, destroying an absent element is an
    // error.
    if (!m_node->child(name))
        fail(StorageResult::NoSuchElement, QStringLiteral("There is no element named \"%1\".").arg(name));
    m_node->removeChild(name);
}
