// ChartPlotControl: the annotation lines and their selection.
#include <algorithm>

#include "ChartPlotControlPrivate.h"

int ChartPlotControl::Private::annotationIndex(int id) const
{
    for (std::size_t i = 0; i < annotations.size(); ++i)
        if (annotations[i].id == id)
            return int(i);
    return -1;
}

int ChartPlotControl::addAnnotationLine(const ChartAnnotationLine& line)
{
    const int id = d->nextAnnotationId++;
    d->annotations.push_back({id, line});
    d->replotOverlays();
    if (d->listener)
        d->listener->annotationCreated(id);
    return id;
}

void ChartPlotControl::setAnnotationLines(const std::vector<ChartAnnotationLine>& lines)
{
    d->annotations.clear();
    d->annotations.reserve(lines.size());
    for (const ChartAnnotationLine& line : lines)
        d->annotations.push_back({d->nextAnnotationId++, line});
    d->selection.clear();
    d->replotOverlays();
}

int ChartPlotControl::annotationCount() const
{
    return int(d->annotations.size());
}

int ChartPlotControl::annotationId(int index) const
{
    if (index < 0 || index >= annotationCount())
        return 0;
    return d->annotations[std::size_t(index)].id;
}

std::optional<ChartAnnotationLine> ChartPlotControl::annotation(int id) const
{
    const int i = d->annotationIndex(id);
    if (i < 0)
        return std::nullopt;
    return d->annotations[std::size_t(i)].line;
}

void ChartPlotControl::setAnnotation(int id, const ChartAnnotationLine& line)
{
    const int i = d->annotationIndex(id);
    if (i < 0)
        return;
    d->annotations[std::size_t(i)].line = line;
    d->replotOverlays();
}

void ChartPlotControl::removeAnnotation(int id)
{
    const int i = d->annotationIndex(id);
    if (i < 0)
        return;
    d->annotations.erase(d->annotations.begin() + i);
    const auto selected = std::find(d->selection.begin(), d->selection.end(), id);
    const bool wasSelected = selected != d->selection.end();
    if (wasSelected)
        d->selection.erase(selected);
    d->replotOverlays();
    if (d->listener) {
        d->listener->annotationDeleted(id);
        if (wasSelected)
            d->listener->annotationSelectionChanged();
    }
}

std::vector<int> ChartPlotControl::selectedAnnotations() const
{
    return d->selection;
}

void ChartPlotControl::selectAnnotation(int id)
{
    if (d->annotationIndex(id) < 0 || std::find(d->selection.begin(), d->selection.end(), id) != d->selection.end())
        return;
    d->selection.push_back(id);
    d->replotOverlays();
    if (d->listener)
        d->listener->annotationSelectionChanged();
}

void ChartPlotControl::clearAnnotationSelection()
{
    if (d->selection.empty())
        return;
    d->selection.clear();
    d->replotOverlays();
    if (d->listener)
        d->listener->annotationSelectionChanged();
}
