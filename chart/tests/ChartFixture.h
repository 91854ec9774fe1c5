#pragma once
#include "ChartRendering.h"
#include "ChartControlLink.h"
#include "ChartEnvironment.h"
#include "FakeDocumentHost.h"
#include "OptionsChart.h"
#include "ZelvanChart.h"
#include "ZelvanObjects.h"
#include "ZelvanTable.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

// A document window whose objects collection the chart finds by name.
class ChartDocument : public FakeDocumentHost
{
    Q_OBJECT
    Q_PROPERTY(QString AnalysisTag MEMBER analysisTag)
public:
    ChartDocument() { objects.SetOwner(this); }
    Q_INVOKABLE QObject* Objects() { return &objects; }

    ZelvanObjects objects;
    QString analysisTag;
};

// A chart control link that records what the chart tells the control.
class RecordingLink : public ChartControlLink
{
public:
    void refresh(bool, bool) override { ++refreshes; }
    void setTitle(const QString& title) override { titles << title; }
    void repaint() override { ++repaints; }
    bool setToolEnabled(int bar, int button, bool enabled) override
    {
        tools << QStringLiteral("%1/%2 %3").arg(bar).arg(button).arg(enabled ? "on" : "off");
        return true;
    }
    void setToolChecked(int bar, int button, bool checked) override
    {
        checks << QStringLiteral("%1/%2 %3").arg(bar).arg(button).arg(checked ? "on" : "off");
    }
    void applyDisplaySettings(bool zeroLine) override { zeroLines << zeroLine; }
    void showQuickView(int view) override { quickViews << view; }
    void setZoomTool(bool on) override { zoomOffs += on ? 0 : 1; }
    void setAxisScale(int axis, double min, double max, double step, double minorStep) override
    {
        scales << QStringLiteral("%1: %2 %3 %4 %5").arg(axis).arg(min).arg(max).arg(step).arg(minorStep);
    }
    QObject* annotation(int position) override
    {
        return position >= 1 && position <= annotations.size() ? annotations[position - 1] : nullptr;
    }
    int annotationPosition(const QObject* line) const override
    {
        return int(annotations.indexOf(const_cast<QObject*>(line))) + 1;
    }

    int refreshes = 0;
    int repaints = 0;
    int zoomOffs = 0;
    QStringList titles;
    QStringList tools;
    QStringList checks;
    QList<bool> zeroLines;
    QList<int> quickViews;
    QStringList scales;
    QList<QObject*> annotations;
};

// Chart options the tests set, a link factory that hands out recording links, and tables to plot.
class ChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        options.setMaxIntervals(5);
        options.setAllowReversing(true);
        options.setPalette(QStringLiteral("Default"));
        ChartEnvironment::setOptionsProvider([this] { return &options; });
        ZelvanChart::setLinkFactory([this](QObject*, ZelvanChart&) {
            auto link = std::make_unique<RecordingLink>();
            lastLink = link.get();
            return std::unique_ptr<ChartControlLink>(std::move(link));
        });
    }
    void TearDown() override
    {
        ChartEnvironment::setOptionsProvider({});
        ZelvanChart::setLinkFactory(ChartRendering::factory());
    }

    // A chart bound to a control, whose link records.
    RecordingLink& bind(ZelvanChart& chart)
    {
        chart.Initialize(&control);
        return *lastLink;
    }

    // A table of `columns` columns and `rows` rows (cell = column * 100 + row).
    static std::unique_ptr<ZelvanTable> table(const QString& tag, int columns = 3, int rows = 4)
    {
        auto t = std::make_unique<ZelvanTable>();
        QStringList tags, prompts, units;
        for (int c = 0; c < columns; ++c) {
            tags << QStringLiteral("C%1").arg(c);
            prompts << QStringLiteral("Column %1").arg(c);
            units << QStringLiteral("V");
        }
        t->Init(tag, QStringLiteral("Curve"), tags, prompts, units);
        for (int r = 0; r < rows; ++r) {
            QVariantList row;
            for (int c = 0; c < columns; ++c)
                row << c * 100 + r;
            t->AddRow(row);
        }
        return t;
    }

    OptionsChart options;
    QObject control;
    RecordingLink* lastLink = nullptr;
};
