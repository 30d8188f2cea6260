/*
 * Checks that rows added to a MemoryGridSource after the controller has taken it in, once
 * announced by sourceAppended(), land in the same order, count and grouping that reapply()
 * computes from scratch, with sort keys, a filter, a search or grouping in play. The helpers build
 * a four-field source (text, integer, date, double) and columns in the same order, so a column
 * index is also a field index. Rows come from seeded generators, so every run sees the same data.
 * Other tests check that focus, signals and scroll position survive an arrival.
 */
#include "tests/support/TestRegistry.h"
#include "tests/ui/GridRecords.h"
#include "ui/grid/GridController.h"
#include "ui/grid/GridView.h"
#include "ui/grid/MemoryGridSource.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace orvanta;
using orvanta::test::records;

namespace {

// Holds a case pair, umlauts and a null QString; a drawn null name leaves the field unset, so the
// row's name is null rather than empty.
const QStringList kNames = {QStringLiteral("Meier"), QStringLiteral("meier"), QStringLiteral("Ärger"),
                            QStringLiteral("Apfel"), QStringLiteral("Zander"), QString(), QStringLiteral("Müller"),
                            QStringLiteral("Arzt")};

// Rows of (name, number, day, amount) drawn from a fixed seed: few distinct values, many ties,
// some nulls, so that merging has to keep equal rows in the order a full sort gives them.
void appendRows(MemoryGridSource& src, int count, QRandomGenerator& rnd)
{
    for (int i = 0; i < count; ++i) {
        const quint32 r = src.appendRow();
        const QString& name = kNames[int(rnd.bounded(kNames.size()))];
        if (!name.isNull())
            src.setText(r, 0, name);
        // About one row in seven (bounded(7) == 0) gets no number, leaving that field null.
        if (rnd.bounded(7) != 0)
            src.setInt(r, 1, rnd.bounded(20));
        // addDays(0..29) gives days from 2024-05-01 to 2024-05-30, so many rows share a day.
        src.setDate(r, 2, QDate(2024, 5, 1).addDays(rnd.bounded(30)));
        // bounded(9) gives 0..8, so amounts run from -1.0 to 1.0 in steps of 0.25, e.g. 3 gives
        // -0.25.
        src.setDouble(r, 3, double(rnd.bounded(9)) / 4.0 - 1.0);
    }
}

// A batch as a log arrives: by day descending, five calls a day with numbers 0, 0, 1, 1, 2 (so
// rows tie on both keys), in that order or reversed; each batch older than the one before.
void appendOrderedRows(MemoryGridSource& src, int count, bool reversed, int& day)
{
    const QDate first = QDate(2024, 5, 1).addDays(day);
    QList<std::pair<QDate, int>> rows;
    // i / 5 picks the day back from the first and (i % 5) / 2 the number, e.g. i = 7 gives the day
    // before first and number 1.
    for (int i = 0; i < count; ++i)
        rows.append({first.addDays(-(i / 5)), (i % 5) / 2});
    // Moves the start back by the days this batch used, rounded up: 7 rows span two days, so the
    // next batch starts two days earlier and stays strictly older; an empty batch leaves day
    // unchanged.
    day -= (count + 4) / 5;
    // Reversed, the batch runs by day ascending with numbers 2, 1, 1, 0, 0 inside each day.
    if (reversed)
        std::reverse(rows.begin(), rows.end());
    for (const auto& [date, number] : rows) {
        const quint32 r = src.appendRow();
        src.setText(r, 0, QStringLiteral("Anruf"));
        src.setInt(r, 1, number);
        src.setDate(r, 2, date);
        src.setDouble(r, 3, 0);
    }
}

std::unique_ptr<MemoryGridSource> makeSource()
{
    // Field order fixes the indexes used by setText, setInt, setDate and setDouble: 0 NAME, 1 NUM,
    // 2 DAY, 3 AMOUNT.
    return std::make_unique<MemoryGridSource>(std::vector<MemoryGridSource::Field>{
        {QStringLiteral("NAME"), GridFieldType::Text},
        {QStringLiteral("NUM"), GridFieldType::Integer},
        {QStringLiteral("DAY"), GridFieldType::Date},
        {QStringLiteral("AMOUNT"), GridFieldType::Double},
    });
}

void addColumns(GridController& g)
{
    g.addColumn(GridColumn(QStringLiteral("colName"), QStringLiteral("NAME"), QStringLiteral("Name")));
    g.addColumn(GridColumn(QStringLiteral("colNum"), QStringLiteral("NUM"), QStringLiteral("Nummer")));
    g.addColumn(GridColumn(QStringLiteral("colDay"), QStringLiteral("DAY"), QStringLiteral("Datum")));
    g.addColumn(GridColumn(QStringLiteral("colAmount"), QStringLiteral("AMOUNT"), QStringLiteral("Betrag")));
}

// The rows as a controller computing everything afresh over the same source shows them.
QList<int> fullyComputed(GridController& g)
{
    // reapply() replaces g's own order, so later batches merge into this freshly computed state
    // rather than into the previously merged one.
    g.reapply();
    return records(g);
}

} // namespace

class TestGridAppend final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appendedRowsLandWhereAFullSortPutsThem_data()
    {
        QTest::addColumn<QList<int>>("keys"); // column, negative for descending (column + 1)
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("searched");
        QTest::addColumn<int>("arrival"); // 0 random, 1 in the order shown, 2 reversed
        QTest::newRow("none") << QList<int>{} << false << false << 0;
        QTest::newRow("text") << QList<int>{0} << false << false << 0;
        QTest::newRow("date desc, number") << QList<int>{-3, 1} << false << false << 0;
        QTest::newRow("number desc, text desc") << QList<int>{-2, -1} << false << false << 0;
        QTest::newRow("double, with filter") << QList<int>{3} << true << false << 0;
        // NAME ascending, then DAY descending as a second key.
        QTest::newRow("text, with search") << QList<int>{0, -3} << false << true << 0;
        // Ordered batches meet keys that run with their arrival order, and then against it.
        QTest::newRow("date desc, number; batches in order") << QList<int>{-3, 1} << false << false << 1;
        QTest::newRow("date desc, number; batches reversed") << QList<int>{-3, 1} << false << false << 2;
        QTest::newRow("date, number desc; batches reversed") << QList<int>{2, -2} << false << false << 2;
    }
    void appendedRowsLandWhereAFullSortPutsThem()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, filtered);
        QFETCH(bool, searched);
        QFETCH(int, arrival);
        QRandomGenerator rnd(4711);
        // Ordered batches start 400 days after 2024-05-01 and move back from there.
        int day = 400;
        auto src = makeSource();
        GridController g;
        addColumns(g);
        // These 50 rows exist before setSource(), so they are in the first full computation; only
        // the later batches are merged.
        appendRows(*src, 50, rnd);
        g.setSource(src.get());
        for (const int k : keys)
            g.setSortOrder(k < 0 ? -k - 1 : k, k < 0 ? GridSortOrder::Descending : GridSortOrder::Ascending);
        if (filtered) {
            GridFilterItem item;
            item.column = QStringLiteral("colDay");
            item.op = GridFilterOperator::ThisMonth;
            GridFilter filter;
            filter.active = true;
            filter.root.items.push_back(item);
            // A fixed today makes ThisMonth independent of the day the test runs.
            g.setTodayProvider([] { return QDate(2024, 5, 15); });
            g.setFilter(filter);
        }
        if (searched) {
            GridSearch search;
            search.text = QStringLiteral("ei");
            search.columns = {0};
            g.setSearch(search);
        }
        // Batch sizes include a single row, one larger than all earlier rows, an empty
        // announcement and 1000 rows.
        for (const int batch : {1, 7, 200, 0, 1000}) {
            if (arrival == 0)
                appendRows(*src, batch, rnd);
            else
                appendOrderedRows(*src, batch, arrival == 2, day);
            g.sourceAppended();
            // This must match the source's row count even when filter or search hide rows, so it
            // counts rows taken in, not rows shown.
            QCOMPARE(g.appliedRowCount(), src->rowCount());
            const QList<int> merged = records(g);
            // records(g) is read before fullyComputed() runs, because reapply() overwrites the
            // merged order being checked.
            QCOMPARE(merged, fullyComputed(g));
        }
    }

    void focusStaysOnItsRecordAndEachArrivalIsAnnouncedOnce()
    {
        QRandomGenerator rnd(7);
        auto src = makeSource();
        GridController g;
        addColumns(g);
        appendRows(*src, 20, rnd);
        g.setSource(src.get());
        g.setSortOrder(1, GridSortOrder::Ascending);
        // Row 5 of the order sorted by number; its record is kept to compare after the arrival.
        g.setFocusedRow(5);
        const int focused = g.focusedRecord();
        // The spies start after setup, so only the arrival's signals are counted.
        QSignalSpy layout(&g, &GridController::layoutChanged);
        QSignalSpy record(&g, &GridController::focusedRecordChanged);
        appendRows(*src, 300, rnd);
        g.sourceAppended();
        // The 300 rows bring a single layoutChanged, not one per row.
        QCOMPARE(layout.count(), 1);
        // The focused row may move, but it still holds the same record, so no focusedRecordChanged
        // is sent.
        QCOMPARE(record.count(), 0);
        QCOMPARE(g.focusedRecord(), focused);
        // 20 earlier plus 300 new rows, all shown since nothing filters.
        QCOMPARE(g.rowCount(), 320);
        // Nothing new: nothing announced.
        g.sourceAppended();
        QCOMPARE(layout.count(), 1);
    }

    void arrivingRowsLeaveTheScrollPositionAlone()
    {
        QRandomGenerator rnd(3);
        auto src = makeSource();
        appendRows(*src, 200, rnd);
        GridView view;
        addColumns(*view.controller());
        view.setSource(src.get());
        view.resize(400, 300);
        view.show();
        view.controller()->setFocusedRow(0);
        // The user scrolled away from the focused row while the rest arrives.
        view.scrollToRow(120);
        const int first = view.firstVisibleRow();
        QVERIFY(first > 0);
        appendRows(*src, 500, rnd);
        view.controller()->sourceAppended();
        QCOMPARE(view.firstVisibleRow(), first);
        QCOMPARE(view.controller()->rowCount(), 700);
        // A real change of the rows still brings the focused row back into view.
        view.controller()->setSortOrder(1, GridSortOrder::Descending);
        const int focused = view.controller()->focusedRow();
        // The focused row must lie inside the 20 rows from the first visible one.
        QVERIFY(focused >= view.firstVisibleRow() && focused < view.firstVisibleRow() + 20);
    }

    void groupedArrivalsRegroupTheWholeSource()
    {
        QRandomGenerator rnd(11);
        auto src = makeSource();
        GridController g;
        addColumns(g);
        appendRows(*src, 30, rnd);
        g.setSource(src.get());
        // Groups by the name column; expandAll(true) opens the groups so their data rows count in
        // rowCount().
        g.groupBy(0);
        g.expandAll(true);
        // Rows that arrive unannounced stay out of the groups until sourceAppended().
        appendRows(*src, 70, rnd);
        int inGroups = 0;
        for (int r = 0; r < g.rowCount(); ++r)
            inGroups += g.isGroupRow(r) ? 0 : 1;
        // Only the 30 rows present at setSource() are counted, although the source now holds 100.
        QCOMPARE(inGroups, 30);
        g.sourceAppended();
        // Expanded again before counting so the rows of every group appear in rowCount().
        g.expandAll(true);
        inGroups = 0;
        for (int r = 0; r < g.rowCount(); ++r)
            inGroups += g.isGroupRow(r) ? 0 : 1;
        QCOMPARE(inGroups, 100);
        const std::vector<quint32> grouped = g.recordsInOrder();
        g.reapply();
        // The regrouped order after the announcement must equal the one reapply() computes over
        // all 100 rows.
        QCOMPARE(grouped, g.recordsInOrder());
    }
};

ORVANTA_TEST(TestGridAppend)
#include "tst_grid_append.moc"
