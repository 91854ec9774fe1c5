#include "ChartEnvironment.h"

#include "OptionsChart.h"

#include <QChar>
#include <algorithm>
#include <memory>

namespace ChartEnvironment {
namespace {

std::function<OptionsChart*()>& optionsProvider()
{
    static std::function<OptionsChart*()> provider;
    return provider;
}

std::function<QString()>& microSignProvider()
{
    static std::function<QString()> provider;
    return provider;
}

std::function<QString(const QString&)>& scriptOptionProvider()
{
    static std::function<QString(const QString&)> provider;
    return provider;
}

const OptionsChart& storedOptions()
{
    static const std::unique_ptr<OptionsChart> options = [] {
        auto loaded = std::make_unique<OptionsChart>();
        loaded->Load();
        return loaded;
    }();
    return *options;
}

} // namespace

void setOptionsProvider(std::function<OptionsChart*()> provider) { optionsProvider() = std::move(provider); }
void setMicroSignProvider(std::function<QString()> provider) { microSignProvider() = std::move(provider); }
void setScriptOptionProvider(std::function<QString(const QString&)> provider)
{
    scriptOptionProvider() = std::move(provider);
}

QString scriptOption(const QString& key) { return scriptOptionProvider() ? scriptOptionProvider()(key) : QString(); }

const OptionsChart& options()
{
    if (optionsProvider())
        if (const OptionsChart* live = optionsProvider()())
            return *live;
    return storedOptions();
}

int maxIntervals() { return std::clamp(options().MaxIntervals(), 2, 9); }
bool allowReversing() { return options().AllowReversing(); }
bool zeroLine() { return options().ZeroLine(); }

QString paletteName()
{
    const QString name = options().Palette();
    return name == QLatin1String("Default") ? QStringLiteral("Zelvan Default") : name;
}

QString microSign()
{
    if (microSignProvider()) {
        const QString sign = microSignProvider()();
        if (!sign.isEmpty())
            return sign;
    }
    return QString(QChar(0x00B5));
}

} // namespace ChartEnvironment
