#include "calllog/LogMaintenance.h"
#include "calllog/TLogDetailForm.h"
#include "calllog/Tlogframe.h"
#include "db/DataSet.h"
#include "db/TDM2.h"
#include "tests/calllog/LogTestEnv.h"
#include "tests/support/TestRegistry.h"
#include "ui/grid/GridController.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <stdexcept>

using namespace orvanta;
using orvanta::test::column;
using orvanta::test::fillLog;
using orvanta::test::lastStatusMessage;
using orvanta::test::lidAt;
using orvanta::test::lids;
using orvanta::test::LogTestEnv;
using orvanta::test::waitForLog;

namespace {

QString cell(const Tlogframe& f, int lid, const char* field)
{
    const GridController* g = f.controller();
    const int record = g->locate(lid);
    return record < 0 ? QStringLiteral("<fehlt>") : g->cellText(static_cast<quint32>(record), column(f, field));
}

// The grid's rows are those a fresh computation over the same rows gives.
bool orderHolds(Tlogframe& f)
{
    const QList<int> shown = lids(f);
    f.controller()->reapply();
    return shown == lids(f);
}

} // namespace

class TstLogPatching final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void remarkAndRelinkReadOnlyTheirRows();
    void deletionsReadNothingAndKeepFocusAndScroll();
    void foreignOrRolledBackChangesReadTheWholeLog();
};

void TstLogPatching::remarkAndRelinkReadOnlyTheirRows()
{
    LogTestEnv env;
    fillLog(env, 500);
    env.db().exec(QStringLiteral("UPDATE LOG SET FROMPHONE = '0301234' WHERE LID IN (3, 9, 27);"
                                 "UPDATE LOG SET FROMSUBB = '0301234' WHERE LID = 40;"));
    Tlogframe f(&env.dm());
    QVERIFY(test::firstep(f, env));
    GridController* g = f.controller();
    // Sorted by the remark: a changed one has to find its new place.
    g->headerClicked(column(f, "BEMERK"), Qt::NoModifier);
    g->setFocusedRow(10);
    const int focused = env.dm().CurLogLID;

    {
        TLogDetailForm w(&env.dm(), 250);
        w.setHostWindow(&env.host());
        w.show();
        const qint64 before = DataSet::rowsRead();
        w.findChild<QLineEdit*>(QStringLiteral("RzE1"))->setText(QStringLiteral("Zahnarzt"));
        QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("RzB2")), Qt::LeftButton);
        f.Refresh_View(0);
        QVERIFY(!f.isLoading());
        QCOMPARE(DataSet::rowsRead() - before, 1);
    }
    QCOMPARE(cell(f, 250, "BEMERK"), QStringLiteral("Zahnarzt"));
    QCOMPARE(lidAt(f, g->rowCount() - 1), 250); // the only remark sorts after the empty ones
    QCOMPARE(g->rowCount(), 500);
    QCOMPARE(env.dm().CurLogLID, focused);
    QVERIFY(orderHolds(f));

    // Relinking a number reads the calls of that number, in either number column.
    LogMaintenance maintenance(&env.dm());
    qint64 before = DataSet::rowsRead();
    QVERIFY(maintenance.LogbuchAnpassen(QStringLiteral("0301234"), QStringLiteral("Mobil"), 5, QStringLiteral("Meier")));
    f.Refresh_View(0);
    QVERIFY(!f.isLoading());
    QCOMPARE(DataSet::rowsRead() - before, 4);
    for (const int lid : {3, 9, 27, 40})
        QCOMPARE(cell(f, lid, "FROMBEZ"), QStringLiteral("Meier"));
    QCOMPARE(cell(f, 4, "FROMBEZ"), QStringLiteral("Anrufer %1").arg(4 * 7919 % 97));

    // A call of that number logged meanwhile comes once, with the new calls.
    env.addCall(501, "'2024-05-15'", "'23:00:00'", "'Neu'", "'0301234'");
    g->headerClicked(column(f, "FROMBEZ"), Qt::NoModifier);
    QVERIFY(maintenance.LogbuchAnpassen(QStringLiteral("0301234"), QStringLiteral("Mobil"), 6, QStringLiteral("Schulze")));
    f.Refresh_View(501);
    QVERIFY(!f.isLoading());
    const QList<int> all = lids(f);
    QCOMPARE(all.size(), 501);
    QCOMPARE(all.count(501), 1);
    QCOMPARE(env.dm().CurLogLID, 501);
    for (const int lid : {3, 9, 27, 40, 501})
        QCOMPARE(cell(f, lid, "FROMBEZ"), QStringLiteral("Schulze"));
    QVERIFY(orderHolds(f));
    QCOMPARE(lastStatusMessage(env).wParam, 501);
    QCOMPARE(lastStatusMessage(env).lParam, 0);
}

void TstLogPatching::deletionsReadNothingAndKeepFocusAndScroll()
{
    LogTestEnv env;
    fillLog(env, 500);
    Tlogframe f(&env.dm());
    f.resize(900, 600);
    f.show();
    QVERIFY(test::firstep(f, env));
    GridController* g = f.controller();
    // Newest first; the user scrolled down and focused a call on screen.
    f.view()->scrollToRow(100);
    g->setFocusedRow(105);
    QApplication::processEvents();
    const int top = f.view()->firstVisibleRow();
    QCOMPARE(top, 100);
    QCOMPARE(env.dm().CurLogLID, 395);

    // The focused call deleted: the focus goes to the call that takes its line.
    LogMaintenance maintenance(&env.dm());
    qint64 before = DataSet::rowsRead();
    QVERIFY(maintenance.DeleteLogItem(395, nullptr));
    f.Refresh_View(0);
    QVERIFY(!f.isLoading());
    QCOMPARE(DataSet::rowsRead() - before, 0);
    QCOMPARE(g->rowCount(), 499);
    QCOMPARE(g->locate(395), -1);
    QCOMPARE(env.dm().CurLogLID, 394);
    QCOMPARE(f.view()->firstVisibleRow(), top);
    QCOMPARE(lastStatusMessage(env).wParam, 499);

    // A day above the screen deleted: the focused call keeps its line, the view moves with it.
    before = DataSet::rowsRead();
    QVERIFY(maintenance.DeleteLogDay(QDate(2024, 5, 14), nullptr));
    f.Refresh_View(0);
    QVERIFY(!f.isLoading());
    QCOMPARE(DataSet::rowsRead() - before, 0);
    QCOMPARE(g->rowCount(), 449);
    QCOMPARE(env.dm().CurLogLID, 394);
    QCOMPARE(g->focusedRow() - f.view()->firstVisibleRow(), 105 - top);
    const QList<int> all = lids(f);
    for (int lid = 401; lid <= 450; ++lid)
        QVERIFY(!all.contains(lid));
    QVERIFY(orderHolds(f));
    QCOMPARE(lastStatusMessage(env).wParam, 449);
    QCOMPARE(lastStatusMessage(env).lParam, 0);

    // A new call after the deletions is read alone, above the rows left.
    env.addCall(501, "'2024-05-15'", "'23:00:00'", "'Neu'", "'0301'");
    before = DataSet::rowsRead();
    f.Refresh_View(0);
    QCOMPARE(DataSet::rowsRead() - before, 1);
    QCOMPARE(lidAt(f, 0), 501);
    QCOMPARE(g->rowCount(), 450);
}

void TstLogPatching::foreignOrRolledBackChangesReadTheWholeLog()
{
    LogTestEnv env;
    fillLog(env, 300);
    Tlogframe f(&env.dm());
    QVERIFY(test::firstep(f, env));
    GridController* g = f.controller();
    LogMaintenance maintenance(&env.dm());

    // The program's own deletion and another program's change at once: everything read.
    QVERIFY(maintenance.DeleteLogItem(10, nullptr));
    env.db().exec(QStringLiteral("UPDATE LOG SET BEMERK = 'fremd' WHERE LID = 20"));
    qint64 before = DataSet::rowsRead();
    f.Refresh_View(0);
    QVERIFY(f.isLoading());
    QVERIFY(waitForLog(env.dm()));
    QCOMPARE(DataSet::rowsRead() - before, 299);
    QCOMPARE(g->rowCount(), 299);
    QCOMPARE(g->locate(10), -1);
    QCOMPARE(cell(f, 20, "BEMERK"), QStringLiteral("fremd"));

    // A change of this program that was rolled back counted rows all the same: it is not
    // taken for one of the program's own, so the log is read again.
    const quint64 mark = env.dm().logChanges.mark();
    RowChange change;
    change.columns = {QStringLiteral("LID")};
    change.value = 30;
    DataSet& q = env.dm().LogDetailQuery;
    const bool committed = runRecordedChange(
        env.dm().logChanges, change, env.dm().LogDetailTS, u"# Test",
        [&]() -> std::optional<qint64> {
            q.close();
            q.setCommandText(QStringLiteral("UPDATE LOG SET BEMERK = 'verworfen' WHERE LID = 30"));
            q.execSQL();
            throw std::runtime_error("abgebrochen");
        },
        ErrorReport::Log);
    QVERIFY(!committed);
    QCOMPARE(env.dm().logChanges.mark(), mark);
    before = DataSet::rowsRead();
    f.Refresh_View(0);
    QVERIFY(f.isLoading());
    QVERIFY(waitForLog(env.dm()));
    QCOMPARE(DataSet::rowsRead() - before, 299);
    QCOMPARE(cell(f, 30, "BEMERK"), QString());

    // Once read again, the program's own change is patched again.
    before = DataSet::rowsRead();
    QVERIFY(maintenance.DeleteLogItem(11, nullptr));
    f.Refresh_View(0);
    QVERIFY(!f.isLoading());
    QCOMPARE(DataSet::rowsRead() - before, 0);
    QCOMPARE(g->rowCount(), 298);
}

ORVANTA_TEST(TstLogPatching)
#include "tst_logpatching.moc"
