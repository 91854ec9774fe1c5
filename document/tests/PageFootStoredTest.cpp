// The page's foot (its notices) in the stored page-list block: written with the foot's old quadrant code, which
// releases before the foot flag read as their foot, and the flag after it; read back as the foot by the flag, or,
// in a record written before the flag, when the record is the page's notices. An object a script placed at that
// code stays without a place either way.
#include "ByteStream.h"
#include "ClassRegistry.h"
#include "DocumentInfo.h"
#include "DocumentStream.h"
#include "FakeDocumentHost.h"
#include "PageQuadrant.h"
#include "TestPageObjects.h"
#include "ZelvanObject.h"
#include "ZelvanObjects.h"
#include "ZelvanPage.h"
#include "ZelvanPages.h"

#include <QBuffer>
#include <gtest/gtest.h>
#include <memory>

void registerTestControl();

namespace {

class PageFootStoredTest : public testing::Test
{
protected:
    PageFootStoredTest()
    {
        registerTestControl();
        static const ClassRegistration registration{
            {StatePageObject::ProgId + QStringLiteral(".1"), StatePageObject::ProgId,
             QUuid(QStringLiteral("{5c1e0a7e-1d2b-4c55-9a43-7e0f3b1d2a02}")), [] { return new StatePageObject; }}};
        host.version = DocumentInfo::CurrentVersion;
        pages.SetOwner(&host);
        page = pages.Add(QStringLiteral("P"), QStringLiteral("Page"));
        // An object in a quadrant, the page's notices (the notes "PNotices") as its foot, and an object of a
        // user's script at 10.
        grid.tag = QStringLiteral("A");
        notesOfPage.tag = QStringLiteral("PNotices");
        notices.tag = QStringLiteral("N");
        notices.dataSource = &notesOfPage;
        notesOfUser.tag = QStringLiteral("Mine");
        atTen.tag = QStringLiteral("U");
        atTen.dataSource = &notesOfUser;
        EXPECT_NE(page->AddEx(&grid, QUAD1), nullptr);
        EXPECT_NE(page->PlaceNotices(&notices), nullptr);
        EXPECT_NE(page->AddEx(&atTen, 10), nullptr);
    }

    QByteArray written()
    {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        ByteStream out(&buffer);
        EXPECT_TRUE(pages.Write(out));
        return bytes;
    }

    std::unique_ptr<ZelvanPages> readBack(QByteArray bytes)
    {
        other.version = DocumentInfo::CurrentVersion;
        auto back = std::make_unique<ZelvanPages>();
        back->SetOwner(&other);
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        ByteStream in(&buffer);
        back->Read(in);
        EXPECT_TRUE(buffer.atEnd());
        return back;
    }

    // The entry of the page's object whose data source (or, without one, whose own key) is this.
    static ZelvanObject* entryOf(ZelvanPage& page, const QString& name)
    {
        for (ZelvanObject* entry : page.Objects()->entries())
            if (entry->dataSourceKey() == name || (entry->dataSourceKey().isEmpty() && entry->key() == name))
                return entry;
        return nullptr;
    }

    FakeDocumentHost host, other;
    ZelvanPages pages;
    ZelvanPage* page = nullptr;
    StatePageObject grid, notices, atTen;
    TestPageObject notesOfPage, notesOfUser;
};

// The page-list block as a writer before the foot flag wrote it: every object record without its last field (the
// flag, a typed Boolean of 4 bytes) and its frame shorter by as much.
QByteArray withoutFootFlags(QByteArray block)
{
    QBuffer source(&block);
    source.open(QIODevice::ReadOnly);
    ByteStream in(&source);
    QByteArray bytes;
    QBuffer target(&bytes);
    target.open(QIODevice::WriteOnly);
    ByteStream out(&target);
    const int pages = DocumentStream::readCount(in);
    DocumentStream::writeCount(out, pages);
    for (int p = 0; p < pages; ++p) {
        DocumentStream::writeText(out, DocumentStream::readText(in));
        DocumentStream::writeText(out, DocumentStream::readText(in));
        DocumentStream::writeInt16(out, DocumentStream::readInt16(in));
        DocumentStream::writeFloat(out, DocumentStream::readFloat(in));
        DocumentStream::writeFloat(out, DocumentStream::readFloat(in));
        const int records = DocumentStream::readCount(in);
        DocumentStream::writeCount(out, records);
        for (int r = 0; r < records; ++r) {
            quint32 size = 0;
            QByteArray record;
            EXPECT_TRUE(in.readU32(size) && size > 4 && in.readBytes(record, size));
            EXPECT_EQ(record.right(4).left(2), QByteArray("\x0b\x00", 2)) << "a Boolean ends the record";
            record.chop(4);
            out.writeU32(size - 4);
            out.writeBytes(record);
        }
    }
    EXPECT_TRUE(in.atEnd());
    return bytes;
}

// Written and read back: the notices are the page's foot again (their quadrant field holds the foot's old code),
// the object at 10 keeps its code and has no place, the object in a quadrant keeps it.
TEST_F(PageFootStoredTest, TheFootAndAnObjectAtTenReadBackAsTheyWere)
{
    const std::unique_ptr<ZelvanPages> back = readBack(written());
    ASSERT_EQ(back->Count(), 1);
    ZelvanPage& p = *back->Item(1);
    ZelvanObject* foot = entryOf(p, QStringLiteral("PNotices"));
    ZelvanObject* user = entryOf(p, QStringLiteral("Mine"));
    ZelvanObject* first = entryOf(p, QStringLiteral("A"));
    ASSERT_TRUE(foot && user && first);
    EXPECT_TRUE(foot->pageFoot());
    EXPECT_FALSE(foot->footUnstated()); // by its flag
    EXPECT_EQ(foot->quadrant(), ZelvanObject::StoredFootQuadrant);
    EXPECT_FALSE(user->pageFoot());
    EXPECT_EQ(user->quadrant(), 10);
    EXPECT_FALSE(p.placeOf(*user, other.sw, other.sh));
    EXPECT_FALSE(first->pageFoot());
    EXPECT_EQ(first->quadrant(), QUAD1);
    const float footHigh = footHeight(other.sh);
    EXPECT_FLOAT_EQ(p.foot(other.sh), footHigh);
    EXPECT_FLOAT_EQ(p.placeOf(*foot, other.sw, other.sh)->top, footGeometry(other.sw, other.sh, footHigh).top);
    EXPECT_FLOAT_EQ(p.placeOf(*first, other.sw, other.sh)->height,
                    quadrantGeometry(QUAD1, other.sw, other.sh, 0.5f, 0.5f, footHigh)->height);
}

// A document written before the foot flag placed its notices by the foot's old code: they are the page's foot
// again. Another object that document stored at that code has no place, and gives the page no foot.
TEST_F(PageFootStoredTest, TheNoticesOfADocumentWrittenBeforeTheFlagAreItsFootAgain)
{
    const std::unique_ptr<ZelvanPages> back = readBack(withoutFootFlags(written()));
    ASSERT_EQ(back->Count(), 1);
    ZelvanPage& p = *back->Item(1);
    ZelvanObject* foot = entryOf(p, QStringLiteral("PNotices"));
    ZelvanObject* user = entryOf(p, QStringLiteral("Mine"));
    ASSERT_TRUE(foot && user);
    EXPECT_TRUE(foot->pageFoot());
    EXPECT_FALSE(user->pageFoot());
    EXPECT_EQ(user->quadrant(), 10);
    EXPECT_FALSE(p.placeOf(*user, other.sw, other.sh));

    // Without the page's notices, the page has no foot at all.
    page->Objects()->Remove(page->Objects()->entries().at(1)->collectionKey());
    const std::unique_ptr<ZelvanPages> bare = readBack(withoutFootFlags(written()));
    ZelvanPage& q = *bare->Item(1);
    ASSERT_EQ(q.Objects()->Count(), 2);
    EXPECT_FLOAT_EQ(q.foot(other.sh), 0);
    for (ZelvanObject* entry : q.Objects()->entries())
        EXPECT_FALSE(entry->pageFoot()) << entry->key().toStdString();
}

} // namespace
