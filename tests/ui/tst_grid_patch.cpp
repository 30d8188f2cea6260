#include "tests/support/TestRegistry.h"
#include "ui/grid/GridController.h"
#include "ui/grid/MemoryGridSource.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace orvanta;

namespace {

const QStringList kNames = {QStringLiteral("Meier"), QStringLiteral("meier"), QStringLiteral("Ärger"),
                            QStringLiteral("Apfel"), QStringLiteral("Zander"), QString(), QStringLiteral("Müller")};

// One row of the source as the test keeps it, so that rows can go and the source be rebuilt.
struct Row {
    QString name;
    int num = -1; // -1: null
    QDate day;
};

Row randomRow(QRandomGenerator& rnd)
{
    Row r;
    r.name = kNames[int(rnd.bounded(kNames.size()))];
    r.num = rnd.bounded(6) == 0 ? -1 : int(rnd.bounded(20));
    r.day = QDate(2024, 5, 1).addDays(rnd.bounded(30));
    return r;
}

void fill(MemoryGridSource& src, const std::vector<Row>& rows)
{
    src.clear();
    for (const Row& row : rows) {
        const quint32 r = src.appendRow();
        if (!row.name.isNull())
            src.setText(r, 0, row.name);
        if (row.num >= 0)
            src.setInt(r, 1, row.num);
        src.setDate(r, 2, row.day);
    }
}

QList<int> records(const GridController& g)
{
    QList<int> out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.recordAt(r);
    return out;
}

} // namespace

class TestGridPatch final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void patchedRowsStandWhereAFullComputationPutsThem_data()
    {
        QTest::addColumn<QList<int>>("keys"); // column, negative for descending (column + 1)
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("searched");
        QTest::newRow("unsorted") << QList<int>{} << false << false;
        QTest::newRow("text") << QList<int>{0} << false << false;
        QTest::newRow("number desc, text desc") << QList<int>{-2, -1} << false << false;
        QTest::newRow("date, with filter") << QList<int>{2} << true << false;
        QTest::newRow("text, with search") << QList<int>{0, -3} << false << true;
    }
    void patchedRowsStandWhereAFullComputationPutsThem()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, filtered);
        QFETCH(bool, searched);
        QRandomGenerator rnd(815);
        std::vector<Row> rows;
        for (int i = 0; i < 300; ++i)
            rows.push_back(randomRow(rnd));
        MemoryGridSource src({{QStringLiteral("NAME"), GridFieldType::Text},
                              {QStringLiteral("NUM"), GridFieldType::Integer},
                              {QStringLiteral("DAY"), GridFieldType::Date}});
        fill(src, rows);
        GridController g;
        g.addColumn(GridColumn(QStringLiteral("colName"), QStringLiteral("NAME"), QStringLiteral("Name")));
        g.addColumn(GridColumn(QStringLiteral("colNum"), QStringLiteral("NUM"), QStringLiteral("Nummer")));
        g.addColumn(GridColumn(QStringLiteral("colDay"), QStringLiteral("DAY"), QStringLiteral("Datum")));
        g.setSource(&src);
        for (const int k : keys)
            g.setSortOrder(k < 0 ? -k - 1 : k, k < 0 ? GridSortOrder::Descending : GridSortOrder::Ascending);
        if (filtered) {
            GridFilterItem item;
            item.column = QStringLiteral("colDay");
            item.op = GridFilterOperator::ThisWeek;
            GridFilter filter;
            filter.active = true;
            filter.root.items.push_back(item);
            g.setTodayProvider([] { return QDate(2024, 5, 15); });
            g.setFilter(filter);
        }
        if (searched) {
            GridSearch search;
            search.text = QStringLiteral("ei");
            search.columns = {0};
            g.setSearch(search);
        }
        // Rounds of a few changed rows, a few removed ones (the first and the last among them),
        // and both at once; rows that come into or fall out of the filter and the search.
        for (int round = 0; round < 6; ++round) {
            QVERIFY(g.rowCount() > 1);
            g.setFocusedRow(g.rowCount() / 2);
            const int focused = g.focusedRecord();
            std::vector<quint32> removed;
            if (round % 3 != 0) {
                removed = {0, quint32(rows.size() - 1)};
                for (int i = 0; i < 5; ++i)
                    removed.push_back(quint32(rnd.bounded(int(rows.size()))));
                std::sort(removed.begin(), removed.end());
                removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
            }
            std::vector<Row> kept;
            for (size_t i = 0; i < rows.size(); ++i)
                if (!std::binary_search(removed.begin(), removed.end(), quint32(i)))
                    kept.push_back(rows[i]);
            std::vector<quint32> updated;
            if (round % 3 != 1) {
                // The focused record among them, when it stays.
                const auto focusGone = std::binary_search(removed.begin(), removed.end(), quint32(focused));
                if (!focusGone)
                    updated.push_back(quint32(focused - (std::lower_bound(removed.begin(), removed.end(),
                                                                          quint32(focused)) - removed.begin())));
                for (int i = 0; i < 4; ++i)
                    updated.push_back(quint32(rnd.bounded(int(kept.size()))));
                std::sort(updated.begin(), updated.end());
                updated.erase(std::unique(updated.begin(), updated.end()), updated.end());
                for (const quint32 u : updated)
                    kept[u] = randomRow(rnd);
            }
            rows = kept;
            fill(src, rows);
            g.sourceRowsChanged(removed, updated);
            QCOMPARE(g.appliedRowCount(), src.rowCount());
            const QList<int> patched = records(g);
            const int focusAfter = g.focusedRecord();
            g.reapply();
            QCOMPARE(patched, records(g));
            // The focus follows its record, or stays on its line when the record went.
            const bool gone = std::binary_search(removed.begin(), removed.end(), quint32(focused));
            if (!gone) {
                const quint32 now =
                    quint32(focused - (std::lower_bound(removed.begin(), removed.end(), quint32(focused)) - removed.begin()));
                const bool stillShown = g.rowOfRecord(now) >= 0;
                if (stillShown)
                    QCOMPARE(focusAfter, int(now));
            }
        }
    }

    void aRemovedFocusLeavesTheFocusOnItsLineAndIsAnnouncedOnce()
    {
        MemoryGridSource src({{QStringLiteral("NUM"), GridFieldType::Integer}});
        for (int i = 0; i < 10; ++i)
            src.setInt(src.appendRow(), 0, i * 10);
        GridController g;
        g.addColumn(GridColumn(QStringLiteral("colNum"), QStringLiteral("NUM"), QStringLiteral("Nummer")));
        g.setKeyField(QStringLiteral("NUM"));
        g.setSource(&src);
        g.setSortOrder(0, GridSortOrder::Descending);
        g.setFocusedRow(3); // 60
        QSignalSpy layout(&g, &GridController::layoutChanged);
        QSignalSpy record(&g, &GridController::focusedRecordChanged);
        // 60 and 0 go.
        src.clear();
        for (const int v : {10, 20, 30, 40, 50, 70, 80, 90})
            src.setInt(src.appendRow(), 0, v);
        g.sourceRowsChanged({0, 6}, {});
        QCOMPARE(layout.count(), 1);
        // Another record on the focused line: announced once.
        QCOMPARE(record.count(), 1);
        QCOMPARE(g.rowCount(), 8);
        QCOMPARE(g.focusedRow(), 3);
        QCOMPARE(g.cellText(quint32(g.focusedRecord()), 0), QStringLiteral("50"));
        // 50 becomes 95: it moves to the top, and the focus with it.
        src.setInt(4, 0, 95);
        g.sourceRowsChanged({}, {4});
        QCOMPARE(g.focusedRow(), 0);
        QCOMPARE(g.focusedRecord(), 4);
        QCOMPARE(g.cellText(quint32(g.recordAt(7)), 0), QStringLiteral("10"));
    }
};

ORVANTA_TEST(TestGridPatch)
#include "tst_grid_patch.moc"
