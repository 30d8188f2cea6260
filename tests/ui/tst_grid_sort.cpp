/*
 * Tests the gridcollation functions on Latin-1 bytes (compare, less, sortKey, like) and
 * GridController's sorting: one or many keys, stability and nulls, columns with their own
 * sortText, header clicks, focus across sorts, handing field ranks between controllers, and
 * keeping focus by a key field across refreshes. Sources are built from (name, number, date)
 * tuples, where a null name or a negative number leaves that field null and record numbers are
 * positions in the list.
 */
#include "tests/support/TestRegistry.h"
#include "tests/ui/GridRecords.h"
#include "ui/grid/GridCollation.h"
#include "ui/grid/GridController.h"
#include "ui/grid/MemoryGridSource.h"

#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace orvanta;
using orvanta::test::records;

namespace {

// Rows of (name, number, date) with the source order as the last column's meaning.
std::unique_ptr<MemoryGridSource> makeSource(const QList<std::tuple<QString, int, QDate>>& rows)
{
    auto src = std::make_unique<MemoryGridSource>(std::vector<MemoryGridSource::Field>{
        {QStringLiteral("NAME"), GridFieldType::Text},
        {QStringLiteral("NUM"), GridFieldType::Integer},
        {QStringLiteral("DAY"), GridFieldType::Date},
    });
    for (const auto& [name, num, day] : rows) {
        const quint32 r = src->appendRow();
        if (!name.isNull())
            src->setText(r, 0, name);
        if (num >= 0)
            src->setInt(r, 1, num);
        // The date is set even when it is QDate(), which the multi-key test expects to sort as a
        // null.
        src->setDate(r, 2, day);
    }
    return src;
}

void addColumns(GridController& g)
{
    g.addColumn(GridColumn(QStringLiteral("colName"), QStringLiteral("NAME"), QStringLiteral("Name")));
    g.addColumn(GridColumn(QStringLiteral("colNum"), QStringLiteral("NUM"), QStringLiteral("Nummer")));
    g.addColumn(GridColumn(QStringLiteral("colDay"), QStringLiteral("DAY"), QStringLiteral("Datum")));
}

// Reads the display text of column c row by row in shown order; with column 1 the numbers show
// which record stands where.
QStringList column(const GridController& g, int c)
{
    QStringList out;
    for (int r = 0; r < g.rowCount(); ++r)
        out << g.displayText(r, c);
    return out;
}

} // namespace

class TestGridSort final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void collationOrdersLikeTheAnsiWordSort()
    {
        QStringList words = {QStringLiteral("Zebra"), QStringLiteral("ärger"), QStringLiteral("Apfel"), QStringLiteral("Arzt"),
                             QStringLiteral("Öl"),    QStringLiteral("Ofen"),  QStringLiteral("Straße"), QStringLiteral("Strasse"),
                             QStringLiteral("Strand"), QStringLiteral("12"),   QStringLiteral(" x"),    QStringLiteral("Co-op"),
                             QStringLiteral("coop"), QStringLiteral("Éclair"), QStringLiteral("Ecke")};
        std::vector<QByteArray> bytes;
        for (const QString& w : std::as_const(words))
            bytes.push_back(w.toLatin1());
        // stable_sort keeps input order for any pair compare calls equal.
        std::stable_sort(bytes.begin(), bytes.end(), [](const QByteArray& a, const QByteArray& b) { return gridcollation::less(a, b); });
        QStringList sorted;
        for (const QByteArray& b : bytes)
            sorted << QString::fromLatin1(b);
        // Base letters decide first, e.g. Ecke before Éclair because k < l and Ofen before Öl
        // because f < l; an umlaut sorts with its base letter (ärger between Apfel and Arzt);
        // Strasse precedes Straße.
        QCOMPARE(sorted, (QStringList{QStringLiteral(" x"), QStringLiteral("12"), QStringLiteral("Apfel"), QStringLiteral("ärger"),
                                      QStringLiteral("Arzt"), QStringLiteral("Co-op"), QStringLiteral("coop"),
                                      QStringLiteral("Ecke"), QStringLiteral("Éclair"), QStringLiteral("Ofen"), QStringLiteral("Öl"), QStringLiteral("Strand"),
                                      QStringLiteral("Strasse"), QStringLiteral("Straße"), QStringLiteral("Zebra")}));
        // Case alone never decides; a different accent or spelling always does.
        QCOMPARE(gridcollation::compare("MEIER", "meier"), 0);
        // \xc4 and \xe4 are Latin-1 Ä and ä, so the two differ only in case.
        QCOMPARE(gridcollation::compare("\xc4pfel", "\xe4PFEL"), 0);
        QVERIFY(gridcollation::compare("Apfel", "\xc4pfel") < 0);
        // An empty text sorts before any non-empty one, in both argument orders.
        QVERIFY(gridcollation::compare("", "a") < 0);
        QVERIFY(gridcollation::compare("a", "") > 0);
    }

    void sortKeysOrderLikeCompare()
    {
        // Short texts over an alphabet full of ties: case, accents, expansions, ignored marks.
        const QByteArray alphabet("aAbB-' \xe4\xc4\xdfsSeE\xe9\xe6" "0z\x00", 19);
        QRandomGenerator rng(1);
        std::vector<QByteArray> texts;
        for (int i = 0; i < 400; ++i) {
            QByteArray t;
            // Lengths 0..4, so empty texts take part too.
            for (int n = int(rng.bounded(5)); n > 0; --n)
                t.append(alphabet[int(rng.bounded(quint32(alphabet.size())))]);
            texts.push_back(t);
        }
        // All 400 × 400 ordered pairs, each text also against itself.
        for (const QByteArray& a : texts) {
            for (const QByteArray& b : texts) {
                const int c = gridcollation::compare(a, b);
                const QByteArray ka = gridcollation::sortKey(a);
                const QByteArray kb = gridcollation::sortKey(b);
                // std::char_traits<char> compares as unsigned char, so this is a plain
                // byte-by-byte comparison of the keys.
                const int k = std::string_view(ka.constData(), size_t(ka.size())).compare(std::string_view(kb.constData(), size_t(kb.size())));
                // Only the sign has to agree, not the magnitude.
                if ((c < 0) != (k < 0) || (c == 0) != (k == 0))
                    QFAIL(qPrintable(QStringLiteral("%1 vs %2: compare %3, key %4").arg(QString::fromLatin1(a.toHex()), QString::fromLatin1(b.toHex())).arg(c).arg(k)));
            }
        }
    }

    void likeMatchesWildcards()
    {
        QVERIFY(gridcollation::like("Berlin", "B%"));
        // Matching is case-sensitive by default; passing false as the third argument ignores case.
        QVERIFY(!gridcollation::like("berlin", "B%"));
        QVERIFY(gridcollation::like("berlin", "B%", false));
        QVERIFY(gridcollation::like("\xc4rger", "\xc4%"));
        // _ matches exactly one character, % any run including none.
        QVERIFY(gridcollation::like("Meier", "M_i%r"));
        QVERIFY(gridcollation::like("", "%"));
        QVERIFY(!gridcollation::like("", "_"));
        // Matches only if % takes "abc" and the second "ab" is followed by one character, so %
        // cannot simply stop at the first "ab".
        QVERIFY(gridcollation::like("abcabd", "%ab_"));
        QVERIFY(!gridcollation::like("abc", "%x%"));
    }

    void sortsByTextCaseInsensitiveAndStable()
    {
        const QDate d(2024, 3, 1);
        // Records 0..5 carry numbers 1..6, so the number column names each record.
        auto src = makeSource({{QStringLiteral("meier"), 1, d},
                               {QStringLiteral("Zander"), 2, d},
                               {QStringLiteral("Meier"), 3, d},
                               {QStringLiteral("Ärger"), 4, d},
                               {QString(), 5, d},
                               {QStringLiteral("MEIER"), 6, d}});
        GridController g;
        addColumns(g);
        g.setSource(src.get());
        g.setSortOrder(0, GridSortOrder::Ascending);
        // Null first, equal texts in source order.
        QCOMPARE(column(g, 1), (QStringList{"5", "4", "1", "3", "6", "2"}));
        g.setSortOrder(0, GridSortOrder::Descending);
        // Descending reverses the key order but ties keep source order (1, 3, 6), and the null
        // goes last.
        QCOMPARE(column(g, 1), (QStringList{"2", "1", "3", "6", "4", "5"}));
        // Changing direction keeps a single key at position 0.
        QCOMPARE(g.sortIndex(0), 0);
        QCOMPARE(g.sortedColumns().size(), size_t(1));
    }

    void sortsByManyColumnsInKeyOrder()
    {
        auto src = makeSource({{QStringLiteral("b"), 1, QDate(2024, 1, 2)},
                               {QStringLiteral("a"), 2, QDate(2024, 1, 1)},
                               {QStringLiteral("b"), 3, QDate(2024, 1, 1)},
                               {QStringLiteral("a"), 4, QDate(2024, 1, 2)},
                               {QStringLiteral("a"), -1, QDate()}});
        GridController g;
        addColumns(g);
        g.setSource(src.get());
        // Both keys are set inside beginUpdate/endUpdate: DAY descending first, NAME ascending
        // second.
        g.beginUpdate();
        g.setSortOrder(2, GridSortOrder::Descending);
        g.setSortOrder(0, GridSortOrder::Ascending);
        g.endUpdate();
        // Trace: 2024-01-02 gives records 3 (a) and 0 (b), 2024-01-01 gives 1 (a) and 2 (b), and
        // record 4 without a date ends the list.
        QCOMPARE(records(g), (QList<int>{3, 0, 1, 2, 4})); // null date last when descending
        // Swapping the key order swaps the result.
        g.clearSorting();
        g.setSortOrder(0, GridSortOrder::Ascending);
        g.setSortOrder(2, GridSortOrder::Descending);
        // Trace: the a rows by date descending are 3, 1, 4 (null last), then the b rows 0, 2.
        QCOMPARE(records(g), (QList<int>{3, 1, 4, 0, 2}));
        g.clearSorting();
        QCOMPARE(records(g), (QList<int>{0, 1, 2, 3, 4}));
    }

    void sortsByDisplayTextWhenTheColumnSaysSo()
    {
        auto src = makeSource({{QString(), 0, QDate()}, {QString(), 1, QDate()}, {QString(), 7, QDate()}});
        GridController g;
        GridColumn direction(QStringLiteral("dir"), QStringLiteral("NUM"), QStringLiteral("Verbindung"));
        // The column sorts by these words instead of the numbers: Ausgang (1), Eingang (0),
        // Unbekannt (7); the expected list shows the display texts are the same words.
        direction.sortText = [](const GridSource& s, quint32 r) -> QByteArrayView {
            switch (s.intValue(r, 1)) {
            case 0:
                return "Eingang";
            case 1:
                return "Ausgang";
            default:
                return "Unbekannt";
            }
        };
        const int c = g.addColumn(direction);
        g.setSource(src.get());
        g.setSortOrder(c, GridSortOrder::Ascending);
        QCOMPARE(column(g, c), (QStringList{"Ausgang", "Eingang", "Unbekannt"}));
    }

    void headerClicksSortToggleAndCombine()
    {
        // Records 0 (b, 2), 1 (a, 1), 2 (a, 3).
        auto src = makeSource({{QStringLiteral("b"), 2, QDate()}, {QStringLiteral("a"), 1, QDate()}, {QStringLiteral("a"), 3, QDate()}});
        GridController g;
        addColumns(g);
        g.setSource(src.get());
        // The first click sorts ascending by number, the second on the same header flips it to
        // descending.
        g.headerClicked(1, {});
        QCOMPARE(records(g), (QList<int>{1, 0, 2}));
        g.headerClicked(1, {});
        QCOMPARE(records(g), (QList<int>{2, 0, 1}));
        g.headerClicked(0, {}); // alone: replaces the number key
        QCOMPARE(g.sortIndex(1), -1);
        // Ties on "a" keep source order: 1, then 2.
        QCOMPARE(records(g), (QList<int>{1, 2, 0}));
        g.headerClicked(1, Qt::ShiftModifier);
        // Shift adds the number as a second key; the second shift click flips it, so the a rows
        // run 2 (3) before 1 (1).
        g.headerClicked(1, Qt::ShiftModifier); // second key, now descending
        QCOMPARE(records(g), (QList<int>{2, 1, 0}));
        // Control clicking a sorted header drops its key and keeps the others.
        g.headerClicked(0, Qt::ControlModifier);
        QCOMPARE(g.sortedColumns(), std::vector<int>{1});
        GridColumn key(QStringLiteral("key"), QStringLiteral("NUM"));
        // A column marked unsortable ignores header clicks.
        key.sortable = false;
        const int k = g.addColumn(key);
        g.headerClicked(k, {});
        QCOMPARE(g.sortIndex(k), -1);
    }

    void focusFollowsTheRecordOrGoesToTheTop()
    {
        // Records 0 (c), 1 (a), 2 (b).
        auto src = makeSource({{QStringLiteral("c"), 1, QDate()}, {QStringLiteral("a"), 2, QDate()}, {QStringLiteral("b"), 3, QDate()}});
        GridController g;
        addColumns(g);
        g.setSource(src.get());
        QSignalSpy focusSpy(&g, &GridController::focusedRecordChanged);
        g.setFocusedRow(2);
        QCOMPARE(g.focusedRecord(), 2);
        g.setSortOrder(0, GridSortOrder::Ascending);
        QCOMPARE(g.focusedRecord(), 2);
        // Sorted by name the order is a, b, c, so record 2 (b) moves to row 1 and the focus
        // follows it.
        QCOMPARE(g.focusedRow(), 1);
        QCOMPARE(focusSpy.count(), 1); // the record did not change with the sort
        g.setFocusFirstAfterSort(true);
        // With focus-first set the sort puts the focus on row 0, here record 0 (c) in descending
        // order.
        g.setSortOrder(0, GridSortOrder::Descending);
        QCOMPARE(g.focusedRow(), 0);
        QCOMPARE(g.focusedRecord(), 0);
    }

    // Another view over the same rows takes the sort keys over instead of computing them; the
    // giver computes its own again, a source of another size never takes foreign keys.
    void sortKeysHandOverToAViewOfTheSameRows()
    {
        // Records 0 (b), 1 (C), 2 (a); sorting ignores case, so ascending gives 2, 0, 1.
        const auto src = makeSource({{QStringLiteral("b"), 2, {}}, {QStringLiteral("C"), 1, {}}, {QStringLiteral("a"), 3, {}}});
        GridController table;
        addColumns(table);
        table.setSource(src.get());
        table.setSortOrder(0, GridSortOrder::Ascending);
        QCOMPARE(records(table), (QList<int>{2, 0, 1}));
        GridController::FieldRanks ranks = table.takeFieldRanks();
        QCOMPARE(ranks.size(), size_t(1)); // only what was computed: NAME
        QCOMPARE(ranks.front().first, QStringLiteral("NAME"));

        // The cards: same field under another column name, plus a column sorting by its own
        // text, which must not take the field's keys.
        const auto own = [](const GridSource&, quint32 row) {
            return row == 0 ? QByteArrayView("z") : (row == 1 ? QByteArrayView("y") : QByteArrayView("x"));
        };
        GridController cards;
        GridColumn computed(QStringLiteral("cardComputed"), QStringLiteral("NAME"));
        computed.sortText = own;
        cards.addColumn(computed);
        cards.addColumn(GridColumn(QStringLiteral("cardName"), QStringLiteral("NAME")));
        // A source of the same size with other texts shows that the keys are taken, not computed.
        const auto other = makeSource({{QStringLiteral("x"), 0, {}}, {QStringLiteral("x"), 0, {}}, {QStringLiteral("x"), 0, {}}});
        cards.setSource(other.get());
        cards.adoptFieldRanks(ranks);
        cards.setSortOrder(1, GridSortOrder::Ascending);
        // Over all-equal texts a computed sort would keep source order 0, 1, 2; the table's order
        // 2, 0, 1 shows the adopted ranks were used.
        QCOMPARE(records(cards), (QList<int>{2, 0, 1}));
        cards.setSortOrder(1, GridSortOrder::None);
        cards.setSortOrder(0, GridSortOrder::Ascending);
        // The column with its own sortText ignores the adopted ranks and sorts by z, y, x.
        QCOMPARE(records(cards), (QList<int>{2, 1, 0}));

        const auto shorter = makeSource({{QStringLiteral("q"), 0, {}}, {QStringLiteral("p"), 0, {}}});
        GridController small;
        small.addColumn(GridColumn(QStringLiteral("n"), QStringLiteral("NAME")));
        small.setSource(shorter.get());
        small.adoptFieldRanks(ranks);
        small.setSortOrder(0, GridSortOrder::Ascending);
        // Ranks for three rows are refused for two, so p (1) and q (0) are computed: 1, 0.
        QCOMPARE(records(small), (QList<int>{1, 0}));

        table.reapply();
        table.setSortOrder(0, GridSortOrder::Descending);
        // After handing its ranks over the table computes them again: descending gives C (1), b
        // (0), a (2).
        QCOMPARE(records(table), (QList<int>{1, 0, 2}));
    }

    void refreshKeepsTheFocusedKey()
    {
        MemoryGridSource src({{QStringLiteral("LID"), GridFieldType::Integer}, {QStringLiteral("NAME"), GridFieldType::Text}});
        for (int i = 0; i < 5; ++i) {
            const quint32 r = src.appendRow();
            src.setInt(r, 0, 100 + i);
            src.setText(r, 1, QString(QChar(u'a' + i)));
        }
        GridController g;
        g.addColumn(GridColumn(QStringLiteral("lid"), QStringLiteral("LID")));
        // With LID as key field, locate() finds a row by its LID value: 103 is row 3.
        g.setKeyField(QStringLiteral("LID"));
        g.setSource(&src);
        g.setFocusedRow(3);
        QCOMPARE(g.locate(103), 3);
        // The re-read puts a new record in front: the focus stays on key 103.
        MemoryGridSource fresh({{QStringLiteral("LID"), GridFieldType::Integer}, {QStringLiteral("NAME"), GridFieldType::Text}});
        for (const int lid : {99, 100, 101, 102, 103, 104}) {
            const quint32 r = fresh.appendRow();
            fresh.setInt(r, 0, lid);
        }
        src.clear();
        g.setSource(&fresh);
        QCOMPARE(g.focusedRow(), 0);
        g.setFocusedRow(4);
        // The fresh source is unsorted, so row 4 is record 4, key 103.
        QCOMPARE(g.focusedRecord(), 4);
        fresh.setInt(0, 0, 103); // two rows of key 103: the first wins
        fresh.setInt(4, 0, 50);
        // Record 4 now holds 50 and only record 0 holds 103, so the focus follows the key to
        // record 0.
        g.sourceChanged();
        QCOMPARE(g.focusedRecord(), 0);
        // A key no row holds gives -1.
        QCOMPARE(g.locate(77), -1);
    }
};

ORVANTA_TEST(TestGridSort)
#include "tst_grid_sort.moc"
