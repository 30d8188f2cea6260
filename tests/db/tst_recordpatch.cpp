#include "db/FbStatement.h"
#include "db/FbTransaction.h"
#include "db/RecordStore.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestRegistry.h"

#include <QTest>

#include <stdexcept>

using namespace orvanta;
using orvanta::test::TempDatabase;

namespace {

RecordStore read(TempDatabase& db, const QString& where = QStringLiteral("1 = 1"))
{
    FbTransaction tx(db.attachment());
    tx.start();
    FbStatement st(db.attachment(), &tx, QStringLiteral("SELECT * FROM T WHERE %1 ORDER BY ID").arg(where));
    st.execute();
    RecordStore s;
    s.reset(st);
    while (st.next())
        s.appendRow(st);
    tx.commit();
    return s;
}

// Cell by cell, nulls included, and the value bytes counted.
bool sameContent(const RecordStore& a, const RecordStore& b)
{
    if (a.rowCount() != b.rowCount() || a.valueBytes() != b.valueBytes())
        return false;
    for (int r = 0; r < a.rowCount(); ++r)
        for (int c = 0; c < a.columnCount(); ++c)
            if (a.isNull(r, c) != b.isNull(r, c) || a.text(r, c) != b.text(r, c))
                return qWarning("row %d column %d differs", r, c), false;
    return true;
}

} // namespace

class TstRecordPatch final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Columns large enough to live in mappings of their own: growing batch by batch, appended
    // store to store, squeezed, and shrunk below that size again by removing rows.
    void largeColumnsKeepTheirValuesAsTheyGrowAndShrink()
    {
        TempDatabase db(TempDatabase::Schema::Empty);
        db.exec(QStringLiteral(
            "CREATE TABLE T (ID INTEGER, V VARCHAR(60));"
            "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 60000) DO BEGIN "
            "INSERT INTO T VALUES (:I, IIF(MOD(:I, 9) = 0, NULL, 'Zeile ' || :I || ' Jürgen Müller-Lüdenscheidt')); "
            "I = I + 1; END END^\nSET TERM ; ^"));
        // As the background reading builds the log: batches appended to the first one.
        RecordStore held = read(db, QStringLiteral("ID <= 5000"));
        for (int from = 5000; from < 60000; from += 5000)
            held.appendRows(read(db, QStringLiteral("ID > %1 AND ID <= %2").arg(from).arg(from + 5000)));
        QVERIFY(held.byteSize() > 2 * 1024 * 1024);
        QVERIFY(sameContent(held, read(db)));
        held.squeeze();
        QVERIFY(sameContent(held, read(db)));
        RecordStore moved = std::move(held);
        QVERIFY(sameContent(moved, read(db)));

        // All but a few hundred rows go: the columns are small again.
        std::vector<int> gone;
        for (int r = 300; r < 60000; ++r)
            gone.push_back(r);
        db.exec(QStringLiteral("DELETE FROM T WHERE ID > 300"));
        moved.removeRows(gone);
        moved.squeeze();
        QVERIFY(moved.byteSize() < 64 * 1024);
        QVERIFY(sameContent(moved, read(db)));
        moved.appendRows(read(db, QStringLiteral("ID <= 10")));
        QCOMPARE(moved.rowCount(), 310);
        QCOMPARE(moved.text(305, 1), QStringLiteral("Zeile 6 Jürgen Müller-Lüdenscheidt"));
    }

    // The rows held, patched as the database was changed, equal a fresh reading of it.
    void patchedRowsEqualAFreshReading()
    {
        TempDatabase db(TempDatabase::Schema::Empty);
        // 150 rows over three null-bitmap words; text of varying length, padded char, nulls in
        // every column at other steps, so that no two columns move alike.
        db.exec(QStringLiteral(
            "CREATE TABLE T (ID INTEGER, V VARCHAR(20), C CHAR(4), N INTEGER, D DATE, TX BLOB SUB_TYPE TEXT);"
            "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 150) DO BEGIN "
            "INSERT INTO T VALUES (:I, IIF(MOD(:I, 7) = 0, NULL, LEFT('Jürgen Müller-Lüdenscheidt', MOD(:I, 19))), "
            "IIF(MOD(:I, 13) = 0, NULL, 'c' || MOD(:I, 10)), IIF(MOD(:I, 11) = 0, NULL, :I * 3), "
            "DATEADD(:I DAY TO DATE '2024-01-01'), IIF(MOD(:I, 5) = 0, NULL, 'Text ' || :I)); "
            "I = I + 1; END END^\nSET TERM ; ^"));
        RecordStore held = read(db);
        // First and last row, both sides of a word's edge; text growing, shrinking, going null and
        // coming back; rows given in no order, as a re-read's keys come.
        db.exec(QStringLiteral("UPDATE T SET V = 'viel längerer Wert', N = NULL WHERE ID = 1;"
                               "UPDATE T SET V = NULL, C = NULL, TX = 'x' WHERE ID = 64;"
                               "UPDATE T SET V = 'neu', N = 5, C = 'zz' WHERE ID = 77;"
                               "UPDATE T SET V = '', TX = NULL WHERE ID = 65;"
                               "UPDATE T SET V = 'Ende', D = NULL WHERE ID = 150;"));
        const RecordStore fresh = read(db, QStringLiteral("ID IN (1, 64, 65, 77, 150)"));
        held.replaceRows(std::vector<int>{149, 0, 76, 64, 63}, fresh, std::vector<int>{4, 0, 3, 2, 1});
        QVERIFY(sameContent(held, read(db)));
        // One value of the same length: written in place.
        db.exec(QStringLiteral("UPDATE T SET TX = 'Txet 8' WHERE ID = 8"));
        held.replaceRows(std::vector<int>{7}, read(db, QStringLiteral("ID = 8")), std::vector<int>{0});
        QVERIFY(sameContent(held, read(db)));

        // The first row, the rows at a word's edge, a run of neighbours, the last row.
        db.exec(QStringLiteral("DELETE FROM T WHERE ID IN (1, 63, 64, 65, 71, 72, 73, 129, 150)"));
        held.removeRows(std::vector<int>{0, 62, 63, 64, 70, 71, 72, 128, 149});
        QVERIFY(sameContent(held, read(db)));
        // The store grows on as before.
        db.exec(QStringLiteral("INSERT INTO T VALUES (151, NULL, 'zz', NULL, NULL, 'angehängt')"));
        held.appendRows(read(db, QStringLiteral("ID = 151")));
        QVERIFY(sameContent(held, read(db)));

        // Patches that do not fit leave the rows alone.
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, held.removeRows(std::vector<int>{5, 3}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, held.removeRows(std::vector<int>{held.rowCount()}));
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 held.replaceRows(std::vector<int>{4, 4}, fresh, std::vector<int>{0, 1}));
        QVERIFY(sameContent(held, read(db)));
    }
};

ORVANTA_TEST(TstRecordPatch)
#include "tst_recordpatch.moc"
