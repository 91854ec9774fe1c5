#pragma once
#include <QString>
#include <functional>

class DocumentWindow;

// What a QC run leaves beside its data file once the analysis script has laid the document out: the document
// saved as "<file base>.ZData" and its tabs printed as "<file base>.pdf". Every step writes a line ("QC: ...")
// to the log; a failure names its reason. Nothing half written is left behind: a folder that cannot be written
// is found before anything is written, the document is saved under a temporary name and renamed, and so is
// the report, once it is known to have been printed whole (an older report is kept otherwise).
class QcRun
{
public:
    using Log = std::function<void(const QString&)>;
    // lastMessage: the text of the last message the program showed (a failed save says why in one).
    QcRun(Log log, std::function<QString()> lastMessage);

    // "<folder>/<file base>.ZData" and "<folder>/<file base>.pdf", the base being the file name without its last
    // extension.
    static QString documentPathFor(const QString& dataFile);
    static QString reportPathFor(const QString& dataFile);
    // Removes what runs of this file that were stopped left beside its report: the folders of partial reports
    // (PrivateFolder, ".<report name>.~XXXXXX") of this user's that nobody holds and that hold nothing but what the
    // run made. Anything else there is left as it is.
    static void removeStalePartialReport(const QString& report);

    // Empty when the window's document holds a table with at least one row and every table of it could be read;
    // otherwise why there is nothing to analyse ("the table ... could not be read", "... holds no data rows").
    // Reads every object of the document (as a save would).
    static QString withoutData(DocumentWindow& window);

    // Saves the window's document and prints its report beside dataFile; true when both are in place.
    bool writeOutputs(DocumentWindow& window, const QString& dataFile);

private:
    QString lastMessage() const;
    // The message shown since `before` was the last one, else `otherwise`.
    QString reasonSince(const QString& before, const QString& otherwise) const;
    bool folderWritable(const QString& folder);
    bool save(DocumentWindow& window, const QString& path);
    bool printReport(DocumentWindow& window, const QString& path);

    Log m_log;
    std::function<QString()> m_lastMessage;
};
