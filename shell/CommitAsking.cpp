/*
 * Commits a compound file and asks the user only when the first commit fails with
 * StorageResult::ChangedByOther; Yes then retries with force. Any other error returns Failed at
 * once, without asking.
 */
#include "CommitAsking.h"

#include "CompoundFile.h"
#include "MessageService.h"
#include "ShellContext.h"

CommitOutcome commitAsking(CompoundFile& file, const QString& path, const ShellContext& shell)
{
    CommitOutcome outcome;
    try {
        file.commit();
        return outcome;
    } catch (const AutomationError& e) {
        if (e.number() != StorageResult::ChangedByOther) {
            outcome.kind = CommitOutcome::Kind::Failed;
            outcome.error = e;
            return outcome;
        }
    }
    const QString question = QStringLiteral("The file \"%1\" has been changed by another copy of the Orvalis. "
                                            "Do you want to save this file anyway, overwriting those changes?")
                                 .arg(path);
    // Any answer other than Yes, including closing the box, counts as Declined and leaves the file
    // uncommitted.
    if (MessageService::show(question, shell.title(), MessageService::Icon::Question,
                             MessageService::Yes | MessageService::No) != MessageService::Yes) {
        outcome.kind = CommitOutcome::Kind::Declined;
        return outcome;
    }
    try {
        file.commit(true);
    } catch (const AutomationError& e) {
        outcome.kind = CommitOutcome::Kind::Failed;
        outcome.error = e;
    }
    return outcome;
}
