/*
 * Filters source rows and appends the indexes that pass, in ascending order, to an output vector;
 * it also renders the filter as readable text. apply() covers every row from a start index on, and
 * applyTo() covers a given list of rows; both go through applyRows, which uses the filter alone,
 * the filter narrowed by the search, or the search alone. applyFilter compiles the filter tree
 * once per call: column names become columns and fields, and period operators become inclusive
 * Julian-day ranges taken from the today provider. Each row is then evaluated against that
 * compiled tree. The bool setters return whether anything changed.
 */
#include "ui/grid/GridRowFilter.h"

#include "platform/Clock.h"
#include "ui/grid/GridCollation.h"

#include <QStringList>
#include <numeric>

namespace orvanta {
namespace {

// Rounds toward negative infinity, where plain / truncates toward zero: floorDiv(-1, 86400000) is
// -1, so a DateTime one millisecond before day zero falls on the previous day rather than on day
// zero.
qint64 floorDiv(qint64 a, qint64 b)
{
    qint64 q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// A filter item ready for evaluation. The value is kept both as a QString and as Latin-1 bytes for
// the collation functions, and lo..hi is the inclusive day range of a period operator; the
// defaults 0 and -1 form an empty range.
struct CompiledFilter {
    bool isList = false;
    bool isOr = false;
    std::vector<CompiledFilter> items;
    int column = -1;
    int field = -1;
    GridFilterOperator op = GridFilterOperator::Equal;
    QByteArray latin1;
    QString value;
    qint64 lo = 0;
    qint64 hi = -1;
};

// Uses the column's field name when the column exists and names a field, and otherwise the name as
// the item wrote it. Period operators print no value; other operators quote displayText, or value
// when displayText is empty.
QString conditionText(const GridColumnStates& columns, const GridFilterItem& item)
{
    const int c = gridColumnByName(columns, item.column);
    QString name = item.column;
    if (c >= 0 && !columns[static_cast<size_t>(c)].def.fieldName.isEmpty())
        name = columns[static_cast<size_t>(c)].def.fieldName;
    QString text = name + QLatin1Char(' ') + gridFilterOperatorName(item.op);
    if (!isPeriodOperator(item.op))
        text += QStringLiteral(" '") + (item.displayText.isEmpty() ? item.value : item.displayText) + QLatin1Char('\'');
    return text;
}

// Empty sub-texts are dropped. Nested lists of two or more parts get parentheses, but the top
// level and single-part lists do not, so a list with no usable items yields empty text.
QString itemText(const GridColumnStates& columns, const GridFilterItem& item, bool top)
{
    if (!item.isList)
        return conditionText(columns, item);
    QStringList parts;
    for (const GridFilterItem& sub : item.items) {
        const QString t = itemText(columns, sub, false);
        if (!t.isEmpty())
            parts << t;
    }
    if (parts.isEmpty())
        return {};
    const QString joined = parts.join(item.boolOp == GridFilterBoolOperator::Or ? QStringLiteral(" OR ") : QStringLiteral(" AND "));
    return (top || parts.size() == 1) ? joined : QLatin1Char('(') + joined + QLatin1Char(')');
}

} // namespace

GridRowFilter::GridRowFilter()
    : m_today([] { return Clock::today(); })
{
}

void GridRowFilter::setFilter(const GridFilter& filter)
{
    m_filter = filter;
    // The root is always treated as the item list, both by the evaluator and by text(), whatever
    // the caller passed.
    m_filter.root.isList = true;
}

bool GridRowFilter::setActive(bool active)
{
    if (m_filter.active == active)
        return false;
    m_filter.active = active;
    return true;
}

void GridRowFilter::addItem(GridFilterItem item)
{
    m_filter.root.items.push_back(std::move(item));
}

bool GridRowFilter::clearItems()
{
    if (m_filter.root.items.empty())
        return false;
    m_filter.root.items.clear();
    return true;
}

void GridRowFilter::setTodayProvider(std::function<QDate()> today)
{
    // An empty function brings back the clock default, so m_today is always callable.
    m_today = today ? std::move(today) : std::function<QDate()>([] { return Clock::today(); });
}

QString GridRowFilter::text(const GridColumnStates& columns) const
{
    return itemText(columns, m_filter.root, true);
}

bool GridRowFilter::setSearch(const GridSearch& search)
{
    if (m_search == search)
        return false;
    m_search = search;
    return true;
}

void GridRowFilter::apply(const GridSource& source, const GridColumnStates& columns, std::vector<quint32>& out,
                          quint32 from) const
{
    // A nonzero start appends to the rows already computed (rows that arrived later); a start of 0
    // recomputes from scratch.
    if (from == 0)
        out.clear();
    applyRows(source, columns, out, Rows{from, nullptr});
}

void GridRowFilter::applyTo(const GridSource& source, const GridColumnStates& columns,
                            const std::vector<quint32>& rows, std::vector<quint32>& out) const
{
    applyRows(source, columns, out, Rows{0, &rows});
}

void GridRowFilter::applyRows(const GridSource& source, const GridColumnStates& columns, std::vector<quint32>& out,
                              const Rows& rows) const
{
    if (!m_search.isActive()) {
        applyFilter(source, columns, out, rows);
        return;
    }
    const GridSearchMatcher matcher(m_search, source, columns);
    // Narrowing runs the filter first and then keeps, in place, only the newly added rows that the
    // search matches.
    if (m_search.narrow) {
        const size_t before = out.size();
        applyFilter(source, columns, out, rows);
        // Compacted in place: the rows stay ascending, nothing is copied.
        size_t kept = before;
        for (size_t i = before; i < out.size(); ++i) {
            if (matcher.matches(out[i]))
                out[kept++] = out[i];
        }
        out.resize(kept);
        return;
    }
    // Without narrowing, the search replaces the filter: each covered row is tested by the matcher
    // alone.
    rows.each(source.rowCount(), [&](quint32 r) {
        if (matcher.matches(r))
            out.push_back(r);
    });
}

void GridRowFilter::applyFilter(const GridSource& source, const GridColumnStates& columns, std::vector<quint32>& out,
                                const Rows& rows) const
{
    const quint32 n = source.rowCount();
    const quint32 from = rows.from;
    // An inactive or empty filter passes every covered row. For example, with n=10, from=7 and 3
    // earlier entries, out grows to 6 and iota fills in 7, 8, 9. When n <= from, nothing is added.
    if (!m_filter.active || m_filter.root.items.empty()) {
        if (rows.only) {
            out.insert(out.end(), rows.only->begin(), rows.only->end());
            return;
        }
        const size_t before = out.size();
        out.resize(before + (n > from ? n - from : 0));
        std::iota(out.begin() + static_cast<std::ptrdiff_t>(before), out.end(), from);
        return;
    }
    // Today is read once per call, so every row is compared against the same date.
    const QDate today = m_today();
    const std::function<CompiledFilter(const GridFilterItem&)> compile = [&](const GridFilterItem& item) {
        CompiledFilter f;
        f.isList = item.isList;
        f.isOr = item.boolOp == GridFilterBoolOperator::Or;
        if (item.isList) {
            for (const GridFilterItem& sub : item.items)
                f.items.push_back(compile(sub));
            return f;
        }
        f.column = gridColumnByName(columns, item.column);
        f.field = f.column >= 0 ? columns[static_cast<size_t>(f.column)].field : -1;
        f.op = item.op;
        f.value = item.value;
        f.latin1 = item.value.toLatin1();
        const qint64 t = today.toJulianDay();
        switch (item.op) {
        case GridFilterOperator::Today:
            f.lo = f.hi = t;
            break;
        case GridFilterOperator::ThisWeek:
            // dayOfWeek runs from 1 (Monday) to 7 (Sunday), so a week spans Monday to Sunday; on a
            // Wednesday t, lo is t-2 and hi is t+4.
            f.lo = t - (today.dayOfWeek() - 1);
            f.hi = f.lo + 6;
            break;
        case GridFilterOperator::ThisMonth: {
            const QDate first(today.year(), today.month(), 1);
            f.lo = first.toJulianDay();
            // The day before the first of the next month, which handles every month length and the
            // turn of the year.
            f.hi = first.addMonths(1).toJulianDay() - 1;
            break;
        }
        default:
            break;
        }
        return f;
    };
    const CompiledFilter root = compile(m_filter.root);

    const std::function<bool(const CompiledFilter&, quint32)> eval = [&](const CompiledFilter& f, quint32 r) -> bool {
        if (f.isList) {
            // An empty list matches every row. OR returns on its first hit and AND on its first
            // miss; reaching the end of the loop means OR found no hit (false) or AND found no
            // miss (true).
            if (f.items.empty())
                return true;
            for (const CompiledFilter& sub : f.items) {
                const bool hit = eval(sub, r);
                if (f.isOr && hit)
                    return true;
                if (!f.isOr && !hit)
                    return false;
            }
            return !f.isOr;
        }
        if (f.column < 0)
            return true; // a condition on a column this grid does not have restricts nothing
        const GridColumnState& s = columns[static_cast<size_t>(f.column)];
        if (isPeriodOperator(f.op)) {
            // A null value, an unbound column or a field that is neither Date nor DateTime fails a
            // period condition.
            if (s.field < 0 || source.isNull(r, s.field))
                return false;
            const GridFieldType type = source.fieldType(s.field);
            qint64 day = 0;
            if (type == GridFieldType::Date)
                day = source.intValue(r, s.field);
            else if (type == GridFieldType::DateTime)
                day = floorDiv(source.intValue(r, s.field), gridvalue::msPerDay);
            else
                return false;
            return day >= f.lo && day <= f.hi;
        }
        switch (f.op) {
        case GridFilterOperator::Like:
        case GridFilterOperator::NotLike: {
            // Columns with a textKey match their key text through collation; the others match
            // their cell text converted to Latin-1. NotLike inverts the result.
            const bool hit = s.textKey ? gridcollation::like(s.keyText(source, r), f.latin1)
                                       : gridcollation::like(s.cellText(source, r).toLatin1(), f.latin1);
            return (f.op == GridFilterOperator::Like) == hit;
        }
        case GridFilterOperator::Equal:
        case GridFilterOperator::NotEqual: {
            const bool hit = s.textKey ? gridcollation::compare(s.keyText(source, r), f.latin1) == 0
                                       : s.cellText(source, r).compare(f.value, Qt::CaseInsensitive) == 0;
            return (f.op == GridFilterOperator::Equal) == hit;
        }
        // Operators other than the ones handled above match nothing.
        default:
            return false;
        }
    };

    // The common case, one period condition, runs without the recursive evaluator.
    const CompiledFilter* single = &root;
    // Unwraps lists holding exactly one item. Only a Date field takes the fast path; DateTime
    // fields need floorDiv and go through eval.
    while (single->isList && single->items.size() == 1)
        single = &single->items.front();
    if (!single->isList && isPeriodOperator(single->op) && single->column >= 0 && single->field >= 0
        && source.fieldType(single->field) == GridFieldType::Date) {
        const int field = single->field;
        rows.each(n, [&](quint32 r) {
            if (source.isNull(r, field))
                return;
            const qint64 day = source.intValue(r, field);
            if (day >= single->lo && day <= single->hi)
                out.push_back(r);
        });
        return;
    }
    rows.each(n, [&](quint32 r) {
        if (eval(root, r))
            out.push_back(r);
    });
}

} // namespace orvanta
