/*
 * Runs the call log's maintenance on the data module's shared queries and statements, each inside
 * a transaction helper that is given the failure text to report. Day marking reads the distinct
 * log dates into the calendar while the calendar is frozen, then, in MarksAndShowDay mode, moves
 * the calendar and a log list frame to a day with calls. The deletions and the relinking of a
 * number go through runRecordedChange with a RowChange naming the affected columns and value,
 * recorded in the data module's logChanges. The day reading and the deletions take the
 * process-wide recursive lock, and a deletion posts a message so the main window re-reads the log.
 */
#include "calllog/LogMaintenance.h"

#include "calllog/LogConnection.h"
#include "calllog/LogStatements.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"
#include "db/TDM2.h"
#include "db/TransactionWork.h"
#include "ui/dialogs/BusyCursor.h"
#include "platform/Clock.h"
#include "platform/DialogService.h"
#include "platform/ErrorLog.h"
#include "platform/WindowMessages.h"
#include "ui/calendar/PlannerCalendar.h"
#include "ui/frames/LogListFrame.h"

namespace orvanta {

namespace {

// Two-digit day and month and a four-digit year, used in the text of each calendar mark.
const QString kDateFormat = QStringLiteral("dd.MM.yyyy");

// Shorthand for the check every operation starts with.
bool connected(TDM2* dm)
{
    return logDatabaseConnected(dm);
}

// Keeps the calendar from repainting while its marks change.
class FrozenCalendar final {
public:
    // beginUpdate here is matched by endUpdate in the destructor on every way out of the owning
    // scope; a null calendar skips both.
    explicit FrozenCalendar(PlannerCalendar* calendar)
        : m_calendar(calendar)
    {
        if (m_calendar)
            m_calendar->beginUpdate();
    }
    ~FrozenCalendar()
    {
        if (m_calendar)
            m_calendar->endUpdate();
    }
    // Copying is deleted so one beginUpdate can never be ended twice.
    FrozenCalendar(const FrozenCalendar&) = delete;
    FrozenCalendar& operator=(const FrozenCalendar&) = delete;

private:
    PlannerCalendar* m_calendar;
};

} // namespace

LogMaintenance::LogMaintenance(TDM2* dm)
    : m_dm(dm)
{
}

// A function-local static created on first use and shared by every LogMaintenance instance; it is
// recursive, so a thread that already holds it can lock it again without deadlocking.
std::recursive_mutex& LogMaintenance::processLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// On a missing connection it returns false before anything is cleared. Otherwise the calendar's
// marks are cleared before the lock is taken, and each non-null TSDATE becomes one event. An
// unopened query makes the lambda return false; its failure text is reported here after the query
// is closed.
bool LogMaintenance::gettinglogdates(PlannerCalendar& calendar)
{
    if (!connected(m_dm))
        return false;
    BusyCursor busy;
    calendar.clearEvents();
    std::lock_guard guard(processLock());
    const QString failure = QStringLiteral("# Orvanta - gettinglogdates\r\nTabelle konnte nicht geöffnet werden!\r\n"
                                           "Vorhandene Protokolleinträge konnten nicht ermittelt werden.");
    DataSet& query = m_dm->LogAllgemeinQuery;
    bool unopened = false;
    const bool ok = runInTransaction(m_dm->LogAllgemeinTS, failure, [&] {
        query.close();
        query.setCommandText(QString::fromLatin1(logsql::kSelectLogDays));
        query.open();
        if (!query.isActive()) {
            unopened = true;
            return false;
        }
        for (query.first(); !query.eof(); query.next()) {
            const DataSetField field = query.fieldByName(u"TSDATE");
            if (field.isNull())
                continue;
            const QDate day = field.asDate();
            calendar.addEvent(day, QStringLiteral("Protokoll vom ") + day.toString(kDateFormat));
        }
        return true;
    });
    // Closed on every outcome, so the shared query is free for the next operation that uses it.
    query.close();
    if (unopened)
        reportError(failure);
    return ok;
}

// Returns false without a calendar. The calendar stays frozen for the whole call, including the
// frame's reopening, so it repaints once at the end. MarksOnly mode, a failed reading, a null
// frame or a hidden calendar view stop after the marks.
bool LogMaintenance::markLogDays(DayMarking mode, const LogMarkContext& context)
{
    if (!context.calendar)
        return false;
    FrozenCalendar frozen(context.calendar);
    PlannerCalendar& calendar = *context.calendar;
    const bool ok = gettinglogdates(calendar);
    if (mode != DayMarking::MarksAndShowDay || !ok || !context.frame || !context.calendarViewShown)
        return ok;
    LogListFrame& frame = *context.frame;
    if (calendar.hasEvents()) {
        frame.setNoLog(false);
        frame.setBusy(false);
        // If the frame's current day has calls, only the calendar moves to it; otherwise the
        // newest marked day is selected, set as the frame's day and opened in the frame.
        if (calendar.hasEvent(frame.logDay())) {
            calendar.setDate(frame.logDay());
        } else {
            const QDate latest = calendar.latestEventDay(QDate(1900, 1, 1));
            calendar.setDate(latest);
            frame.setLogDay(latest);
            frame.OpenDBonDay(latest);
        }
    } else {
        // An empty log still opens today in the frame, then marks the frame busy and without log
        // and sets a caption saying so.
        const QDate today = Clock::today();
        calendar.setDate(today);
        frame.setLogDay(today);
        frame.OpenDBonDay(today);
        frame.setBusy(true);
        frame.setNoLog(true);
        frame.setCaptionText(QStringLiteral("Kein Protokoll vorhanden."));
    }
    return ok;
}

// Runs one parameterised DELETE on LogAllgemeinQuery under the process lock and records a Deleted
// change keyed by column and value. For example, DeleteLogItem(42) records LID = 42 and binds 42
// to :ID. The execSQL row count is handed to runRecordedChange, and only a successful change posts
// WMUPDATEVOICEBOXGRID to a non-null main window.
bool LogMaintenance::deleteWhere(const QString& sql, const QString& param, const QString& column, const QVariant& value,
                                 const QString& label, QObject* mainWindow)
{
    if (!connected(m_dm))
        return false;
    BusyCursor busy;
    std::lock_guard guard(processLock());
    DataSet& query = m_dm->LogAllgemeinQuery;
    RowChange change;
    change.kind = RowChange::Kind::Deleted;
    change.columns = {column};
    change.value = value;
    const bool ok = runRecordedChange(m_dm->logChanges, change, m_dm->LogAllgemeinTS, label, [&] {
        query.close();
        query.setCommandText(sql);
        query.setParam(param, value);
        return std::optional<qint64>(query.execSQL());
    });
    query.close();
    // The main window re-reads the log once the deletion is committed.
    if (ok && mainWindow)
        postMessage(mainWindow, WMUPDATEVOICEBOXGRID, 0, 0);
    return ok;
}

bool LogMaintenance::DeleteLogItem(int lid, QObject* mainWindow)
{
    return deleteWhere(QString::fromLatin1(logsql::kDeleteLogRecord), QStringLiteral("ID"), QStringLiteral("LID"), lid,
                       QStringLiteral("# Orvanta - DeleteLogItem"), mainWindow);
}

bool LogMaintenance::DeleteLogDay(QDate day, QObject* mainWindow)
{
    return deleteWhere(QString::fromLatin1(logsql::kDeleteLogDay), QStringLiteral("DT"), QStringLiteral("TSDATE"), day,
                       QStringLiteral("# Orvanta - DeleteLogDay"), mainWindow);
}

// number is cleared on entry and again on every failure, so the caller never sees a partial value.
// Inside the transaction, three cases set failure: the query did not open, no row has the given
// lid, or FROMPHONE is empty. Each of these is reported with the shared head and tail, but only
// when the transaction itself succeeded.
bool LogMaintenance::GetFromphoneByLog(int lid, QString& number)
{
    number.clear();
    if (!connected(m_dm))
        return false;
    const QString head = QStringLiteral("# Orvanta - GetFromphoneByLog\r\n");
    const QString tail = QStringLiteral("\r\nAufgabe kann nicht durchgeführt werden.");
    const QString unopened = QStringLiteral("Eine benötigte Tabelle konnte nicht geöffnet werden!");
    DataSet& query = m_dm->GetFromNr;
    QString failure;
    const bool ok = runInTransaction(m_dm->GetFromTS, head + unopened + tail, [&] {
        query.close();
        query.setParam(QStringLiteral("ID"), lid);
        query.open();
        if (!query.isActive())
            failure = unopened;
        else if (query.rowCount() < 1)
            failure = QStringLiteral("Der Protokolleintrag konnte in der Datenbank nicht gefunden werden!");
        else if ((number = (query.first(), query.fieldByName(u"FROMPHONE").asString())).isEmpty())
            failure = QStringLiteral("Die Telefonnummer des Anrufers im Protokolleintrag ist leer!");
    });
    query.close();
    if (ok && failure.isEmpty())
        return true;
    number.clear();
    if (ok)
        reportError(head + failure + tail);
    return false;
}

// The procedure's output columns 1, 2 and 3 are label, name and contact key, and nulls become an
// empty string or 0. A key of 0 or below means no contact holds the number. Otherwise the busy
// cursor is reset before the question. Yes relinks the log and gives Failed if that fails, while
// No still gives Stored.
NumberCheck LogMaintenance::CheckOfNumber(const QString& number)
{
    const QString failure = QStringLiteral("# Orvanta - CheckOfNumber\r\nRufnummer konnte nicht überprüft werden!\r\n"
                                           "Die Bearbeitung wird abgebrochen.");
    if (!connected(m_dm))
        return NumberCheck::Failed;
    FbStatement& sql = m_dm->NumCheck_SQL;
    QString label;
    QString name;
    int key = 0;
    const bool ok = runInTransaction(m_dm->NumCheck_SQLTS, failure, [&] {
        sql.close();
        sql.setSql(QString::fromLatin1(logsql::kSelectLogContact));
        sql.setParam(QStringLiteral("PHONENR"), number);
        sql.execute();
        label = sql.isNull(1) ? QString() : sql.asString(1);
        name = sql.isNull(2) ? QString() : sql.asString(2);
        key = sql.isNull(3) ? 0 : sql.asInt(3);
    });
    sql.close();
    if (!ok)
        return NumberCheck::Failed;
    if (key <= 0)
        return NumberCheck::NotStored;
    BusyCursor::resetCursor();
    const QString question = QStringLiteral("Die Rufnummer ist bereits als\r\n\"") + label + QStringLiteral("\"\r\n")
        + QStringLiteral("bei dem Kontakt") + QStringLiteral("\r\n\"") + name + QStringLiteral("\"\r\n")
        + QStringLiteral("hinterlegt!") + QStringLiteral("\r\n\r\n")
        + QStringLiteral("Möchten Sie die Logbucheinträge mit dem Kontakt verknüpfen?");
    if (dialogs().question(question) == DialogButton::Yes) {
        if (!LogbuchAnpassen(number, label, key, name))
            return NumberCheck::Failed;
        dialogs().information(QStringLiteral("Logbucheinträge wurden angepasst."));
    }
    return NumberCheck::Stored;
}

// True only when the transaction succeeded and the procedure's count is non-null and above zero.
bool LogMaintenance::LogCheckOfNumber(const QString& number)
{
    if (!connected(m_dm))
        return false;
    FbStatement& sql = m_dm->NumCheck_SQL;
    bool found = false;
    const bool ok = runInTransaction(m_dm->NumCheck_SQLTS, QStringLiteral("# Orvanta - LogCheckOfNumber"), [&] {
        sql.close();
        sql.setSql(QString::fromLatin1(logsql::kCountOfNumber));
        sql.setParam(QStringLiteral("PN"), number);
        sql.execute();
        found = !sql.isNull(0) && sql.asInt64(0) > 0;
    });
    sql.close();
    return ok && found;
}

// Updates every LOG row whose FROMPHONE or FROMSUBB equals number, setting FROMBEZ to the contact
// name, FROMANSCHLUSS to the number's label and CID to the contact key. The recorded change names
// FROMPHONE and FROMSUBB with number as its value, and rowsAffected is returned to
// runRecordedChange.
bool LogMaintenance::LogbuchAnpassen(const QString& number, const QString& numberLabel, int contactKey,
                                     const QString& contactName)
{
    if (!connected(m_dm))
        return false;
    const QString failure = QStringLiteral("# Orvanta - LogbuchAnpassen\r\nLogbuch konnte nicht angepasst werden!\r\n"
                                           "Die Bearbeitung wird abgebrochen.");
    FbStatement& sql = m_dm->NumCheck_SQL;
    RowChange change;
    change.columns = {QStringLiteral("FROMPHONE"), QStringLiteral("FROMSUBB")};
    change.value = number;
    return runRecordedChange(m_dm->logChanges, change, m_dm->NumCheck_SQLTS, failure, [&] {
        sql.close();
        sql.setSql(QString::fromLatin1(logsql::kRelinkLog));
        sql.setParam(QStringLiteral("FB"), contactName);
        sql.setParam(QStringLiteral("FA"), numberLabel);
        sql.setParam(QStringLiteral("C"), contactKey);
        sql.setParam(QStringLiteral("FP"), number);
        sql.setParam(QStringLiteral("FS"), number);
        sql.execute();
        return std::optional<qint64>(sql.rowsAffected());
    });
}

} // namespace orvanta
