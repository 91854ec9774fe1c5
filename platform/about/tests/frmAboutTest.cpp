/*
 * Checks the About dialog's window title, its title and version labels, and the message it shows
 * when no system-information tool can be started.
 */
#include "MessageService.h"
#include "frmAbout.h"

#include <QLabel>
#include <gtest/gtest.h>

TEST(frmAbout, ShowsTitleAndVersion)
{
    frmAbout about("Model Editor", "5.6.1");
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Model Editor"));
    EXPECT_EQ(about.lblTitle()->text(), QStringLiteral("Model Editor"));
    EXPECT_EQ(about.lblVersion()->text(), QStringLiteral("Version 5.61"));
    // Parts past the third are dropped, and missing ones become "0".
    EXPECT_EQ(frmAbout::versionLine("5.6.0.1"), QStringLiteral("Version 5.60"));
    EXPECT_EQ(frmAbout::versionLine("7"), QStringLiteral("Version 7.00"));
}

TEST(frmAbout, SaysSoWhenNoSystemInformationToolCanStart)
{
    QList<MessageService::Message> seen;
    // The responder records each message instead of showing it and answers Ok. It is cleared
    // before the assertions, so a failing assertion cannot leave it installed for later tests.
    MessageService::setResponder([&](const MessageService::Message& m) { return seen << m, int(MessageService::Ok); });
    frmAbout::setSystemInfoPrograms({"no-such-system-information-tool"});
    frmAbout about("Zelvan Orvalis", "5.6.1");
    about.StartSysInfo();
    MessageService::setResponder({});
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen[0].text, QStringLiteral("System Information Is Unavailable At This Time"));
    EXPECT_EQ(seen[0].title, QStringLiteral("Zelvan Orvalis"));
}
