/*
 * Gives the report font the "Printing" section, the key prefix "Report" and the default font
 * "Courier New".
 */
#include "OptionsPrinting.h"

OptionsPrinting::OptionsPrinting(QObject* parent)
    : OptionsFont(QStringLiteral("Printing"), QStringLiteral("Report"), QStringLiteral("Courier New"), parent)
{
}
