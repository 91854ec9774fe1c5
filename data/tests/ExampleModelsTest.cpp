// The example circuit models are what the model editor itself writes: read into its drawing, compiled and
// written again, each gives its own bytes back.
#include "CatalogueLoader.h"
#include "CircuitCompiler.h"
#include "EditorModel.h"
#include "ModelFileReader.h"
#include "ModelFileWriter.h"
#include "TestSupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(ExampleModels, TheModelEditorWritesEachExampleModelByteForByte)
{
    static const ElementCatalogue catalogue = standardElementCatalogue();
    for (const char* name : {"RandlesCpeWarburg.MDL", "SimpleRC.MDL"}) {
        QFile file(TestSupport::sourcePath(QStringLiteral("data/models/") + QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        const QByteArray text = file.readAll();
        EditorModel model(catalogue);
        int lineErrors = 0;
        const auto read = ModelFileReader::read(model, text, [&] { return ++lineErrors, true; });
        ASSERT_TRUE(read.ok) << name << read.error.toStdString();
        EXPECT_EQ(lineErrors, 0) << name;
        const CompileResult compiled = CircuitCompiler::CompileModel(model);
        ASSERT_TRUE(compiled.ok) << name << compiled.message.text.toStdString();
        const QByteArray written = ModelFileWriter::editorSection(model) + ModelFileWriter::compiledSections(compiled);
        EXPECT_EQ(written.toStdString(), text.toStdString()) << name;
    }
}

} // namespace
