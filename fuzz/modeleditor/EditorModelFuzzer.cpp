/*
 * Reads arbitrary bytes as a model file into an editor model built on the standard element
 * catalogue. It then writes the editor section back and, when the circuit compiles, the compiled
 * sections too.
 */
#include "CatalogueLoader.h"
#include "CircuitCompiler.h"
#include "EditorModel.h"
#include "ModelFileReader.h"
#include "ModelFileWriter.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const ElementCatalogue catalogue = standardElementCatalogue();
    EditorModel model(catalogue);
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    ModelFileReader::read(model, text, [] { return true; });
    ModelFileWriter::editorSection(model);
    const CompileResult compiled = CircuitCompiler::CompileModel(model);
    if (compiled.ok)
        ModelFileWriter::compiledSections(compiled);
    return 0;
}
