#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class ByteStream;
class DocumentHost;
class ZelvanFiles;
class ZelvanObjects;
class ZelvanPages;

// The body of a compound document, and of each undo snapshot: the script path, the analysis tag, the
// object-list, page-list and file-list blocks, then the state of every object placed on a page.
//
// The states follow the blocks page by page: for each page the number of its states, then per placed object
// its key, the record of the control that shows it (class identifier and the control's own state, as the
// object saver writes it) as one frame, and the page object's own state (what its WriteToStream wrote) as
// another frame. Every page object is reached through the page-object protocol by member name, so a new kind
// of page object only answers WriteToStream and ReadFromStream. A state that fails to read affects that object
// alone; one that fails to write fails the body, so that no save goes on without it.
class DocumentBody
{
public:
    // What a body holds; the collections stay the caller's.
    struct Parts
    {
        QString scriptPath;
        QString analysisTag;
        ZelvanObjects* objects = nullptr;
        ZelvanPages* pages = nullptr;
        ZelvanFiles* files = nullptr;
    };

    // The blocks as read: new collections bound to the host.
    struct Blocks
    {
        Blocks();
        ~Blocks();
        Blocks(Blocks&&) noexcept;
        Blocks& operator=(Blocks&&) noexcept;
        QString scriptPath;
        QString analysisTag;
        std::unique_ptr<ZelvanObjects> objects;
        std::unique_ptr<ZelvanPages> pages;
        std::unique_ptr<ZelvanFiles> files;
        // The object records the blocks left out, one line each: the object's key, its page (for a placed
        // object) and why it could not be read.
        QStringList leftOut;
    };

    // UpdateObjectList on every page object, then the whole body. False when a value could not be written, with
    // the reason (naming the object whose record or state it was) as the stream's writeFailure.
    static bool write(ByteStream& stream, const Parts& parts, DocumentHost& host);

    // The script path, the tag and the three blocks; throws AutomationError when they cannot be read.
    static Blocks readBlocks(ByteStream& stream, DocumentHost& host);

    // Tabs and panels for every page, and the control of every placed object (named by its key, kept as the
    // entry's control); a control that cannot be made is left out.
    static void rebuildControls(ZelvanPages& pages, DocumentHost& host);

    // The page objects' states, each restored through the page-object protocol after rebuildControls; a state
    // that fails is skipped. afterPage runs once per page. Answers what was left out, one line each (a control
    // whose record or a page object whose own state could not be read, named by its object's key and page; the
    // states after an early end), so that the document can say so and keep its file from being saved over
    // without them.
    static QStringList restorePageObjects(ByteStream& stream, const Parts& parts, DocumentHost& host,
                                          const std::function<void()>& afterPage = {});
};
