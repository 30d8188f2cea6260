#include "db/FbStatement.h"
#include "db/FbTransaction.h"
#include "db/RecordStore.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

#include <numeric>
#include <stdexcept>

using namespace orvanta;
using orvanta::test::TempDatabase;

namespace {

constexpr int kRows = 150;

// 150 rows across three null-bitmap words: text of varying length, blanks-padded char, nulls in
// every column at different steps, so that no two columns move alike.
void createTable(TempDatabase& db)
{
    db.exec(QStringLiteral(
        "CREATE TABLE T (ID INTEGER, V VARCHAR(20), C CHAR(4), N INTEGER, D DATE, TX BLOB SUB_TYPE TEXT);"
        "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
        "INSERT INTO T VALUES (:I, IIF(MOD(:I, 7) = 0, NULL, LEFT('Jürgen Müller-Lüdenscheidt', MOD(:I, 19))), "
        "IIF(MOD(:I, 13) = 0, NULL, 'c' || MOD(:I, 10)), IIF(MOD(:I, 11) = 0, NULL, :I * 3), "
        "DATEADD(:I DAY TO DATE '2024-01-01'), IIF(MOD(:I, 5) = 0, NULL, 'Text ' || :I)); "
        "I = I + 1; END END^\nSET TERM ; ^")
                .arg(kRows));
}

RecordStore read(TempDatabase& db, const QString& sql)
{
    FbTransaction tx(db.attachment());
    tx.start();
    FbStatement st(db.attachment(), &tx, sql);
    st.execute();
    RecordStore s;
    s.reset(st);
    while (st.next())
        s.appendRow(st);
    tx.commit();
    return s;
}

RecordStore readAll(TempDatabase& db)
{
    return read(db, QStringLiteral("SELECT * FROM T ORDER BY ID"));
}

// Cell by cell, nulls included, and the value bytes counted.
bool sameContent(const RecordStore& a, const RecordStore& b)
{
    if (a.rowCount() != b.rowCount() || a.columnCount() != b.columnCount() || a.valueBytes() != b.valueBytes()) {
        qWarning("rows %d/%d, value bytes %lld/%lld", a.rowCount(), b.rowCount(), a.valueBytes(), b.valueBytes());
        return false;
    }
    for (int r = 0; r < a.rowCount(); ++r) {
        for (int c = 0; c < a.columnCount(); ++c) {
            if (a.isNull(r, c) != b.isNull(r, c) || a.text(r, c) != b.text(r, c)) {
                qWarning("row %d column %d: \"%s\" / \"%s\"", r, c, qPrintable(a.text(r, c)), qPrintable(b.text(r, c)));
                return false;
            }
        }
    }
    return true;
}

} // namespace

class TstRecordPatch final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void replacedRowsEqualAFreshReading();
    void removedRowsEqualAFreshReading();
    void refusedPatchesLeaveTheRowsAlone();
};

void TstRecordPatch::replacedRowsEqualAFreshReading()
{
    TempDatabase db(TempDatabase::Schema::Empty);
    createTable(db);
    RecordStore held = readAll(db);
    // The first and the last row, both sides of a bitmap word, text growing, shrinking, going
    // null and coming back, a char column keeping its length (replaced in place).
    db.exec(QStringLiteral(
        "UPDATE T SET V = 'viel längerer Wert', N = NULL WHERE ID = 1;"
        "UPDATE T SET V = NULL, C = NULL, TX = 'x' WHERE ID = 64;"
        "UPDATE T SET V = 'neu', N = 5, C = 'zz' WHERE ID = 77;" // 77 held nulls in V and N
        "UPDATE T SET V = '', TX = NULL WHERE ID = 65;"
        "UPDATE T SET C = 'c9', D = NULL WHERE ID = 100;"
        "UPDATE T SET V = 'Ende', TX = 'letzter Text, länger' WHERE ID = 150;"));
    const RecordStore fresh = read(db, QStringLiteral("SELECT * FROM T WHERE ID IN (150, 1, 77, 64, 65, 100) ORDER BY ID DESC"));
    QCOMPARE(fresh.rowCount(), 6);
    // Given in no particular order, as the keys of a re-read come.
    const std::vector<int> rows{0, 63, 76, 64, 99, 149};
    const std::vector<int> from{5, 4, 2, 3, 1, 0};
    held.replaceRows(rows, fresh, from);
    QVERIFY(sameContent(held, readAll(db)));

    // Only lengths that stay, and one row alone.
    db.exec(QStringLiteral("UPDATE T SET V = 'Jorgen', N = 1 WHERE ID = 7"));
    const RecordStore one = read(db, QStringLiteral("SELECT * FROM T WHERE ID = 7"));
    held.replaceRows(std::vector<int>{6}, one, std::vector<int>{0});
    QVERIFY(sameContent(held, readAll(db)));
}

void TstRecordPatch::removedRowsEqualAFreshReading()
{
    TempDatabase db(TempDatabase::Schema::Empty);
    createTable(db);
    RecordStore held = readAll(db);
    // First row, the rows around a bitmap word's edge, a run of neighbours, the last row.
    const std::vector<int> rows{0, 62, 63, 64, 70, 71, 72, 128, 149};
    QString ids;
    for (const int r : rows)
        ids += (ids.isEmpty() ? QString() : QStringLiteral(",")) + QString::number(r + 1);
    db.exec(QStringLiteral("DELETE FROM T WHERE ID IN (%1)").arg(ids));
    held.removeRows(rows);
    QVERIFY(sameContent(held, readAll(db)));
    // The store still grows as before, and nothing of the removed rows shows up again.
    db.exec(QStringLiteral("INSERT INTO T VALUES (151, NULL, 'zz', NULL, NULL, 'angehängt')"));
    held.appendRows(read(db, QStringLiteral("SELECT * FROM T WHERE ID = 151")));
    QVERIFY(sameContent(held, readAll(db)));
    // Everything goes.
    std::vector<int> all(static_cast<size_t>(held.rowCount()));
    std::iota(all.begin(), all.end(), 0);
    held.removeRows(all);
    QCOMPARE(held.rowCount(), 0);
    QCOMPARE(held.valueBytes(), 0);
}

void TstRecordPatch::refusedPatchesLeaveTheRowsAlone()
{
    TempDatabase db(TempDatabase::Schema::Empty);
    createTable(db);
    RecordStore held = readAll(db);
    const RecordStore other = read(db, QStringLiteral("SELECT ID, V FROM T WHERE ID = 1"));
    const RecordStore same = read(db, QStringLiteral("SELECT * FROM T WHERE ID < 3"));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, held.replaceRows(std::vector<int>{0}, other, std::vector<int>{0}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                             held.replaceRows(std::vector<int>{4, 4}, same, std::vector<int>{0, 1}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, held.replaceRows(std::vector<int>{kRows}, same, std::vector<int>{0}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, held.replaceRows(std::vector<int>{1}, same, std::vector<int>{2}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, held.removeRows(std::vector<int>{5, 3}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, held.removeRows(std::vector<int>{3, 3}));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, held.removeRows(std::vector<int>{kRows}));
    QVERIFY(sameContent(held, readAll(db)));
}

ORVANTA_TEST(TstRecordPatch)
#include "tst_recordpatch.moc"
