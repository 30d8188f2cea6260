/*
 * Checks that sourceRowsChanged(removed, updated) brings the controller's order to what reapply()
 * computes afresh, for unsorted, sorted, and filtered and searched views. The test keeps its own
 * list of rows and rebuilds the source from it each round, so a record number is always the row's
 * position in that list. Removed indexes refer to positions before the round's removals, updated
 * ones to positions after them.
 */
#include "tests/support/TestRegistry.h"
#include "tests/ui/GridRecords.h"
#include "ui/grid/GridController.h"
#include "ui/grid/MemoryGridSource.h"

#include <QRandomGenerator>
#include <QTest>

using namespace orvanta;
using orvanta::test::records;

namespace {

// A row as the test keeps it, so that rows can go and the source be filled again.
struct Row {
    QString name;
    int num = -1; // -1: null
    QDate day;
};

Row randomRow(QRandomGenerator& rnd)
{
    // Contains a case pair and a null QString, so names tie and some are null.
    static const QStringList names = {QStringLiteral("Meier"), QStringLiteral("meier"), QStringLiteral("Ärger"),
                                      QStringLiteral("Apfel"), QString(), QStringLiteral("Müller")};
    // One row in six gets -1 (a null number); the others get 0..19, and dates fall in May 2024.
    return {names[int(rnd.bounded(names.size()))], rnd.bounded(6) == 0 ? -1 : int(rnd.bounded(20)),
            QDate(2024, 5, 1).addDays(rnd.bounded(30))};
}

void fill(MemoryGridSource& src, const std::vector<Row>& rows)
{
    // Clearing and refilling renumbers the records from 0, matching positions in rows.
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

} // namespace

class TestGridPatch final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void patchedRowsStandWhereAFullComputationPutsThem_data()
    {
        QTest::addColumn<QList<int>>("keys"); // column, negative for descending (column + 1)
        QTest::addColumn<bool>("filtered");   // this week's rows, and those with "ei" in the name
        QTest::newRow("unsorted") << QList<int>{} << false;
        QTest::newRow("number desc, text desc") << QList<int>{-2, -1} << false;
        // NAME ascending, then DAY descending.
        QTest::newRow("text, filtered and searched") << QList<int>{0, -3} << true;
    }
    void patchedRowsStandWhereAFullComputationPutsThem()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, filtered);
        QRandomGenerator rnd(815);
        std::vector<Row> rows;
        for (int i = 0; i < 300; ++i)
            rows.push_back(randomRow(rnd));
        MemoryGridSource src({{QStringLiteral("NAME"), GridFieldType::Text},
                              {QStringLiteral("NUM"), GridFieldType::Integer},
                              {QStringLiteral("DAY"), GridFieldType::Date}});
        fill(src, rows);
        GridController g;
        for (const char* name : {"NAME", "NUM", "DAY"})
            g.addColumn(GridColumn(QLatin1String(name), QLatin1String(name), QLatin1String(name)));
        g.setSource(&src);
        for (const int k : keys)
            g.setSortOrder(k < 0 ? -k - 1 : k, k < 0 ? GridSortOrder::Descending : GridSortOrder::Ascending);
        if (filtered) {
            GridFilter filter;
            filter.active = true;
            filter.root.items.push_back(GridFilterItem::condition(QStringLiteral("DAY"), GridFilterOperator::ThisWeek));
            // A fixed today makes ThisWeek independent of the day the test runs.
            g.setTodayProvider([] { return QDate(2024, 5, 15); });
            g.setFilter(filter);
            GridSearch search;
            search.text = QStringLiteral("ei");
            search.columns = {0};
            search.narrow = true;
            g.setSearch(search);
        }
        // Rounds of changed rows, of removed ones (the first and the last among them), and of both.
        for (int round = 0; round < 6; ++round) {
            std::vector<quint32> removed;
            // round % 3 decides the kind: 0 only updates, 1 only removals (the loop below skips
            // it), 2 both; rounds 3 to 5 repeat this.
            if (round % 3 != 0) {
                // Always the first and last position plus two random ones; sorting and std::unique
                // are needed because random picks can repeat or hit 0 or the last, and
                // binary_search below needs a sorted list.
                removed = {0, quint32(rows.size() - 1), quint32(rnd.bounded(int(rows.size()))),
                           quint32(rnd.bounded(int(rows.size())))};
                std::sort(removed.begin(), removed.end());
                removed.erase(std::unique(removed.begin(), removed.end()), removed.end());
            }
            std::vector<Row> kept;
            for (size_t i = 0; i < rows.size(); ++i)
                if (!std::binary_search(removed.begin(), removed.end(), quint32(i)))
                    kept.push_back(rows[i]);
            std::vector<quint32> updated;
            // Up to six updates; u indexes kept, i.e. the new positions, and a repeated u is
            // recorded once, though its row is drawn again.
            for (int i = 0; round % 3 != 1 && i < 6; ++i) {
                const quint32 u = quint32(rnd.bounded(int(kept.size())));
                if (std::find(updated.begin(), updated.end(), u) == updated.end())
                    updated.push_back(u);
                kept[u] = randomRow(rnd);
            }
            rows = kept;
            fill(src, rows);
            // Removed holds old positions, updated holds new ones, as described at the list's
            // rebuild above.
            g.sourceRowsChanged(removed, updated);
            QCOMPARE(g.appliedRowCount(), src.rowCount());
            const QList<int> patched = records(g);
            // After the comparison the next round patches from this freshly computed state.
            g.reapply();
            QCOMPARE(patched, records(g));
        }
    }
};

ORVANTA_TEST(TestGridPatch)
#include "tst_grid_patch.moc"
