#pragma once
// What a grid shows, as the source records of its rows from top to bottom: the form in which
// grid tests compare an order computed step by step with one computed afresh.

#include "ui/grid/GridController.h"

#include <QList>

namespace orvanta::test {

inline QList<int> records(const GridController& g)
{
    QList<int> out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.recordAt(r);
    return out;
}

} // namespace orvanta::test
