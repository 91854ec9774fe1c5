/*
 * Checks StoredText's conversions of stored text into doubles, 16-bit integers, leading numbers
 * and booleans, and checks that the dlgNewPath prompt records which button closed it. The strict
 * converters give an empty optional for text they reject. leadingNumber instead reads as much of a
 * number as the text starts with, and gives 0 when none starts.
 */
#include "StoredText.h"
#include "dlgNewPath.h"

#include <QLocale>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

TEST(StoredTextTest, Numbers)
{
    // Fixes the default locale so the expected results do not depend on the machine running the
    // test.
    QLocale::setDefault(QLocale::c());
    // Surrounding spaces are accepted, while grouped digits, empty text, out-of-range values such
    // as 1e400, and nan are all rejected.
    const std::pair<const char*, std::optional<double>> doubles[] = {
        {"1.5", 1.5}, {" 2 ", 2.0}, {"-3e2", -300.0}, {"1,000", std::nullopt}, {"", std::nullopt},
        {"abc", std::nullopt}, {"1e400", std::nullopt}, {"nan", std::nullopt}};
    for (const auto& [text, expected] : doubles)
        EXPECT_EQ(StoredText::toDouble(QLatin1String(text)), expected) << text;

    // Rounds half to even: 0.5 gives 0 and 1.5 gives 2, while 32767.5 rounds to 32768, which does
    // not fit, so it is rejected.
    const std::pair<const char*, std::optional<qint16>> shorts[] = {
        {"32767", qint16(32767)}, {"32767.5", std::nullopt}, {"-32768", qint16(-32768)}, {"0.5", qint16(0)}, {"1.5", qint16(2)}};
    for (const auto& [text, expected] : shorts)
        EXPECT_EQ(StoredText::toInt16(QLatin1String(text)), expected) << text;

    // Embedded spaces are skipped (" 1 2" gives 12), "d" acts as an exponent marker ("1d2" gives
    // 100), and a lone sign gives 0.
    const std::pair<const char*, double> leading[] = {
        {"12abc", 12.0}, {" 1 2", 12.0}, {"abc", 0.0}, {".5x", 0.5}, {"-2.5e1z", -25.0}, {"1d2", 100.0}, {"+", 0.0}};
    for (const auto& [text, expected] : leading)
        EXPECT_EQ(StoredText::leadingNumber(QLatin1String(text)), expected) << text;

    EXPECT_EQ(StoredText::toBoolean(QStringLiteral("yes")), std::nullopt);
    // Surrounding spaces and letter case are ignored here, but "yes" is not accepted as a boolean.
    EXPECT_EQ(StoredText::toBoolean(QStringLiteral(" TRUE ")), true);
}

TEST(NewPathPromptTest, TellsWhichButtonClosedIt)
{
    dlgNewPath prompt;
    EXPECT_EQ(prompt.windowTitle(), QStringLiteral("Enter New Directory..."));
    for (const auto& [button, canceled] : {std::pair{"Cancel", true}, std::pair{"Ok", false}}) {
        prompt.show();
        // Finds the button by its visible text; a click on either closes the prompt, and
        // Canceled() tells which one it was.
        for (QPushButton* b : prompt.findChildren<QPushButton*>())
            if (b->text() == QLatin1String(button))
                b->click();
        EXPECT_FALSE(prompt.isVisible());
        EXPECT_EQ(prompt.Canceled(), canceled);
    }
}

} // namespace
