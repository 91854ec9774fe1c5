/*
 * Checks that StorageForm keeps a persistable's state in one "Contents" stream of a storage, that
 * a later save replaces that stream rather than appending, and that loading from a storage lacking
 * it throws. Note is the smallest persistable for this: its save and load pass one text through
 * ByteStream and turn any stream failure into AutomationError.
 */
#include "AutomationError.h"
#include "ByteStream.h"
#include "CompoundFile.h"
#include "CompoundStream.h"
#include "Persistable.h"
#include "StorageForm.h"

#include <QObject>
#include <gtest/gtest.h>

namespace {

// A persistable holding one text.
class Note : public QObject, public Persistable
{
    Q_OBJECT
    Q_INTERFACES(Persistable)
public:
    QUuid classId() const override { return QUuid("{0D0C0B0A-0908-0706-0504-030201000F0E}"); }
    void save(ByteStream& out, bool clearDirty) override
    {
        if (!out.writeText(text))
            throw AutomationError("cannot save");
        // The dirty flag drops only when the caller passes true, as the first save below does.
        if (clearDirty)
            setDirty(false);
    }
    void load(ByteStream& in) override
    {
        if (!in.readText(text))
            throw AutomationError("cannot load");
    }
    QString text;
};

TEST(StorageForm, StateLivesInTheContentsStream)
{
    auto file = CompoundFile::createInMemory();
    CompoundStorage storage = file->root().createStorage(QStringLiteral("Table1"));
    Note note;
    note.text = QStringLiteral("Vf");
    note.initNew();
    StorageForm::save(note, storage, true);
    EXPECT_FALSE(note.isDirty());
    EXPECT_EQ(storage.streamNames(), QStringList{QStringLiteral("Contents")});
    // For the text "Vf" this is 4 + 2 × 2 + 2 = 10 bytes.
    EXPECT_EQ(storage.openStream(QStringLiteral("Contents"))->size(), 4 + 2 * 2 + 2);

    note.text = QStringLiteral("longer text");
    StorageForm::save(note, storage, false); // replaces the old stream, not appended to it
    Note back;
    StorageForm::load(back, storage);
    EXPECT_EQ(back.text, QStringLiteral("longer text"));

    CompoundStorage empty = file->root().createStorage(QStringLiteral("Empty"));
    // This storage has no "Contents" stream, so load must throw.
    EXPECT_THROW(StorageForm::load(back, empty), AutomationError);
}

} // namespace

#include "StorageFormTest.moc"
