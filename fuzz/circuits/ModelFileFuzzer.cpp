// Feeds arbitrary bytes to the model-file reader as the text of a model file; a text that reads must
// evaluate without touching memory outside the model, and the "LastValues" rewrite must take any text.
#include "CircuitFault.h"
#include "ComponentRegistry.h"
#include "ModelFile.h"
#include "ZelvanModel.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool once = [] {
        ComponentRegistry::setPluginFolder(QStringLiteral("/nonexistent"));
        ComponentRegistry::ScanPlugins();
        return true;
    }();
    (void)once;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static auto model = std::make_unique<ZelvanModel>();
    if (model->ReadText(text)) {
        model->ResetWork();
        for (double f : {0.1, 1000.0}) {
            model->Frequency = f;
            try {
                model->Evaluate();
            } catch (const CircuitFaultError&) {
            }
        }
    }
    const std::string rewritten = ModelFile::withLastValues(text, {{"R1", 1.5}, {"C2", 2e-6}});
    if (rewritten.size() < 20)
        __builtin_trap(); // the section is always written
    return 0;
}
