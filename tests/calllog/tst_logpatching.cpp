#include "calllog/LogMaintenance.h"
#include "calllog/TLogDetailForm.h"
#include "calllog/Tlogframe.h"
#include "db/TDM2.h"
#include "tests/calllog/LogTestEnv.h"
#include "tests/support/TestRegistry.h"
#include "ui/grid/GridView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace orvanta;
using namespace orvanta::test;

namespace {

QString cell(const Tlogframe& f, int lid, const char* field)
{
    const int record = f.controller()->locate(lid);
    return record < 0 ? QStringLiteral("<fehlt>") : f.controller()->cellText(quint32(record), column(f, field));
}

// The rows stand as a fresh computation over the same rows puts them.
bool orderHolds(Tlogframe& f)
{
    const QList<int> shown = lids(f);
    f.controller()->reapply();
    return shown == lids(f);
}

// Refresh_View(lid) patched the log: no background reading, rows read as expected.
bool patched(Tlogframe& f, int lid, qint64 rowsExpected)
{
    const qint64 before = DataSet::rowsRead();
    f.Refresh_View(lid);
    return !f.isLoading() && DataSet::rowsRead() - before == rowsExpected;
}

} // namespace

class TstLogPatching final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void remarkAndRelinkReadOnlyTheirRows()
    {
        LogTestEnv env;
        fillLog(env, 500);
        env.db().exec(QStringLiteral("UPDATE LOG SET FROMPHONE = '0301234' WHERE LID IN (3, 9, 27);"
                                     "UPDATE LOG SET FROMSUBB = '0301234' WHERE LID = 40;"));
        Tlogframe f(&env.dm());
        QVERIFY(firstep(f, env));
        // Sorted by the remark: the changed one has to find its new place.
        f.controller()->headerClicked(column(f, "BEMERK"), Qt::NoModifier);
        f.controller()->setFocusedRow(10);
        const int focused = env.dm().CurLogLID;
        {
            TLogDetailForm w(&env.dm(), 250);
            w.setHostWindow(&env.host());
            w.show();
            w.findChild<QLineEdit*>(QStringLiteral("RzE1"))->setText(QStringLiteral("Zahnarzt"));
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("RzB2")), Qt::LeftButton);
            QVERIFY(patched(f, 0, 1));
        }
        QCOMPARE(lidAt(f, 499), 250);
        QCOMPARE(cell(f, 250, "BEMERK"), QStringLiteral("Zahnarzt"));
        QCOMPARE(env.dm().CurLogLID, focused);
        QVERIFY(orderHolds(f));

        // Relinking reads the calls of the number, in either number column, and those alone.
        // The focused call among them: what the main window acts on follows its new values.
        QVERIFY(f.controller()->focusRecord(quint32(f.controller()->locate(27))));
        LogMaintenance maintenance(&env.dm());
        QVERIFY(maintenance.LogbuchAnpassen(QStringLiteral("0301234"), QStringLiteral("Mobil"), 5, QStringLiteral("Meier")));
        QVERIFY(patched(f, 0, 4));
        QCOMPARE(env.dm().CurLogLID, 27);
        QCOMPARE(env.dm().CurLogCID, 5);
        for (const int lid : {3, 9, 27, 40})
            QCOMPARE(cell(f, lid, "FROMBEZ"), QStringLiteral("Meier"));
        QCOMPARE(cell(f, 4, "FROMBEZ"), QStringLiteral("Anrufer %1").arg(4 * 7919 % 97));

        // A call of that number logged meanwhile comes once, with the new calls.
        env.addCall(501, "'2024-05-15'", "'23:00:00'", "'Neu'", "'0301234'");
        f.controller()->headerClicked(column(f, "FROMBEZ"), Qt::NoModifier);
        QVERIFY(maintenance.LogbuchAnpassen(QStringLiteral("0301234"), QStringLiteral("Mobil"), 6, QStringLiteral("Schulze")));
        QVERIFY(patched(f, 501, 6)); // the five of the number, then the new call
        QCOMPARE(lids(f).count(501), 1);
        QCOMPARE(lids(f).size(), 501);
        QCOMPARE(env.dm().CurLogLID, 501);
        for (const int lid : {3, 40, 501})
            QCOMPARE(cell(f, lid, "FROMBEZ"), QStringLiteral("Schulze"));
        QVERIFY(orderHolds(f));
    }

    void deletionsReadNothingAndKeepFocusAndScroll()
    {
        LogTestEnv env;
        fillLog(env, 500);
        Tlogframe f(&env.dm());
        f.resize(900, 600);
        f.show();
        QVERIFY(firstep(f, env));
        // Newest first; the user scrolled down and focused a call on screen.
        f.view()->scrollToRow(100);
        f.controller()->setFocusedRow(105);
        QApplication::processEvents();
        QCOMPARE(f.view()->firstVisibleRow(), 100);
        QCOMPARE(env.dm().CurLogLID, 395);

        // The focused call deleted: the call that takes its line is focused, nothing moves.
        LogMaintenance maintenance(&env.dm());
        QVERIFY(maintenance.DeleteLogItem(395, nullptr));
        QVERIFY(patched(f, 0, 0));
        QCOMPARE(f.controller()->locate(395), -1);
        QCOMPARE(env.dm().CurLogLID, 394);
        QCOMPARE(f.view()->firstVisibleRow(), 100);
        QCOMPARE(lastStatusMessage(env).wParam, 499);

        // A day above the screen deleted: the focused call keeps its line on screen.
        QVERIFY(maintenance.DeleteLogDay(QDate(2024, 5, 14), nullptr));
        QVERIFY(patched(f, 0, 0));
        QCOMPARE(env.dm().CurLogLID, 394);
        QCOMPARE(f.controller()->focusedRow() - f.view()->firstVisibleRow(), 5);
        const QList<int> all = lids(f);
        QCOMPARE(all.size(), 449);
        QVERIFY(std::none_of(all.begin(), all.end(), [](int lid) { return lid > 400 && lid <= 450; }));
        QVERIFY(orderHolds(f));
        QCOMPARE(lastStatusMessage(env).wParam, 449);
        QCOMPARE(lastStatusMessage(env).lParam, 0);
    }

    void foreignOrRolledBackChangesReadTheWholeLog()
    {
        LogTestEnv env;
        fillLog(env, 300);
        Tlogframe f(&env.dm());
        QVERIFY(firstep(f, env));
        LogMaintenance maintenance(&env.dm());

        // The program's own deletion and another program's change at once.
        QVERIFY(maintenance.DeleteLogItem(10, nullptr));
        env.db().exec(QStringLiteral("UPDATE LOG SET BEMERK = 'fremd' WHERE LID = 20"));
        f.Refresh_View(0);
        QVERIFY(f.isLoading());
        QVERIFY(waitForLog(env.dm()));
        QCOMPARE(f.controller()->rowCount(), 299);
        QCOMPARE(cell(f, 10, "BEMERK"), QStringLiteral("<fehlt>"));
        QCOMPARE(cell(f, 20, "BEMERK"), QStringLiteral("fremd"));

        // A change of the program rolled back after its rows were counted is not its own.
        RowChange change;
        change.columns = {QStringLiteral("LID")};
        change.value = 30;
        DataSet& q = env.dm().LogDetailQuery;
        QVERIFY(!runRecordedChange(
            env.dm().logChanges, change, env.dm().LogDetailTS, u"# Test",
            [&]() -> std::optional<qint64> {
                q.setCommandText(QStringLiteral("UPDATE LOG SET BEMERK = 'verworfen' WHERE LID = 30"));
                q.execSQL();
                throw std::runtime_error("abgebrochen");
            },
            ErrorReport::Log));
        f.Refresh_View(0);
        QVERIFY(f.isLoading());
        QVERIFY(waitForLog(env.dm()));
        QCOMPARE(cell(f, 30, "BEMERK"), QString());
        // Once read again, the program's own changes are patched again.
        QVERIFY(maintenance.DeleteLogItem(11, nullptr));
        QVERIFY(patched(f, 0, 0));
        QCOMPARE(f.controller()->rowCount(), 298);
    }
};

ORVANTA_TEST(TstLogPatching)
#include "tst_logpatching.moc"
