#include "calllog/Tlogframe.h"
#include "db/BackgroundFetch.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"
#include "tests/calllog/LogTestEnv.h"
#include "tests/support/TestRegistry.h"
#include "ui/grid/GridCollation.h"
#include "ui/grid/GridController.h"
#include "ui/grid/GridView.h"

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#include <limits>

using namespace orvanta;
using orvanta::test::LogTestEnv;
using orvanta::test::column;
using orvanta::test::fillLog;
using orvanta::test::lastStatusMessage;
using orvanta::test::lidAt;
using orvanta::test::lids;
using orvanta::test::waitForLog;

namespace {

constexpr int kCalls = 3000;

int attachments(LogTestEnv& env)
{
    return env.db().scalar(QStringLiteral("SELECT COUNT(*) FROM MON$ATTACHMENTS")).toInt();
}

// The pause after each batch, for one test.
class BatchDelay final {
public:
    explicit BatchDelay(int ms) { BackgroundFetch::setBatchDelayForTests(ms); }
    ~BatchDelay() { BackgroundFetch::setBatchDelayForTests(0); }
    BatchDelay(const BatchDelay&) = delete;
    BatchDelay& operator=(const BatchDelay&) = delete;
};

// Whether the test reads the log on one thread or divided between two: a whole log counts as
// long from a few keys on while the object lives.
void addReaders()
{
    QTest::addColumn<bool>("split");
    QTest::newRow("one thread") << false;
    QTest::newRow("two threads") << true;
}

class Readers final {
public:
    Readers()
    {
        QFETCH_GLOBAL(bool, split);
        m_before = Tlogframe::setSplitSpanForTests(split ? 10 : std::numeric_limits<qint64>::max());
    }
    ~Readers() { Tlogframe::setSplitSpanForTests(m_before); }
    Readers(const Readers&) = delete;
    Readers& operator=(const Readers&) = delete;

private:
    qint64 m_before = 0;
};

bool waitForRows(const Tlogframe& f)
{
    QElapsedTimer t;
    t.start();
    while (f.controller()->rowCount() == 0 && t.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return f.controller()->rowCount() > 0;
}

// A log of kCalls calls read with a pause after every batch, by the readers the test row asks
// for; members go in reverse order, the frame before the database.
struct SlowLog {
    explicit SlowLog(int batchDelayMs)
        : delay(batchDelayMs)
    {
        fillLog(env, kCalls);
    }
    // Firstep, and the first rows on screen while the rest still arrives.
    [[nodiscard]] bool startLoading() { return frame.Firstep(&env.host()) && waitForRows(frame); }

    LogTestEnv env;
    Readers readers;
    BatchDelay delay;
    Tlogframe frame{&env.dm()};
};

} // namespace

class TstLogLoading final : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase_data() { addReaders(); }
    void firstRowsShowWhileTheRestArrivesAndASortHolds();
    void callsInsertedWhileLoadingAppearOnce();
    void dayDeletedWhileLoadingGoesAfterIt();
    void refreshReadsOnlyWhatChanged();
    void aCallCommittedAfterTheReadingComesAtTheNextRefresh();
    void closingMidFetchStopsTheReadAtOnce();
    void databaseGoneMidFetchKeepsTheRowsThatArrived();
};

void TstLogLoading::firstRowsShowWhileTheRestArrivesAndASortHolds()
{
    LogTestEnv env;
    fillLog(env, kCalls);
    // A call without a date belongs to neither side of a date: it must arrive all the same.
    env.db().exec(QStringLiteral("UPDATE LOG SET TSDATE = NULL WHERE LID = 1"));
    Readers readers;
    BatchDelay delay(150);
    Tlogframe f(&env.dm());
    f.resize(900, 600);
    f.show();
    const int idle = attachments(env);
    QVERIFY(f.Firstep(&env.host()));
    QVERIFY(f.isLoading());
    QVERIFY(waitForRows(f));
    QVERIFY(f.isLoading());
    QFETCH_GLOBAL(bool, split);
    QCOMPARE(attachments(env) - idle, split ? 2 : 1);
    // The newest calls come first: the screen a user looks at is complete already.
    const int shown = f.controller()->rowCount();
    QVERIFY(shown < kCalls);
    QCOMPARE(lids(f).mid(0, 5), (QList<int>{3000, 2999, 2998, 2997, 2996}));
    QCOMPARE(env.dm().CurLogLID, 3000);
    QVERIFY(!f.view()->viewport()->grab().isNull());
    QCOMPARE(lastStatusMessage(env).lParam, kStatusLogLoading);
    QCOMPARE(lastStatusMessage(env).wParam, shown);

    // A sort clicked while loading holds for the rows that arrive later.
    GridController* g = f.controller();
    const int caller = column(f, "FROMBEZ");
    g->headerClicked(caller, Qt::NoModifier);
    QVERIFY(f.isLoading());
    QVERIFY(waitForLog(env.dm()));
    QCOMPARE(g->sortedColumns(), std::vector<int>{caller});
    const QList<int> merged = lids(f);
    QCOMPARE(merged.size(), kCalls);
    QCOMPARE(QSet<int>(merged.begin(), merged.end()).size(), kCalls);
    for (int r = 1; r < g->rowCount(); ++r)
        QVERIFY(gridcollation::compare(g->displayText(r - 1, caller).toLatin1(), g->displayText(r, caller).toLatin1())
                <= 0);
    // Ties among the callers stand as a fresh sort of the whole log puts them.
    g->reapply();
    QCOMPARE(lids(f), merged);
    QCOMPARE(lastStatusMessage(env).wParam, kCalls);
    QCOMPARE(lastStatusMessage(env).lParam, 0);
    QVERIFY(!f.isIncomplete());
}

void TstLogLoading::callsInsertedWhileLoadingAppearOnce()
{
    SlowLog log(150);
    QVERIFY(log.startLoading());
    LogTestEnv& env = log.env;
    Tlogframe& f = log.frame;
    // The monitor logs a call and says so while the log still arrives.
    env.addCall(kCalls + 1, "'2024-05-15'", "'23:00:00'", "'Neu'", "'0301'");
    f.Refresh_View(kCalls + 1);
    QVERIFY(f.isLoading());
    QVERIFY(waitForLog(env.dm()));
    const QList<int> all = lids(f);
    QCOMPARE(all.size(), kCalls + 1);
    QCOMPARE(all.count(kCalls + 1), 1);
    QCOMPARE(all.first(), kCalls + 1);
    QCOMPARE(env.dm().CurLogLID, kCalls + 1);
    QCOMPARE(lastStatusMessage(env).wParam, kCalls + 1);
    QCOMPARE(lastStatusMessage(env).lParam, 0);
}

void TstLogLoading::dayDeletedWhileLoadingGoesAfterIt()
{
    SlowLog log(150);
    QVERIFY(log.startLoading());
    LogTestEnv& env = log.env;
    Tlogframe& f = log.frame;
    // The newest day, on screen already, is deleted while older days still arrive.
    env.db().exec(QStringLiteral("DELETE FROM LOG WHERE TSDATE = '2024-05-15'"));
    f.Refresh_View(0);
    QVERIFY(waitForLog(env.dm()));
    QVERIFY(waitForLog(env.dm())); // the log is read again once the first reading is through
    const QList<int> all = lids(f);
    QCOMPARE(all.size(), kCalls - 50);
    QCOMPARE(all.first(), kCalls - 50);
    QCOMPARE(QSet<int>(all.begin(), all.end()).size(), kCalls - 50);
    QCOMPARE(lastStatusMessage(env).wParam, kCalls - 50);
    QCOMPARE(lastStatusMessage(env).lParam, 0);
}

void TstLogLoading::refreshReadsOnlyWhatChanged()
{
    LogTestEnv env;
    fillLog(env, 500);
    Tlogframe f(&env.dm());
    QVERIFY(test::firstep(f, env));
    GridController* g = f.controller();
    g->setFocusedRow(10);
    const int focused = env.dm().CurLogLID;
    QCOMPARE(focused, 490);

    // One new call: one row read, the focus stays on its call.
    qint64 before = DataSet::rowsRead();
    env.addCall(501, "'2024-05-15'", "'23:00:00'", "'Neu'", "'0301'");
    f.Refresh_View(0);
    QVERIFY(!f.isLoading());
    QCOMPARE(DataSet::rowsRead() - before, 1);
    QCOMPARE(g->rowCount(), 501);
    QCOMPARE(env.dm().CurLogLID, focused);
    QCOMPARE(lidAt(f, 0), 501);
    // Nothing new: nothing read.
    before = DataSet::rowsRead();
    f.Refresh_View(0);
    QCOMPARE(DataSet::rowsRead() - before, 0);

    // Another program changes a call: the log is read again, the rows held stay meanwhile.
    env.db().exec(QStringLiteral("UPDATE LOG SET BEMERK = 'geändert' WHERE LID = 7"));
    before = DataSet::rowsRead();
    f.Refresh_View(0);
    QCOMPARE(g->rowCount(), 501);
    QVERIFY(waitForLog(env.dm()));
    QCOMPARE(DataSet::rowsRead() - before, 501);
    const int bemerk = column(f, "BEMERK");
    QCOMPARE(g->cellText(static_cast<quint32>(g->locate(7)), bemerk), QStringLiteral("geändert"));
    QCOMPARE(env.dm().CurLogLID, focused);

    // A call deleted elsewhere goes; a new one after it is read alone again.
    env.db().exec(QStringLiteral("DELETE FROM LOG WHERE LID = 8"));
    f.Refresh_View(0);
    QVERIFY(waitForLog(env.dm()));
    QCOMPARE(g->rowCount(), 500);
    QCOMPARE(g->locate(8), -1);
    env.addCall(502, "'2024-05-15'", "'23:30:00'", "'Neuer'", "'0302'");
    before = DataSet::rowsRead();
    f.Refresh_View(502);
    QCOMPARE(DataSet::rowsRead() - before, 1);
    QCOMPARE(env.dm().CurLogLID, 502);
    QCOMPARE(lastStatusMessage(env).wParam, 501);
    QCOMPARE(lastStatusMessage(env).lParam, 0);
}

void TstLogLoading::aCallCommittedAfterTheReadingComesAtTheNextRefresh()
{
    LogTestEnv env;
    fillLog(env, 500);
    Readers readers;
    // Another writer has taken the next key and counted its insert, but not committed it yet
    // when the log is read; a later call commits at once.
    auto other = env.db().newAttachment();
    FbTransaction late(*other);
    late.start();
    FbStatement insert(*other, &late,
                       QStringLiteral("INSERT INTO LOG (TSDATE, TSTIME, FROMBEZ, FROMPHONE, CTYPE, SERVICE, ONBEZ, STATUS) "
                                      "VALUES ('2024-05-15', '22:00:00', 'Spät', '0309', 1, 1, 'Büro', 'angenommen')"));
    insert.execute();
    Tlogframe f(&env.dm());
    QVERIFY(test::firstep(f, env));
    QCOMPARE(f.controller()->rowCount(), 500);
    env.addCall(502, "'2024-05-15'", "'23:00:00'", "'Neu'", "'0301'");
    f.Refresh_View(502);
    QCOMPARE(f.controller()->rowCount(), 501);

    // It commits: the next refresh brings it, reading that one row.
    late.commit();
    const qint64 before = DataSet::rowsRead();
    f.Refresh_View(0);
    QVERIFY(!f.isLoading());
    QCOMPARE(DataSet::rowsRead() - before, 1);
    QCOMPARE(f.controller()->rowCount(), 502);
    QVERIFY(f.controller()->locate(501) >= 0);
    QCOMPARE(lastStatusMessage(env).wParam, 502);
    // And only once.
    f.Refresh_View(0);
    QCOMPARE(f.controller()->rowCount(), 502);
}

void TstLogLoading::closingMidFetchStopsTheReadAtOnce()
{
    QElapsedTimer t;
    {
        LogTestEnv env;
        fillLog(env, kCalls);
        Readers readers;
        BatchDelay delay(10000);
        {
            // Leaving the view (the contacts, or closing the window) stores it and closes the log.
            Tlogframe f(&env.dm());
            QVERIFY(f.Firstep(&env.host()));
            QVERIFY(waitForRows(f));
            t.start();
            QVERIFY(f.StoreLogView());
            QVERIFY(t.elapsed() < 2000);
            QVERIFY(!f.isLoading());
            QVERIFY(!env.dm().ibcds_log.isActive());
        }
        // The data module going down while a read runs ends it too.
        Tlogframe f(&env.dm());
        QVERIFY(f.Firstep(&env.host()));
        QVERIFY(waitForRows(f));
        t.start();
    }
    QVERIFY(t.elapsed() < 2000);
}

void TstLogLoading::databaseGoneMidFetchKeepsTheRowsThatArrived()
{
    SlowLog log(300);
    QVERIFY(log.startLoading());
    LogTestEnv& env = log.env;
    Tlogframe& f = log.frame;
    // Every other connection is cut, the reading one among them.
    env.db().exec(QStringLiteral("DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION"));
    QVERIFY(waitForLog(env.dm()));
    const int kept = f.controller()->rowCount();
    QVERIFY(kept > 0);
    QVERIFY(kept < kCalls);
    QVERIFY(f.isIncomplete());
    QCOMPARE(lastStatusMessage(env).wParam, kept);
    QCOMPARE(lastStatusMessage(env).lParam, kStatusLogIncomplete);
    QCOMPARE(env.dialogs().count(), 1);
    QVERIFY(env.dialogs().last().text.startsWith(QStringLiteral("# Logframe - Firstep")));
    QVERIFY(env.errorLogText().contains(QStringLiteral("# Logframe - Firstep")));
    // The frame stays usable on what it holds.
    f.SetNewFilter(2);
    f.SetNewFilter(0);
    QCOMPARE(f.controller()->rowCount(), kept);
}

ORVANTA_TEST(TstLogLoading)
#include "tst_logloading.moc"
