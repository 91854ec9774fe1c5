#pragma once
#include <QtGlobal>

class ByteStream;

// The "DocumentInfo" value of a compound document and of each undo snapshot: a property bag with the version
// of the format that wrote the document ("Version", text, default 0) and the selected tab ("SelectedTab",
// default 1), written as one byte array.
struct DocumentInfo
{
    // The version this program writes. Our own numbering starts at 600: documents from 600 on frame every
    // object record and every page object's state. From 530 on the quadrant fields are present.
    static constexpr qint32 CurrentVersion = 600;
    static constexpr qint32 QuadrantVersion = 530;

    qint32 version = 0;
    qint16 selectedTab = 1;

    bool write(ByteStream& stream) const;
    // Throws AutomationError when the value is missing or is not a property bag.
    static DocumentInfo read(ByteStream& stream);
};
