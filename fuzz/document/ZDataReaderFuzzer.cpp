// The reader of compound documents (".ZData"). The first byte chooses what the rest is: even, a whole container
// file, read as a document is opened (its header values, "DocumentInfo", then the body with every page
// object restored); odd, the "ThisDocument" stream alone after a "DocumentInfo" of the current version, which
// reaches the body reader with far fewer wasted inputs.
#include "AnalysisObjects.h"
#include "AutomationError.h"
#include "ByteStream.h"
#include "CompoundFile.h"
#include "DocumentBody.h"
#include "DocumentInfo.h"
#include "DocumentStream.h"
#include "FakeDocumentHost.h"
#include "MessageService.h"
#include "QuilletClasses.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>

namespace {

void readBody(ByteStream& stream, qint32 version)
{
    FakeDocumentHost host;
    host.version = version;
    DocumentBody::Blocks blocks = DocumentBody::readBlocks(stream, host);
    DocumentBody::rebuildControls(*blocks.pages, host);
    const DocumentBody::Parts parts{blocks.scriptPath, blocks.analysisTag, blocks.objects.get(), blocks.pages.get(),
                                    blocks.files.get()};
    DocumentBody::restorePageObjects(stream, parts, host);
    // What was read can be written again.
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    ByteStream written(&out);
    DocumentBody::write(written, parts, host);
}

void readContainer(const QString& path)
{
    auto file = CompoundFile::open(path, CompoundFile::Access::ReadOnly);
    auto info = file->root().openStream(QStringLiteral("DocumentInfo"));
    auto body = file->root().openStream(QStringLiteral("ThisDocument"));
    DocumentStream::readText(body->values());
    DocumentStream::readBool(body->values());
    readBody(body->values(), DocumentInfo::read(info->values()).version);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("fuzz.ZData"));
    static const bool ready = [] {
        registerAnalysisObjectsClasses();
        registerQuilletClasses();
        MessageService::setResponder([](const MessageService::Message&) { return int(MessageService::Ok); });
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    QByteArray rest(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    try {
        if (data[0] % 2 == 0) {
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return 0;
            file.write(rest);
            file.close();
            readContainer(path);
        } else {
            QBuffer buffer(&rest);
            buffer.open(QIODevice::ReadOnly);
            ByteStream stream(&buffer);
            readBody(stream, DocumentInfo::CurrentVersion);
        }
    } catch (const AutomationError&) {
        // A clear refusal is the expected answer to bad input.
    }
    return 0;
}
