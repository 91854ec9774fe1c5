#pragma once
#include "cRegistry.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <ostream>

// Failed comparisons of texts print the text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

// Every test gets an empty settings store of its own.
class TempStore : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        cRegistry::setStorageRoot(m_dir.path());
    }
    void TearDown() override { cRegistry::setStorageRoot({}); }

    QString iniPath(const QString& application = QStringLiteral("Zelvan Orvalis")) const
    {
        return m_dir.path() + QStringLiteral("/Zelvan Instruments/") + application + QStringLiteral(".ini");
    }
    // The raw entry as the INI file holds it ("Section/Value").
    QVariant rawValue(const QString& key, const QString& application = QStringLiteral("Zelvan Orvalis")) const
    {
        QSettings s(iniPath(application), QSettings::IniFormat);
        return s.value(key);
    }
    QStringList allKeys(const QString& application = QStringLiteral("Zelvan Orvalis")) const
    {
        QSettings s(iniPath(application), QSettings::IniFormat);
        return s.allKeys();
    }
    bool storeIsEmpty() const
    {
        return !QFile::exists(iniPath()) || allKeys().isEmpty();
    }

    QTemporaryDir m_dir;
};
