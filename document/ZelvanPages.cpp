#include "ZelvanPages.h"

#include "ByteStream.h"
#include "CollectionKey.h"
#include "DocumentHost.h"
#include "DocumentStream.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"

#include <QJSEngine>
#include <algorithm>
#include <memory>

ZelvanPages::ZelvanPages(QObject* parent) : QObject(parent)
{
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

ZelvanPages::~ZelvanPages()
{
    qDeleteAll(m_pages);
}

ZelvanPage* ZelvanPages::Item(const QVariant& vKey) const
{
    if (const auto position = CollectionKey::position(vKey))
        return *position >= 1 && *position <= m_pages.size() ? m_pages[int(*position - 1)] : nullptr;
    for (ZelvanPage* page : m_pages)
        if (page->Name().compare(vKey.toString(), Qt::CaseInsensitive) == 0)
            return page;
    return nullptr;
}

bool ZelvanPages::AddPage(ZelvanPage* page)
{
    if (!page)
        return false;
    if (Item(page->Name())) {
        delete page;
        return false;
    }
    page->setParent(nullptr);
    m_pages.append(page);
    return true;
}

ZelvanPage* ZelvanPages::Add(const QString& bstrName, const QString& bstrCaption, QObject*)
{
    if (!m_owner)
        return nullptr;
    if (ZelvanPage* existing = Item(bstrName))
        return existing;
    m_owner->setDirty(true);
    const int number = m_pages.isEmpty() ? 1 : m_owner->appendTab(bstrCaption);
    auto* page = new ZelvanPage;
    page->setIndex(number);
    page->SetOwner(m_owner);
    m_owner->tabPanel(number);
    page->setCaption(bstrCaption);
    page->setName(bstrName);
    m_pages.append(page);
    return page;
}

bool ZelvanPages::Remove(const QVariant& vKey)
{
    ZelvanPage* page = Item(vKey);
    if (!page)
        return false;
    m_pages.removeOne(page);
    page->Objects()->Clear();
    if (m_owner && page->index() >= 1 && page->index() <= m_owner->tabCount())
        m_owner->removeTab(page->index());
    delete page;
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages[i]->setIndex(i + 1);
    return true;
}

void ZelvanPages::Clear()
{
    if (m_owner)
        m_owner->removeRuntimeControls();
    for (int position = Count(); position >= 1; --position)
        Remove(position);
    qDeleteAll(m_pages);
    m_pages.clear();
}

QVariantList ZelvanPages::TheCollection() const
{
    return CollectionKey::items(m_pages);
}

ZelvanPage* ZelvanPages::ActivePage() const
{
    return m_owner ? Item(m_owner->selectedTab()) : nullptr;
}

void ZelvanPages::layOut(float sw, float sh) const
{
    for (ZelvanPage* page : m_pages)
        for (ZelvanObject* entry : page->Objects()->entries())
            page->layOut(*entry, sw, sh);
}

bool ZelvanPages::Write(ByteStream& stream) const
{
    // The first value that cannot be written ends the block, so that the stream's writeFailure says why.
    bool ok = DocumentStream::writeCount(stream, int(m_pages.size()));
    for (ZelvanPage* page : m_pages) {
        ok = ok && DocumentStream::writeText(stream, page->Name());
        ok = ok && DocumentStream::writeText(stream, page->Caption());
        ok = ok && DocumentStream::writeInt16(stream, qint16(page->index()));
        ok = ok && DocumentStream::writeFloat(stream, page->QuadrantHorizontalPercentage());
        ok = ok && DocumentStream::writeFloat(stream, page->QuadrantVerticalPercentage());
        ok = ok && page->Objects()->Write(stream);
    }
    return ok;
}

void ZelvanPages::Read(ByteStream& stream)
{
    const int count = DocumentStream::readCount(stream);
    // A document that places more objects than a page or a document may hold is refused before any of them is
    // made (its count comes before its records).
    int placed = 0;
    for (int i = 0; i < count; ++i) {
        auto page = std::make_unique<ZelvanPage>();
        page->SetOwner(m_owner);
        page->setName(DocumentStream::readText(stream));
        page->setCaption(DocumentStream::readText(stream));
        DocumentStream::readInt16(stream); // the stored tab number: a page's number is its position
        if (m_owner && m_owner->zDataVersion() >= 530) {
            page->setQuadrantHorizontalPercentage(DocumentStream::readFloat(stream));
            page->setQuadrantVerticalPercentage(DocumentStream::readFloat(stream));
        }
        const int pageNumber = i + 1;
        page->Objects()->Read(stream, std::min(ZelvanPage::MaxObjectsPerPage, ZelvanPage::MaxObjectsPerDocument - placed),
                              [&](int n) {
                                  return n > ZelvanPage::MaxObjectsPerPage
                                             ? QStringLiteral("page %1 places %2 objects. ").arg(pageNumber).arg(n) +
                                                   ZelvanPage::pageFullText(n)
                                             : QStringLiteral("its pages place more than %1 objects. ")
                                                       .arg(ZelvanPage::MaxObjectsPerDocument) +
                                                   ZelvanPage::documentFullText(placed + n);
                              });
        page->takeStoredFoot();
        placed += page->Objects()->Count();
        page->setIndex(Count() + 1);
        AddPage(page.release());
    }
}
