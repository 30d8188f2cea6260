/*
 * Builds the rows a grid shows from a GridSource in three stages: the row filter yields
 * m_filtered, the sorter turns a copy into m_order, and the grouping adds group rows and collapsed
 * ranges on top of m_order. Setters record dirty bits and pending flags, apply() recomputes only
 * the stages those bits reach, and announce() emits the signals that are due, once each. Between
 * beginUpdate and endUpdate both wait, so several changes cost one recompute. Focus is held as a
 * display row and as a FocusKey (record plus group level), and the key field's value is also kept,
 * so the focus can be found again after any recompute or re-read. Appends and row changes patch
 * the computed vectors in place where they can, and otherwise fall back to a full recompute.
 */
#include "ui/grid/GridController.h"

#include "ui/grid/GridCollation.h"

#include <algorithm>
#include <cmath>

namespace orvanta {

// The grouping reads m_order and asks this controller for cell text through the lambda, so it sees
// whatever order apply() or the patches left.
GridController::GridController(QObject* parent)
    : QObject(parent)
    , m_grouping(m_order, [this](quint32 record, int c) { return cellText(record, c); })
{
}

GridController::~GridController() = default;

// --- columns -------------------------------------------------------------------------------

int GridController::addColumn(GridColumn column)
{
    GridColumnState s;
    s.def = std::move(column);
    // A width of zero or less becomes 64; positive widths are kept as given here, unlike
    // setColumnWidth, which clamps.
    if (s.def.width <= 0)
        s.def.width = 64;
    m_columns.push_back(std::move(s));
    const int c = columnCount() - 1;
    // The new column goes to the end of the visual order and gets its own sorter slot; its index
    // is returned, so the third column added returns 2.
    m_visual.push_back(c);
    m_sorter.addColumn();
    // Every column's field is resolved again, which also drops all ranks the sorter holds.
    resolveFields();
    m_pendingColumns = true;
    invalidate(DirtyDisplay);
    return c;
}

int GridController::columnByName(QStringView name) const
{
    return gridColumnByName(m_columns, name);
}

int GridController::columnByField(QStringView field) const
{
    // Columns without a field name never match, and the comparison ignores case, so "name" finds a
    // column bound to "Name"; the first match wins.
    for (int c = 0; c < columnCount(); ++c) {
        if (!column(c).fieldName.isEmpty() && field.compare(column(c).fieldName, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

int GridController::columnByCaption(QStringView caption) const
{
    for (int c = 0; c < columnCount(); ++c) {
        // Unlike the field lookup, captions must match exactly, case included.
        if (column(c).caption == caption)
            return c;
    }
    return -1;
}

int GridController::columnByTag(int tag) const
{
    for (int c = 0; c < columnCount(); ++c) {
        if (column(c).tag == tag)
            return c;
    }
    return -1;
}

void GridController::setColumnVisible(int c, bool visible)
{
    // An index out of range or an unchanged state does nothing and emits nothing.
    if (c < 0 || c >= columnCount() || column(c).visible == visible)
        return;
    m_columns[static_cast<size_t>(c)].def.visible = visible;
    m_pendingColumns = true;
    // This signal goes out at once, even inside an update lock; columnsChanged waits for
    // announce().
    Q_EMIT columnVisibilityChanged(c, visible);
    if (m_lock == 0)
        announce();
}

void GridController::setColumnWidth(int c, int width)
{
    if (c < 0 || c >= columnCount())
        return;
    // The width is clamped before the comparison, so asking for 5 on a column that is already 8
    // wide changes nothing.
    width = std::clamp(width, 8, 4000);
    if (column(c).width == width)
        return;
    m_columns[static_cast<size_t>(c)].def.width = width;
    announceColumns();
}

void GridController::setColumnCaption(int c, const QString& caption)
{
    if (c < 0 || c >= columnCount())
        return;
    m_columns[static_cast<size_t>(c)].def.caption = caption;
    // The caption is announced even when it is unchanged.
    announceColumns();
}

int GridController::visualIndex(int c) const
{
    const auto it = std::find(m_visual.begin(), m_visual.end(), c);
    // Returns -1 for an index that is not in the visual order, which covers any out-of-range
    // column.
    return it == m_visual.end() ? -1 : static_cast<int>(it - m_visual.begin());
}

void GridController::moveColumn(int c, int toVisual)
{
    const int from = visualIndex(c);
    if (from < 0)
        return;
    toVisual = std::clamp(toVisual, 0, columnCount() - 1);
    if (from == toVisual)
        return;
    // Erase then insert at the clamped target: with the visual order [0,1,2], moving column 0 to 2
    // gives [1,2] and then [1,2,0].
    m_visual.erase(m_visual.begin() + from);
    m_visual.insert(m_visual.begin() + toVisual, c);
    announceColumns();
}

void GridController::setColumnOrder(const std::vector<int>& order)
{
    // The order must be a permutation of all columns; a wrong size, an index out of range or a
    // repeat (the second 0 in [0,0,2]) rejects the whole order silently.
    if (order.size() != m_columns.size())
        return;
    std::vector<bool> seen(order.size(), false);
    for (const int c : order) {
        if (c < 0 || c >= columnCount() || seen[static_cast<size_t>(c)])
            return;
        seen[static_cast<size_t>(c)] = true;
    }
    if (order == m_visual)
        return;
    m_visual = order;
    announceColumns();
}

std::vector<int> GridController::visibleColumns() const
{
    std::vector<int> out;
    // Columns come in visual order, not in index order.
    for (const int c : m_visual) {
        if (column(c).visible)
            out.push_back(c);
    }
    return out;
}

// --- source --------------------------------------------------------------------------------

void GridController::resolveFields()
{
    for (size_t c = 0; c < m_columns.size(); ++c) {
        GridColumnState& s = m_columns[c];
        // A column has no field without a source or a field name. It compares as text when it has
        // its own sortText or its field's type is Text.
        s.field = (m_source && !s.def.fieldName.isEmpty()) ? m_source->fieldIndex(s.def.fieldName) : -1;
        s.textKey = static_cast<bool>(s.def.sortText)
                    || (s.field >= 0 && m_source->fieldType(s.field) == GridFieldType::Text);
    }
    // Ranks depend on which field each column reads and whether it compares as text, so they are
    // dropped after any resolution.
    m_sorter.invalidateRanks();
}

void GridController::setSource(const GridSource* source)
{
    m_source = source;
    resolveFields();
    // The old focus refers to records of the previous source, so it is cleared and apply() puts it
    // on the first row if there is one.
    m_focusKey = {};
    m_focusRow = -1;
    invalidate(DirtyFilter | DirtySort | DirtyGroups | DirtyDisplay);
}

void GridController::sourceChanged()
{
    if (!m_source)
        return;
    int record = m_focusKey.record;
    const int keyField = m_keyFieldName.isEmpty() ? -1 : m_source->fieldIndex(m_keyFieldName);
    // With a key field the record is found again by the key value stored in updateFocusKey.
    // Without one the index is kept only while the source still has that row, so record 10 of a
    // source now holding 8 rows is lost.
    if (keyField >= 0 && record >= 0) {
        // The old record index means nothing after a re-read; the key does. Read it from the
        // remembered value, taken before the source changed.
        record = m_focusedKeyValid ? locate(keyField, m_focusedKeyValue) : -1;
    } else if (record >= 0 && static_cast<quint32>(record) >= m_source->rowCount()) {
        record = -1;
    }
    m_sorter.invalidateRanks();
    m_focusKey.record = record;
    // A lost record also drops the group level, so the focus cannot point at a group row of a
    // record that no longer exists.
    if (record < 0)
        m_focusKey.groupLevel = -1;
    invalidate(DirtyFilter | DirtySort | DirtyGroups | DirtyDisplay);
}

int GridController::compareRecords(int c, quint32 a, quint32 b) const
{
    const GridColumnState& s = m_columns[static_cast<size_t>(c)];
    // Text keys go through the grid's collation; other columns compare the raw field values.
    if (s.textKey)
        return gridcollation::compare(s.keyText(*m_source, a), s.keyText(*m_source, b));
    if (s.field < 0)
        return 0;
    const bool nullA = m_source->isNull(a, s.field);
    const bool nullB = m_source->isNull(b, s.field);
    // With only a null: 0 minus 1 gives -1, so a null a comes first; two nulls tie at 0.
    if (nullA || nullB)
        return int(nullB) - int(nullA); // null first, as its rank is the lowest
    if (m_source->fieldType(s.field) == GridFieldType::Double) {
        const double x = m_source->doubleValue(a, s.field);
        const double y = m_source->doubleValue(b, s.field);
        // Both tests are false when either value is NaN, so NaN ties with every number.
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    const qint64 x = m_source->intValue(a, s.field);
    const qint64 y = m_source->intValue(b, s.field);
    return x < y ? -1 : (y < x ? 1 : 0);
}

void GridController::sourceAppended()
{
    if (!m_source)
        return;
    ensureApplied();
    // m_appliedRows is the first record the last filter run did not see; ensureApplied makes sure
    // that count is current.
    const quint32 from = m_appliedRows;
    if (m_source->rowCount() <= from)
        return;
    // Ranks are per source content: the new rows make them stale for any later full sort.
    m_sorter.invalidateRanks();
    if (isGrouped()) {
        // A grouped view is recomputed in full instead of patched.
        invalidate(DirtyFilter | DirtySort | DirtyGroups | DirtyDisplay);
        return;
    }
    const size_t before = m_filtered.size();
    // Only the rows from 'from' on are filtered; those that pass are appended to m_filtered, which
    // keeps it ascending.
    m_rowFilter.apply(*m_source, m_columns, m_filtered, from);
    m_appliedRows = m_source->rowCount();
    // When no new row passes, nothing shown changes and nothing is announced.
    if (m_filtered.size() == before)
        return;
    // Only the appended tail of m_filtered is merged into the shown order.
    mergeIntoOrder(std::vector<quint32>(m_filtered.begin() + static_cast<std::ptrdiff_t>(before), m_filtered.end()));
    const FocusKey key = m_focusKey;
    m_grouping.build([this](int c) -> const std::vector<quint32>& {
        return m_sorter.ranksOf(c, *m_source, m_columns).rank;
    });
    m_grouping.buildDisplay();
    restoreFocus(key, false);
    m_pendingLayout = true;
    if (m_lock == 0) {
        // The flag is true only during the announce this arrival causes, so slots can tell an
        // arrival from other updates.
        m_announcingArrival = true;
        announce();
        m_announcingArrival = false;
    }
}

void GridController::mergeIntoOrder(std::vector<quint32> added)
{
    // Preconditions: m_order is already ordered by 'less' below, and none of the added records is
    // in it yet.
    const std::vector<int>& keys = m_sorter.sortedColumns();
    // Equal keys keep the order of their records, as the stable full sort over the ascending
    // records leaves them.
    // Negative when a is shown before b by the sort keys, 0 when they tie.
    const auto compareKeys = [this, &keys](quint32 a, quint32 b) {
        for (const int c : keys) {
            const int cmp = compareRecords(c, a, b);
            if (cmp != 0)
                return m_columns[static_cast<size_t>(c)].sortOrder == GridSortOrder::Descending ? -cmp : cmp;
        }
        return 0;
    };
    const auto less = [&compareKeys](quint32 a, quint32 b) {
        const int cmp = compareKeys(a, b);
        // Records are the final tie-break, so two distinct records are never equal and each has
        // exactly one place.
        return cmp != 0 ? cmp < 0 : a < b;
    };
    // Each finds its place by galloping from where the one before went: doubling steps, then a
    // binary search. A batch whose rows land together (the usual case: rows arrive by date)
    // costs about its own size in comparisons, however many rows are shown, plus one copy.
    std::vector<quint32> merged;
    if (keys.empty()) {
        // Without sort keys the order is by record number, so a plain merge of two ascending lists
        // gives the result.
        std::sort(added.begin(), added.end());
        merged.resize(m_order.size() + added.size());
        std::merge(m_order.begin(), m_order.end(), added.begin(), added.end(), merged.begin());
    } else {
        if (!std::is_sorted(added.begin(), added.end(), less)) {
            // Batches mostly come in the order shown or in its reverse. Reversed, the records of
            // equal keys stand in descending order: their runs are turned back.
            std::reverse(added.begin(), added.end());
            // Example: a batch [8(B),3(A),5(A)] with A before B reverses to [5,3,8]; the run of
            // equal keys [5,3] turns back to [3,5], giving [3,5,8].
            for (size_t i = 0; i < added.size();) {
                size_t j = i + 1;
                while (j < added.size() && compareKeys(added[i], added[j]) == 0)
                    ++j;
                std::reverse(added.begin() + static_cast<std::ptrdiff_t>(i), added.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            }
            // A batch in neither order falls back to a full sort.
            if (!std::is_sorted(added.begin(), added.end(), less))
                std::sort(added.begin(), added.end(), less);
        }
        merged.reserve(m_order.size() + added.size());
        const auto end = m_order.end();
        auto from = m_order.begin();
        for (const quint32 record : added) {
            auto at = from;
            // A record that sorts before the current start goes straight in front of it; otherwise
            // the search starts at the current start.
            if (at != end && !less(record, *at)) {
                auto low = at; // not after the record
                for (std::ptrdiff_t step = 1;; step *= 2) {
                    // The step has passed the end, so the place lies somewhere after low: a binary
                    // search over the rest.
                    if (step >= end - low) {
                        at = std::upper_bound(low + 1, end, record, less);
                        break;
                    }
                    // Example: from at 0 and the record's place after element 5: step 1 moves low
                    // to 1, step 2 to 3, step 4 finds element 7 greater, and the upper bound over
                    // 4..6 gives 6.
                    if (less(record, *(low + step))) {
                        at = std::upper_bound(low + 1, low + step, record, less);
                        break;
                    }
                    low += step;
                }
            }
            // The shown records before the place are copied, then the record, and the next search
            // starts at this place.
            merged.insert(merged.end(), from, at);
            merged.push_back(record);
            from = at;
        }
        // Whatever lies after the last place is copied last.
        merged.insert(merged.end(), from, end);
    }
    m_order.swap(merged);
}

void GridController::sourceRowsChanged(const std::vector<quint32>& removed, const std::vector<quint32>& updated)
{
    // Preconditions: removed is sorted ascending, as the binary search needs, and updated holds
    // the record indexes after the removal.
    if (!m_source || (removed.empty() && updated.empty()))
        return;
    // A record's index after the removal, -1 for a removed one.
    const auto moved = [&removed](quint32 record) -> qint64 {
        const auto it = std::lower_bound(removed.begin(), removed.end(), record);
        if (it != removed.end() && *it == record)
            return -1;
        // Example: with {2,5} removed, record 7 becomes 5, record 3 becomes 2, and record 5 gives
        // -1.
        return qint64(record) - (it - removed.begin());
    };
    // The patch is only possible when nothing was left dirty.
    const bool applied = m_dirty == 0;
    const int focusRow = m_focusRow;
    const bool focusGone = m_focusKey.record >= 0 && moved(static_cast<quint32>(m_focusKey.record)) < 0;
    if (m_focusKey.record >= 0) {
        // The focus key is renumbered at once, so it stays right whichever path follows.
        m_focusKey.record = focusGone ? -1 : static_cast<int>(moved(static_cast<quint32>(m_focusKey.record)));
        if (focusGone)
            m_focusKey.groupLevel = -1;
    }
    // Another record on the focused line, or new values in the focused one: the focused record
    // is announced as changed even where its index happens to be the same.
    if (focusGone
        || (m_focusKey.record >= 0
            && std::find(updated.begin(), updated.end(), static_cast<quint32>(m_focusKey.record)) != updated.end()))
        m_announcedKey.record = -2;
    m_sorter.invalidateRanks();
    // The row count before the change; the computed vectors can be patched only if they covered
    // exactly these rows.
    const quint32 rowsBefore = m_source->rowCount() + static_cast<quint32>(removed.size());
    if (!applied || m_appliedRows != rowsBefore || isGrouped()) {
        // Nothing computed to patch, or groups, whose ranks are read again anyway.
        invalidate(DirtyFilter | DirtySort | DirtyGroups | DirtyDisplay);
        if (focusGone) {
            ensureApplied();
            // The focus stays on its old line, or moves to the last row when the list got shorter;
            // with no rows left it becomes -1.
            changeFocus(std::min(focusRow, rowCount() - 1));
        }
        return;
    }
    std::vector<quint32> changed(updated);
    std::sort(changed.begin(), changed.end());
    // Removed records go, the others take their new index; changed ones are placed again.
    const auto patch = [&](std::vector<quint32>& records) {
        size_t kept = 0;
        for (const quint32 record : records) {
            // Renumbering subtracts the number of removed records below each one, which never
            // reverses two kept records, so both vectors keep their order.
            const qint64 now = removed.empty() ? qint64(record) : moved(record);
            if (now < 0
                || (!changed.empty() && std::binary_search(changed.begin(), changed.end(), static_cast<quint32>(now))))
                continue;
            records[kept++] = static_cast<quint32>(now);
        }
        records.resize(kept);
    };
    // Changed records are taken out of both vectors here and only come back if they pass the
    // filter again.
    patch(m_filtered);
    patch(m_order);
    std::vector<quint32> passing;
    m_rowFilter.applyTo(*m_source, m_columns, changed, passing);
    const size_t before = m_filtered.size();
    m_filtered.insert(m_filtered.end(), passing.begin(), passing.end());
    // The passing records are merged back into the ascending m_filtered.
    std::inplace_merge(m_filtered.begin(), m_filtered.begin() + static_cast<std::ptrdiff_t>(before), m_filtered.end());
    m_appliedRows = m_source->rowCount();
    // In the shown order they find their new places by the sort keys.
    mergeIntoOrder(std::move(passing));
    const FocusKey key = m_focusKey;
    m_grouping.build([this](int c) -> const std::vector<quint32>& {
        return m_sorter.ranksOf(c, *m_source, m_columns).rank;
    });
    m_grouping.buildDisplay();
    restoreFocus(key, false);
    // A focused record that went leaves the focus where it stood, on the row that moved up.
    if (focusGone && !m_order.empty()) {
        // Example: the focused record on row 4 is removed and 10 rows remain; the focus stays on
        // row 4, now the record that followed it.
        m_focusRow = std::clamp(focusRow, 0, static_cast<int>(m_order.size()) - 1);
        updateFocusKey();
    }
    m_pendingLayout = true;
    if (m_lock == 0)
        announce();
}

int GridController::locate(qint64 key) const
{
    if (!m_source || m_keyFieldName.isEmpty())
        return -1;
    return locate(m_source->fieldIndex(m_keyFieldName), key);
}

int GridController::locate(int field, qint64 key) const
{
    // A linear scan: the first record whose non-null key equals the value wins, and -1 means none
    // has it.
    if (!m_source || field < 0 || field >= m_source->fieldCount())
        return -1;
    const quint32 n = m_source->rowCount();
    for (quint32 r = 0; r < n; ++r) {
        if (!m_source->isNull(r, field) && m_source->intValue(r, field) == key)
            return static_cast<int>(r);
    }
    return -1;
}

// --- sorting -------------------------------------------------------------------------------

void GridController::setSortOrder(int c, GridSortOrder order)
{
    if (c < 0 || c >= columnCount())
        return;
    GridColumnState& s = m_columns[static_cast<size_t>(c)];
    const bool isKey = m_sorter.sortIndex(c) >= 0;
    // Removing a key is refused only when the column is neither a sort key nor has a direction.
    if (order == GridSortOrder::None) {
        if (!isKey && s.sortOrder == GridSortOrder::None)
            return;
        m_sorter.removeKey(c);
    } else {
        // A column that is not sortable can lose its key but never gain one.
        if (!s.def.sortable)
            return;
        if (isKey && s.sortOrder == order)
            return;
        m_sorter.addKey(c);
    }
    s.sortOrder = order;
    m_pendingColumns = true;
    // When the option is set, apply() puts the focus on the first row instead of following the
    // record.
    m_pendingFocusFirst = m_focusFirstAfterSort;
    invalidate(DirtySort);
}

void GridController::clearSorting()
{
    bool changed = !m_sorter.sortedColumns().empty();
    m_sorter.clearKeys();
    for (size_t c = 0; c < m_columns.size(); ++c) {
        GridColumnState& s = m_columns[c];
        // A grouped column keeps its direction for the group order.
        if (s.sortOrder != GridSortOrder::None && groupIndex(static_cast<int>(c)) < 0) {
            s.sortOrder = GridSortOrder::None;
            changed = true;
        }
    }
    if (!changed)
        return;
    m_pendingColumns = true;
    m_pendingFocusFirst = m_focusFirstAfterSort;
    invalidate(DirtySort);
}

void GridController::headerClicked(int c, Qt::KeyboardModifiers modifiers)
{
    if (c < 0 || c >= columnCount() || !column(c).sortable)
        return;
    // The direction toggles from ascending to descending; from descending or no key it becomes
    // ascending.
    const GridSortOrder current = sortIndex(c) >= 0 ? sortOrder(c) : GridSortOrder::None;
    const GridSortOrder toggled = current == GridSortOrder::Ascending ? GridSortOrder::Descending : GridSortOrder::Ascending;
    // The lock folds all key changes of one click into one recompute and one announce.
    beginUpdate();
    if (modifiers & Qt::ControlModifier) {
        setSortOrder(c, GridSortOrder::None);
    } else if (modifiers & Qt::ShiftModifier) {
        setSortOrder(c, toggled);
    } else {
        // A copy, because each setSortOrder below changes the sorter's list. A plain click leaves
        // the clicked column as the only key, Shift adds or turns it as a further key, and Ctrl
        // removes it.
        const std::vector<int> others = m_sorter.sortedColumns();
        for (const int o : others) {
            if (o != c)
                setSortOrder(o, GridSortOrder::None);
        }
        setSortOrder(c, toggled);
    }
    endUpdate();
}

// --- grouping ------------------------------------------------------------------------------

void GridController::groupBy(int c, int level)
{
    if (c < 0 || c >= columnCount() || !column(c).groupable)
        return;
    beginUpdate();
    m_grouping.insert(c, level);
    // A grouped column is hidden, and ungroup shows it again.
    setColumnVisible(c, false);
    m_pendingColumns = true;
    invalidate(DirtySort | DirtyGroups);
    endUpdate();
}

void GridController::ungroup(int c)
{
    if (groupIndex(c) < 0)
        return;
    beginUpdate();
    m_grouping.remove(c);
    // A column that is no sort key loses the direction it had for its group.
    if (sortIndex(c) < 0)
        m_columns[static_cast<size_t>(c)].sortOrder = GridSortOrder::None;
    setColumnVisible(c, true);
    m_pendingColumns = true;
    invalidate(DirtySort | DirtyGroups);
    endUpdate();
}

void GridController::clearGrouping()
{
    if (!isGrouped())
        return;
    beginUpdate();
    // The last grouped column goes first, each inside the same lock, so the whole removal costs
    // one recompute.
    while (isGrouped())
        ungroup(groupedColumns().back());
    endUpdate();
}

void GridController::setGroupSortOrder(int c, GridSortOrder order)
{
    // Applies only to a grouped column and only to a new direction.
    if (groupIndex(c) < 0 || sortOrder(c) == order)
        return;
    m_columns[static_cast<size_t>(c)].sortOrder = order;
    m_pendingColumns = true;
    invalidate(DirtySort | DirtyGroups);
}

void GridController::setGroupByBoxVisible(bool visible)
{
    if (m_grouping.setGroupByBoxVisible(visible))
        announceColumns();
}

void GridController::expandAll(bool expand)
{
    // Computes first, so the key taken and the groups expanded are current; the focus then returns
    // to its record and level, or to row 0 if it is hidden.
    ensureApplied();
    const FocusKey key = m_focusKey;
    m_grouping.expandAll(expand);
    restoreFocus(key, false);
    m_pendingLayout = true;
    if (m_lock == 0)
        announce();
}

void GridController::setGroupExpanded(int row, bool expanded)
{
    ensureApplied();
    const int g = groupIdAt(row);
    if (g < 0)
        return;
    const FocusKey key = m_focusKey;
    // Only a group row can be expanded, and when the grouping reports no change nothing is
    // announced.
    if (!m_grouping.setExpanded(static_cast<quint32>(g), expanded))
        return;
    restoreFocus(key, false);
    m_pendingLayout = true;
    if (m_lock == 0)
        announce();
}

bool GridController::isGroupExpanded(int row) const
{
    const int g = groupIdAt(row);
    return g >= 0 && m_grouping.node(static_cast<quint32>(g)).expanded;
}

// --- filter --------------------------------------------------------------------------------

void GridController::setFilter(const GridFilter& filter)
{
    // Setting a filter or adding an item always recomputes; the other setters do so only when the
    // row filter reports a change.
    m_rowFilter.setFilter(filter);
    invalidate(DirtyFilter);
}

void GridController::setFilterActive(bool active)
{
    if (m_rowFilter.setActive(active))
        invalidate(DirtyFilter);
}

void GridController::addFilterItem(GridFilterItem item)
{
    m_rowFilter.addItem(std::move(item));
    invalidate(DirtyFilter);
}

void GridController::clearFilterItems()
{
    if (m_rowFilter.clearItems())
        invalidate(DirtyFilter);
}

void GridController::setTodayProvider(std::function<QDate()> today)
{
    m_rowFilter.setTodayProvider(std::move(today));
    // The filter result may depend on the date this provider returns, so it is filtered again.
    invalidate(DirtyFilter);
}

void GridController::setSearch(const GridSearch& search)
{
    if (m_rowFilter.setSearch(search))
        invalidate(DirtyFilter);
}

QString GridController::filterText() const
{
    return m_rowFilter.text(m_columns);
}

// --- update lock ---------------------------------------------------------------------------

void GridController::beginUpdate()
{
    // Locks nest: only the endUpdate matching the first beginUpdate applies and announces.
    ++m_lock;
}

void GridController::endUpdate()
{
    // An endUpdate without a beginUpdate is ignored, so the counter never goes below zero.
    if (m_lock == 0)
        return;
    if (--m_lock == 0) {
        apply();
        announce();
    }
}

GridController::FieldRanks GridController::takeFieldRanks()
{
    FieldRanks out;
    for (int c = 0; c < columnCount(); ++c) {
        const GridColumnState& s = m_columns[static_cast<size_t>(c)];
        // Only columns bound to a field and compared by it give up ranks, each under its field
        // name, so another controller with the same fields can adopt them.
        if (s.field < 0 || s.def.sortText)
            continue;
        GridRanks r = m_sorter.takeRanks(c);
        if (r.valid)
            out.emplace_back(s.def.fieldName, std::move(r));
    }
    return out;
}

void GridController::adoptFieldRanks(FieldRanks ranks)
{
    if (!m_source)
        return;
    for (auto& [field, r] : ranks) {
        // Ranks are counted per source row, so a set of another length does not fit this source
        // and is skipped.
        if (r.rank.size() != m_source->rowCount())
            continue;
        for (int c = 0; c < columnCount(); ++c) {
            const GridColumnState& s = m_columns[static_cast<size_t>(c)];
            // The first column bound to that field, in any case, takes the ranks.
            if (s.field >= 0 && !s.def.sortText && s.def.fieldName.compare(field, Qt::CaseInsensitive) == 0) {
                m_sorter.adoptRanks(c, r);
                break;
            }
        }
    }
}

void GridController::reapply()
{
    // Dropping the ranks as well makes the next sort rank every value again.
    m_sorter.invalidateRanks();
    invalidate(DirtyFilter | DirtySort | DirtyGroups | DirtyDisplay);
}

void GridController::invalidate(unsigned dirty)
{
    m_dirty |= dirty;
    // Every change can move rows, so a layout signal is always due.
    m_pendingLayout = true;
    if (m_lock == 0) {
        apply();
        announce();
    }
}

void GridController::ensureApplied() const
{
    if (m_dirty)
        const_cast<GridController*>(this)->apply();
}

void GridController::announceColumns()
{
    m_pendingColumns = true;
    if (m_lock == 0)
        announce();
}

void GridController::announce()
{
    // Signals go out in this order: columns, layout, focused row, focused record; each only when
    // something is pending or differs from what was last announced.
    if (m_dirty)
        apply();
    if (m_pendingColumns) {
        m_pendingColumns = false;
        Q_EMIT columnsChanged();
    }
    if (m_pendingLayout) {
        m_pendingLayout = false;
        Q_EMIT layoutChanged();
    }
    if (m_focusRow != m_announcedRow) {
        const int previous = m_announcedRow;
        m_announcedRow = m_focusRow;
        Q_EMIT focusChanged(previous, m_focusRow);
    }
    if (!(m_focusKey == m_announcedKey)) {
        m_announcedKey = m_focusKey;
        Q_EMIT focusedRecordChanged();
    }
}

// --- computing -----------------------------------------------------------------------------

void GridController::apply()
{
    const unsigned dirty = m_dirty;
    // Dirty bits are cleared before the work, so a call made during the recompute finds nothing
    // left to do.
    m_dirty = 0;
    if (!dirty)
        return;
    const FocusKey key = m_focusKey;
    // Without a source every stage is emptied and no focus remains.
    if (!m_source) {
        m_appliedRows = 0;
        m_filtered.clear();
        m_order.clear();
        m_grouping.clear();
        m_focusRow = -1;
        m_focusKey = {};
        return;
    }
    if (dirty & DirtyFilter) {
        m_rowFilter.apply(*m_source, m_columns, m_filtered);
        m_appliedRows = m_source->rowCount();
    }
    // Each stage feeds the next: a new filter result is sorted again, and a new order is grouped
    // again. The sort keys come from keysAfter for the grouped columns.
    if (dirty & (DirtyFilter | DirtySort)) {
        m_order = m_filtered;
        m_sorter.sort(m_order, m_sorter.keysAfter(groupedColumns()), *m_source, m_columns);
    }
    if (dirty & (DirtyFilter | DirtySort | DirtyGroups)) {
        m_grouping.build([this](int c) -> const std::vector<quint32>& {
            return m_sorter.ranksOf(c, *m_source, m_columns).rank;
        });
    }
    // The display rows are rebuilt on every apply, whichever bits were set.
    m_grouping.buildDisplay();
    restoreFocus(key, m_pendingFocusFirst);
    m_pendingFocusFirst = false;
}

// --- rows ----------------------------------------------------------------------------------

int GridController::rowCount() const
{
    ensureApplied();
    // Grouped, the count includes group rows and skips records inside collapsed groups.
    return static_cast<int>(isGrouped() ? m_grouping.displayRowCount() : m_order.size());
}

int GridController::recordCount() const
{
    ensureApplied();
    return static_cast<int>(m_order.size());
}

int GridController::groupIdAt(int row) const
{
    ensureApplied();
    return m_grouping.groupIdAt(row);
}

bool GridController::isGroupRow(int row) const
{
    return groupIdAt(row) >= 0;
}

int GridController::recordAt(int row) const
{
    ensureApplied();
    if (row < 0)
        return -1;
    if (!isGrouped())
        return static_cast<size_t>(row) < m_order.size() ? static_cast<int>(m_order[static_cast<size_t>(row)]) : -1;
    const int pos = m_grouping.positionAt(row);
    // A negative position gives -1, as for a row past the end.
    return pos < 0 ? -1 : static_cast<int>(m_order[static_cast<size_t>(pos)]);
}

int GridController::groupLevel(int row) const
{
    const int g = groupIdAt(row);
    return g < 0 ? -1 : m_grouping.node(static_cast<quint32>(g)).level;
}

int GridController::groupColumn(int row) const
{
    const int g = groupIdAt(row);
    // The node's level indexes the grouped columns, so level 0 is the first grouped column.
    return g < 0 ? -1 : groupedColumns()[m_grouping.node(static_cast<quint32>(g)).level];
}

int GridController::groupRecordCount(int row) const
{
    const int g = groupIdAt(row);
    return g < 0 ? 0 : static_cast<int>(m_grouping.node(static_cast<quint32>(g)).count);
}

QString GridController::groupValueText(int row) const
{
    const int g = groupIdAt(row);
    if (g < 0)
        return {};
    const GridGrouping::Node& node = m_grouping.node(static_cast<quint32>(g));
    // The value shown is the grouped column's text of the group's first record.
    return cellText(m_order[node.first], groupedColumns()[node.level]);
}

QString GridController::groupRowText(int row) const
{
    const int c = groupColumn(row);
    if (c < 0)
        return {};
    const QString value = groupValueText(row);
    const QString count = QStringLiteral(" (%1)").arg(groupRecordCount(row));
    const QString& caption = column(c).caption;
    // Example: caption "Land", value "DE" and 3 records give "Land: DE (3)"; without a caption,
    // "DE (3)".
    return caption.isEmpty() ? value + count : caption + QStringLiteral(": ") + value + count;
}

QString GridController::displayText(int row, int c) const
{
    const int record = recordAt(row);
    return record < 0 ? QString() : cellText(static_cast<quint32>(record), c);
}

QString GridController::cellText(quint32 record, int c) const
{
    // Any record beyond the source's rows gives empty text, as does a bad column.
    if (!m_source || c < 0 || c >= columnCount() || record >= m_source->rowCount())
        return {};
    return m_columns[static_cast<size_t>(c)].cellText(*m_source, record);
}

QVariant GridController::cellValue(quint32 record, int c) const
{
    if (!m_source || c < 0 || c >= columnCount())
        return {};
    const int field = columnField(c);
    return field < 0 ? QVariant() : m_source->value(record, field);
}

int GridController::rowOfRecord(quint32 record) const
{
    ensureApplied();
    const auto it = std::find(m_order.begin(), m_order.end(), record);
    if (it == m_order.end())
        return -1;
    const auto pos = static_cast<quint32>(it - m_order.begin());
    // A linear search of the shown order, then, when grouped, the display row of that position.
    return isGrouped() ? m_grouping.rowOfPosition(pos) : static_cast<int>(pos);
}

// --- focus ---------------------------------------------------------------------------------

GridController::FocusKey GridController::focusKey() const
{
    FocusKey key;
    if (m_focusRow < 0)
        return key;
    const int g = groupIdAt(m_focusRow);
    if (g >= 0) {
        // A group row is known by its first record and its level, so the focus can return to the
        // same group after the rows are rebuilt.
        const GridGrouping::Node& node = m_grouping.node(static_cast<quint32>(g));
        key.record = static_cast<int>(m_order[node.first]);
        key.groupLevel = node.level;
    } else {
        key.record = recordAt(m_focusRow);
    }
    return key;
}

void GridController::restoreFocus(const FocusKey& key, bool focusFirst)
{
    int row = -1;
    // The record is searched in the new order; when grouped, rowShowing chooses a row from the
    // position and the level.
    if (!focusFirst && key.record >= 0) {
        const auto it = std::find(m_order.begin(), m_order.end(), static_cast<quint32>(key.record));
        if (it != m_order.end()) {
            const auto pos = static_cast<quint32>(it - m_order.begin());
            row = isGrouped() ? m_grouping.rowShowing(pos, key.groupLevel) : static_cast<int>(pos);
        }
    }
    const int rows = static_cast<int>(isGrouped() ? m_grouping.displayRowCount() : m_order.size());
    // When the record is gone, or the first row is wanted, the focus goes to row 0, or to -1 when
    // there are no rows.
    if (row < 0 && rows > 0)
        row = 0;
    m_focusRow = row;
    updateFocusKey();
}

void GridController::updateFocusKey()
{
    m_focusKey = focusKey();
    const int keyField = (m_source && !m_keyFieldName.isEmpty()) ? m_source->fieldIndex(m_keyFieldName) : -1;
    const int record = m_focusKey.record;
    m_focusedKeyValid = keyField >= 0 && record >= 0 && !m_source->isNull(static_cast<quint32>(record), keyField);
    // The key value is remembered now, while the record index still fits the source, so
    // sourceChanged can find the record again after a re-read.
    m_focusedKeyValue = m_focusedKeyValid ? m_source->intValue(static_cast<quint32>(record), keyField) : 0;
}

void GridController::changeFocus(int row)
{
    m_focusRow = row;
    updateFocusKey();
    if (m_lock == 0)
        announce();
}

void GridController::setFocusedRow(int row)
{
    ensureApplied();
    const int rows = rowCount();
    // Example: with 12 rows, row 20 becomes 11 and row -3 becomes 0; with no rows the focus is -1.
    if (rows == 0)
        row = -1;
    else
        row = std::clamp(row, 0, rows - 1);
    changeFocus(row);
}

int GridController::focusedRecord() const
{
    ensureApplied();
    return recordAt(m_focusRow);
}

bool GridController::focusRecord(quint32 record)
{
    ensureApplied();
    const auto it = std::find(m_order.begin(), m_order.end(), record);
    // A record the filter hid cannot take the focus, and false says so.
    if (it == m_order.end())
        return false;
    // When grouped, the groups around the record are expanded so its row exists; a layout is due
    // only if one opened.
    if (isGrouped() && m_grouping.expandAround(static_cast<quint32>(it - m_order.begin())))
        m_pendingLayout = true;
    changeFocus(rowOfRecord(record));
    return true;
}

} // namespace orvanta
