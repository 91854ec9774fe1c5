/*
 * Tests the most-recently-used file list against a temporary settings store: adding, reordering
 * and trimming entries, building menu captions, and saving to and loading from the MRU section.
 * MRUTest makes real empty files under the temp folder, because the tests expect names of missing
 * files or folders to be ignored. It also writes raw typed values into the section, so that Load
 * can be checked against hand-made data. Entries are read back by 1-based index, from 1 to
 * FileCount.
 */
#include "AppSettings.h"
#include "AutomationError.h"
#include "TempStore.h"
#include "cMRUFileList.h"
#include "cRegistry.h"

#include <QDir>

namespace {

class MRUTest : public TempStore
{
protected:
    // Creates an empty file below "files/" in the temp folder, making its parent folders first;
    // opening it for writing is what creates it. A failed open is reported as a test failure, and
    // the full path is returned either way.
    QString makeFile(const QString& name)
    {
        const QString path = m_dir.filePath(QStringLiteral("files/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    // Points a handle at the main program's MRU section under the current-user root, the same
    // place that Save and Load are given in these tests.
    static cRegistry mruKey()
    {
        cRegistry reg;
        reg.setClassKey(cRegistry::HKEY_CURRENT_USER);
        reg.setSectionKey(AppSettings::sectionKey(AppSettings::MainProgram, QStringLiteral("MRU")));
        return reg;
    }
    // Writes one named value of the given registry type straight into the MRU section, bypassing
    // cMRUFileList, to set up stored state by hand.
    static void storeValue(const QString& name, const QVariant& value, qint32 type)
    {
        cRegistry reg = mruKey();
        reg.setValueKey(name);
        reg.setValueType(type);
        reg.setValue(value);
    }
    // Collects entries in list order, top first; indexes start at 1, so index 0 is never read.
    static QStringList entries(const cMRUFileList& list)
    {
        QStringList out;
        for (qint32 i = 1; i <= list.FileCount(); ++i)
            out << list.file(i);
        return out;
    }
};

// Adding c, then b, then a leaves a on top. Adding b again moves it to the top without making a
// second copy.
TEST_F(MRUTest, AddedFileGoesToTheTopOnce)
{
    const QString a = makeFile(QStringLiteral("a.dta")), b = makeFile(QStringLiteral("b.dta")), c = makeFile(QStringLiteral("c.dta"));
    const QString upperB = makeFile(QStringLiteral("B.DTA"));
    cMRUFileList list;
    list.setMaxFileCount(4);
    for (const QString& p : {c, b, a})
        list.AddFile(p);
    EXPECT_EQ(entries(list), (QStringList{a, b, c}));
    list.AddFile(b);
    EXPECT_EQ(entries(list), (QStringList{b, a, c}));
    // A name that differs in letter case is another file here.
    list.AddFile(upperB);
    EXPECT_EQ(entries(list), (QStringList{upperB, b, a, c}));
    // The list is at its limit of 4, so e enters at the top and c, the oldest at the bottom, falls
    // off.
    const QString e = makeFile(QStringLiteral("e.dta"));
    list.AddFile(e);
    EXPECT_EQ(entries(list), (QStringList{e, upperB, b, a}));
    // A missing file, a folder and an empty string are each refused, leaving the count at 4 and e
    // still on top.
    list.AddFile(m_dir.filePath(QStringLiteral("files/missing.dta")));
    list.AddFile(m_dir.filePath(QStringLiteral("files")));
    list.AddFile(QString());
    EXPECT_EQ(list.FileCount(), 4);
    EXPECT_EQ(list.file(1), e);
}

TEST_F(MRUTest, IndexesAndCapacity)
{
    cMRUFileList list;
    // A new list has no capacity until setMaxFileCount is called, so adding or reading throws.
    EXPECT_THROW(list.AddFile(makeFile(QStringLiteral("a.dta"))), AutomationError);
    EXPECT_THROW(list.file(1), AutomationError);
    list.setMaxFileCount(3);
    // An index within the capacity that holds no entry gives false rather than throwing, while
    // index 4, past the capacity of 3, throws, and so do index 0 and a capacity of 0.
    EXPECT_FALSE(list.FileExists(3));
    EXPECT_THROW(list.file(4), AutomationError);
    EXPECT_THROW(list.MenuCaption(0), AutomationError);
    EXPECT_THROW(list.setMaxFileCount(0), AutomationError);
    for (const char* n : {"a", "b", "c"})
        list.AddFile(makeFile(QLatin1String(n)));
    // The entries are c on top, then b, then a; shrinking to 2 keeps the two newest, so index 2 is
    // b.
    list.setMaxFileCount(2);
    EXPECT_EQ(list.FileCount(), 2);
    EXPECT_EQ(list.file(2), m_dir.filePath(QStringLiteral("files/b")));
}

TEST_F(MRUTest, CaptionTexts)
{
    // Short paths are kept whole. Long ones become "..." plus a tail that starts at a separator,
    // in the path's own separator style. The last folder is kept only while the tail stays short,
    // so the third case drops "Batch 3".
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Data\\x.dta", "C:\\Data\\x.dta"},
        {"C:\\Data\\Experiments\\2008\\March\\Cyclic Voltammetry 12.dta", "...\\March\\Cyclic Voltammetry 12.dta"},
        {"D:\\Corrosion\\Batch 3\\Sample12_Polarization_Resistance.dta", "...\\Sample12_Polarization_Resistance.dta"},
        {"NoSeparatorHereAtAll_1234\\x\\y\\z.dta", "NoSeparatorHereAtAll_1234\\x\\y\\z.dta"},
        {"/home/lab/Experiments/2008/March/Cyclic Voltammetry 12.dta", ".../March/Cyclic Voltammetry 12.dta"},
        {"/a_very_long_name_without_any_break_in_it_at_all.dta", ".../a_very_long_name_without_any_break_in_it_at_all.dta"},
    };
    for (const auto& [path, text] : cases)
        EXPECT_EQ(cMRUFileList::captionText(QLatin1String(path)), QLatin1String(text)) << path;

    const QString file = makeFile(QStringLiteral("x.dta"));
    // The main style prefixes "&1  " and the other style "&1)  "; both are followed by captionText
    // of the same path, and the "&" marks the menu accelerator.
    cMRUFileList main, editor(cMRUFileList::CaptionStyle::ModelEditor);
    for (cMRUFileList* l : {&main, &editor}) {
        l->setMaxFileCount(4);
        l->AddFile(file);
    }
    EXPECT_EQ(main.MenuCaption(1), QStringLiteral("&1  ") + cMRUFileList::captionText(file));
    EXPECT_EQ(editor.MenuCaption(1), QStringLiteral("&1)  ") + cMRUFileList::captionText(file));
}

TEST_F(MRUTest, SaveAndLoad)
{
    const QString a = makeFile(QStringLiteral("a.dta")), b = makeFile(QStringLiteral("b.dta"));
    cMRUFileList list;
    list.setMaxFileCount(4);
    cRegistry reg = mruKey();
    // Saving an empty list still writes Count and MaxCount, and writes no File values.
    ASSERT_TRUE(list.Save(reg));
    EXPECT_EQ(allKeys(), (QStringList{QStringLiteral("MRU/Count"), QStringLiteral("MRU/MaxCount")}));
    list.AddFile(b);
    list.AddFile(a);
    // b was added first and a last, so File1 holds a, the newest entry.
    ASSERT_TRUE(list.Save(reg));
    EXPECT_EQ(rawValue(QStringLiteral("MRU/File1")).toString(), a);

    cMRUFileList back;
    // A fresh list loaded from the same section gets back both the capacity and the order.
    ASSERT_TRUE(back.Load(reg));
    EXPECT_EQ(back.MaxFileCount(), 4);
    EXPECT_EQ(entries(back), (QStringList{a, b}));
}

TEST_F(MRUTest, LoadDropsMissingFilesAndClampsTheCount)
{
    const QString first = makeFile(QStringLiteral("first.dta")), third = makeFile(QStringLiteral("third.dta"));
    // Count 7 exceeds MaxCount 3, so only File1 to File3 are read. File2 names a missing file, so
    // it is left out of the list and its stored value is deleted. File4 lies beyond the capacity,
    // so it is left untouched even though its file exists.
    storeValue(QStringLiteral("MaxCount"), 3, cRegistry::REG_DWORD);
    storeValue(QStringLiteral("Count"), 7, cRegistry::REG_DWORD);
    storeValue(QStringLiteral("File1"), first, cRegistry::REG_SZ);
    storeValue(QStringLiteral("File2"), m_dir.filePath(QStringLiteral("files/gone.dta")), cRegistry::REG_SZ);
    storeValue(QStringLiteral("File3"), third, cRegistry::REG_SZ);
    storeValue(QStringLiteral("File4"), makeFile(QStringLiteral("fourth.dta")), cRegistry::REG_SZ);
    cMRUFileList list;
    cRegistry reg = mruKey();
    ASSERT_TRUE(list.Load(reg));
    EXPECT_EQ(entries(list), (QStringList{first, third}));
    EXPECT_FALSE(rawValue(QStringLiteral("MRU/File2")).isValid());
    EXPECT_TRUE(rawValue(QStringLiteral("MRU/File4")).isValid());
    EXPECT_TRUE(rawValue(QStringLiteral("MRU/Count")).isValid());
}

TEST_F(MRUTest, LoadWithoutValues)
{
    cMRUFileList list;
    cRegistry reg = mruKey();
    // A missing section still counts as success, and the capacity stays 0.
    EXPECT_TRUE(list.Load(reg)); // no section
    EXPECT_EQ(list.MaxFileCount(), 0);
    storeValue(QStringLiteral("Count"), 2, cRegistry::REG_DWORD);
    EXPECT_TRUE(list.Load(reg)); // no MaxCount: nothing more is read
    EXPECT_EQ(list.FileCount(), 0);
    storeValue(QStringLiteral("MaxCount"), 4, cRegistry::REG_DWORD);
    reg.setValueKey(QStringLiteral("Count"));
    reg.DeleteValue();
    EXPECT_TRUE(list.Load(reg));
    EXPECT_EQ(list.MaxFileCount(), 4);
    EXPECT_EQ(list.FileCount(), 0);
    // A MaxCount stored as text is the one case here where Load returns false.
    storeValue(QStringLiteral("MaxCount"), QStringLiteral("many"), cRegistry::REG_SZ);
    EXPECT_FALSE(list.Load(reg));
}

} // namespace
