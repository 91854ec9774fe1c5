#pragma once
#include <QString>
#include <functional>

class OptionsChart;

// What the chart reads of the program around it: the chart options and the micro sign chosen at start-up.
// The program hands over where to find them before it opens documents; until then (and in tests) the chart
// options come from the settings store, read once, and the micro sign is "µ".
namespace ChartEnvironment {

void setOptionsProvider(std::function<OptionsChart*()> provider);
void setMicroSignProvider(std::function<QString()> provider);
// The option of the analysis script of the document active in the main window, from its current option set.
void setScriptOptionProvider(std::function<QString(const QString& key)> provider);

// The options in force (never null).
const OptionsChart& options();
// The number of intervals nice scaling aims at: the option, taken as 2 to 9 (the range the options dialog
// accepts), so that a damaged setting can neither divide by zero nor ask for absurd tick counts.
int maxIntervals();
bool allowReversing();
bool zeroLine();
// The palette name of the option, "Default" standing for "Zelvan Default".
QString paletteName();
QString microSign();
// A script option by key; "" without a provider or an active document.
QString scriptOption(const QString& key);

} // namespace ChartEnvironment
