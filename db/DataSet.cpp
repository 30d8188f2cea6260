/*
 * Holds a query's rows in a RecordStore with a current-row index. The rows are filled either at
 * once by open() or through a BackgroundFetch whose batches are taken on the owner's thread.
 * openInBackground() prepares the statement to get its columns and starts the fetch; takeBatch()
 * merges one batch per turn of the event loop and emits rowsArrived; fetchFinished() drains the
 * queue, trims the buffers and emits loadFinished. reloadInBackground() keeps the rows shown and
 * collects the new ones in m_pending, swapping them in only when the read succeeds.
 * m_fetchGeneration lets queued calls tell whether the fetch they belong to is still the current
 * one.
 */
#include "db/DataSet.h"

#include "db/BackgroundFetch.h"
#include "db/DatabaseError.h"
#include "db/FbStatement.h"
#include "db/FbAttachment.h"
#include "db/FbTransaction.h"
#include "db/SqlParams.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace orvanta {

namespace {
// Rows read by every data set in the process: counted by open, by each batch taken and by
// runQuery. Rows adopted by openWithRowsOf are not counted again.
std::atomic<qint64> g_rowsRead{0};
} // namespace

qint64 DataSet::rowsRead()
{
    return g_rowsRead.load();
}

QVariant DataSetField::value() const
{
    // A null field gives an invalid QVariant, whatever the type of its column.
    if (isNull())
        return {};
    switch (m_store->field(m_column).type) {
    case FbType::SmallInt:
    case FbType::Integer:
        return QVariant(asInteger());
    case FbType::BigInt:
        return QVariant(asInt64());
    case FbType::Numeric:
    case FbType::Float:
    case FbType::Double:
        return QVariant(asFloat());
    case FbType::Date:
        return QVariant(asDate());
    case FbType::Time:
        return QVariant(asTime());
    case FbType::Timestamp:
        return QVariant(asDateTime());
    case FbType::Boolean:
        // Booleans are read as an integer, and any non-zero value is true.
        return QVariant(asInt64() != 0);
    case FbType::Blob:
        return QVariant(m_store->bytes(m_row, m_column).toByteArray());
    // Types not listed here, text among them, come back as a string.
    default:
        return QVariant(asString());
    }
}

DataSet::DataSet(FbAttachment& attachment, FbTransaction* transaction, const QString& name,
                 const QString& commandText, QObject* parent)
    : QObject(parent)
    , m_attachment(&attachment)
    , m_transaction(transaction)
    , m_commandText(commandText)
{
    setObjectName(name);
}

DataSet::~DataSet()
{
    // No hooks from a destructor: the owner ends the transactions itself.
    stopFetch();
    m_store.clear();
}

void DataSet::setTransaction(FbTransaction* transaction)
{
    // An open data set is closed first, so rows read under the old transaction are not kept
    // alongside the new one.
    if (m_active)
        close();
    m_transaction = transaction;
}

void DataSet::setCommandText(const QString& text)
{
    // Closed first, so rows of the old command are never shown as if the new one had produced
    // them.
    if (m_active)
        close();
    m_commandText = text;
}

QStringList DataSet::paramNames() const
{
    QStringList names;
    // Each non-empty name is listed once, in the order it first appears in the command text.
    for (const QString& n : parseNamedParameters(m_commandText).names)
        if (!n.isEmpty() && !names.contains(n))
            names.append(n);
    return names;
}

void DataSet::setParam(const QString& name, const QVariant& value)
{
    // Names are stored in upper case, so setParam("day") and param("DAY") reach the same value;
    // BackgroundFetch::run looks them up upper-cased as well.
    m_params.insert(name.toUpper(), value);
}

QVariant DataSet::param(const QString& name) const
{
    return m_params.value(name.toUpper());
}

void DataSet::open()
{
    if (m_active)
        return;
    // The hook runs before the statement is built, so it can still change the command text or the
    // parameters.
    if (m_beforeOpen)
        m_beforeOpen(*this);
    FbStatement statement(*m_attachment, m_transaction, m_commandText);
    for (const QString& n : statement.paramNames())
        statement.setParam(n, m_params.value(n));
    // Rows go into a local store first: if reading throws, the data set stays closed and m_store
    // is not touched.
    RecordStore store;
    try {
        statement.execute();
        store.reset(statement);
        while (statement.next())
            store.appendRow(statement);
        // Gives back the spare capacity left from growing during the read.
        store.squeeze();
    } catch (const std::bad_alloc&) {
        // Only running out of memory is turned into a DatabaseError naming the data set; other
        // failures pass through as thrown.
        throw DatabaseError(QStringLiteral("Out of memory reading \"%1\"").arg(objectName()), {}, 0, m_commandText);
    }
    g_rowsRead.fetch_add(store.rowCount());
    m_store = std::move(store);
    m_active = true;
    m_row = m_store.rowCount() > 0 ? 0 : -1;
    Q_EMIT opened();
}

void DataSet::openInBackground(const QString& order, const FetchParts& parts)
{
    if (m_active)
        return;
    if (m_beforeOpen)
        m_beforeOpen(*this);
    FbStatement statement(*m_attachment, m_transaction, m_commandText);
    // Prepared only, not executed: the statement supplies the columns, and the rows come from the
    // fetch threads over their own attachments.
    statement.prepare();
    RecordStore store;
    store.reset(statement);
    m_store = std::move(store);
    m_loadError = nullptr;
    m_active = true;
    // There is no current row until the first batch arrives; takeBatch then sets it to 0.
    m_row = -1;
    startFetch(order, parts, false);
    Q_EMIT opened();
}

void DataSet::reloadInBackground(const QString& order, const FetchParts& parts)
{
    if (!m_active)
        return;
    // The running fetch is ended before a new one starts; the rows shown stay until fetchFinished
    // swaps in the new ones.
    stopFetch();
    m_loadError = nullptr;
    startFetch(order, parts, true);
}

void DataSet::startFetch(const QString& order, const FetchParts& parts, bool replacing)
{
    BackgroundFetch::Request request;
    request.databaseName = m_attachment->databaseName();
    request.connectionParams = m_attachment->params();
    request.sql = m_commandText;
    request.order = order;
    request.params = m_params;
    // The parts' own parameters are added under upper-case names and override a data-set parameter
    // with the same name.
    for (auto it = parts.params.begin(); it != parts.params.end(); ++it)
        request.params.insert(it.key().toUpper(), it.value());
    request.parts = parts.conditions;
    m_replacing = replacing;
    m_pending.clear();
    m_fetch = std::make_unique<BackgroundFetch>(std::move(request));
    // Bumped for every fetch, so takeBatch can see that a rowsArrived handler started another
    // fetch, and a queued fetchFinished can see that its fetch was replaced.
    ++m_fetchGeneration;
    connect(m_fetch.get(), &BackgroundFetch::batchesReady, this, &DataSet::takeBatch);
    connect(m_fetch.get(), &BackgroundFetch::finished, this, &DataSet::fetchFinished);
    m_fetch->start();
}

void DataSet::takeBatch()
{
    if (!m_fetch)
        return;
    std::optional<RecordStore> batch = m_fetch->takeBatch();
    if (!batch)
        return;
    const quint64 generation = m_fetchGeneration;
    RecordStore& into = m_replacing ? m_pending : m_store;
    // The index of the first new row, sent with rowsArrived. For example, with 200 rows held and a
    // batch of 400, it is 200, and the new rows are 200 to 599.
    const int first = into.rowCount();
    g_rowsRead.fetch_add(batch->rowCount());
    // A store with no columns yet, such as m_pending after clear(), takes the batch whole;
    // otherwise the rows are appended.
    if (into.columnCount() == 0)
        into = std::move(*batch);
    else
        into.appendRows(*batch);
    // While replacing, the rows collect out of sight in m_pending and nothing is announced.
    if (!m_replacing) {
        if (m_row < 0 && m_store.rowCount() > 0)
            m_row = 0;
        Q_EMIT rowsArrived(first);
    }
    // One batch per turn of the event loop: the grid sorts each in as it comes, and what the
    // user does meanwhile waits for one batch at most.
    if (m_fetch && m_fetchGeneration == generation && m_fetch->hasBatches())
        QMetaObject::invokeMethod(this, &DataSet::takeBatch, Qt::QueuedConnection);
}

void DataSet::fetchFinished(bool ok)
{
    if (!m_fetch)
        return;
    if (m_fetch->hasBatches()) {
        // The rows still queued go in first, a batch per turn as while loading.
        takeBatch();
        QMetaObject::invokeMethod(
            this,
            [this, ok, generation = m_fetchGeneration] {
                if (m_fetch && m_fetchGeneration == generation)
                    fetchFinished(ok);
            },
            Qt::QueuedConnection);
        return;
    }
    // The fetch is taken out of m_fetch first, so any takeBatch or fetchFinished calls still
    // queued find none and return.
    std::unique_ptr<BackgroundFetch> fetch = std::move(m_fetch);
    fetch->stop();
    if (!ok)
        m_loadError = fetch->error();
    // This runs inside the fetch object's own signal: it goes once that has returned (or with
    // this data set, whichever comes first).
    fetch->setParent(this);
    fetch.release()->deleteLater();
    // A failed reload keeps the rows shown and drops what arrived; a failed first load keeps the
    // rows that arrived before the failure.
    const bool replaced = m_replacing && ok;
    m_replacing = false;
    // The buffers grew by half at a time while the rows arrived; the spare goes back now.
    m_store.squeeze();
    if (replaced) {
        m_pending.squeeze();
        // The new rows take the place of the old in one step, and the current row goes back to the
        // first.
        m_store = std::move(m_pending);
        m_row = m_store.rowCount() > 0 ? 0 : -1;
        Q_EMIT rowsReplaced();
    }
    m_pending.clear();
    Q_EMIT loadFinished(ok);
}

void DataSet::stopFetch() noexcept
{
    if (m_fetch) {
        m_fetch->stop();
        m_fetch.reset();
    }
    // Rows collected for a reload are dropped along with the fetch.
    m_replacing = false;
    m_pending.clear();
}

RecordStore DataSet::runQuery(const QString& sql, const QHash<QString, QVariant>& params)
{
    // Each query gets a new snapshot: the data set's transaction is committed if it is running and
    // then started again, which also ends whatever else runs in that transaction.
    if (m_transaction) {
        if (m_transaction->isActive())
            m_transaction->commit();
        m_transaction->start();
    }
    FbStatement statement(*m_attachment, m_transaction, sql);
    for (const QString& n : statement.paramNames())
        statement.setParam(n, params.value(n.toUpper()));
    statement.execute();
    RecordStore rows;
    rows.reset(statement);
    while (statement.next())
        rows.appendRow(statement);
    g_rowsRead.fetch_add(rows.rowCount());
    return rows;
}

int DataSet::appendQuery(const QString& sql, const QHash<QString, QVariant>& params)
{
    // Nothing is appended to a closed data set, and an empty result emits nothing.
    if (!m_active)
        return 0;
    const RecordStore rows = runQuery(sql, params);
    if (rows.rowCount() == 0)
        return 0;
    const int first = m_store.rowCount();
    m_store.appendRows(rows);
    // The current row moves only when there was none.
    if (m_row < 0)
        m_row = 0;
    Q_EMIT rowsArrived(first);
    return rows.rowCount();
}

RecordStore DataSet::readQuery(const QString& sql, const QHash<QString, QVariant>& params)
{
    if (!m_active)
        return {};
    return runQuery(sql, params);
}

void DataSet::patchRows(std::span<const int> rows, const RecordStore& from, std::span<const int> fromRows,
                        std::span<const int> removed)
{
    if (!m_active)
        return;
    // The removed list is checked before anything changes, so a bad list leaves the rows as they
    // were.
    for (size_t k = 0; k < removed.size(); ++k) {
        if (removed[k] < 0 || removed[k] >= m_store.rowCount() || (k > 0 && removed[k] <= removed[k - 1]))
            throw std::invalid_argument("DataSet::patchRows: removed rows must be ascending and in range");
    }
    // rows index the store before the removal, since replacing comes first.
    m_store.replaceRows(rows, from, fromRows);
    m_store.removeRows(removed);
    if (m_row >= 0) {
        // The current row moves up by one for each removed row with a lower index; if the current
        // row was removed itself, it lands on the row that followed. For example, with removed {1,
        // 3} and current row 3, one removed row lies below, so the current row becomes 2, which
        // was row 4.
        const auto below = std::lower_bound(removed.begin(), removed.end(), m_row) - removed.begin();
        m_row -= int(below);
    }
    // Then clamped: an empty store has no current row, and a current row past the end goes to the
    // last one.
    if (m_store.rowCount() == 0)
        m_row = -1;
    else if (m_row >= m_store.rowCount())
        m_row = m_store.rowCount() - 1;
}

void DataSet::close()
{
    if (m_active)
        (void)takeRowsAndClose();
}

RecordStore DataSet::takeRowsAndClose()
{
    stopFetch();
    // Sent while the rows are still there, so handlers can read them.
    Q_EMIT aboutToClose();
    RecordStore rows = std::move(m_store);
    // Leaves the moved-from store definitely empty.
    m_store.clear();
    m_active = false;
    m_row = -1;
    Q_EMIT closed();
    if (m_afterClose)
        m_afterClose(*this);
    return rows;
}

bool DataSet::openWithRowsOf(DataSet& other)
{
    // Adopts the rows of another open data set instead of reading them: only into a closed data
    // set, from a different open one, and only for a command without parameters.
    if (m_active || !other.m_active || &other == this || !paramNames().isEmpty())
        return false;
    // The hook runs even when the column check below refuses.
    if (m_beforeOpen)
        m_beforeOpen(*this);
    FbStatement statement(*m_attachment, m_transaction, m_commandText);
    statement.prepare();
    const QList<FbColumn>& theirs = other.m_store.fields();
    // The columns must match in count and, one by one, in name, type, width and scale; otherwise
    // nothing is taken.
    if (statement.columnCount() != theirs.size())
        return false;
    for (int i = 0; i < statement.columnCount(); ++i) {
        const FbColumn& a = statement.column(i);
        const FbColumn& b = theirs[i];
        if (a.name != b.name || a.type != b.type || a.width != b.width || a.scale != b.scale)
            return false;
    }
    // This closes the other data set, with its aboutToClose, closed and afterClose.
    m_store = other.takeRowsAndClose();
    m_active = true;
    m_row = m_store.rowCount() > 0 ? 0 : -1;
    Q_EMIT opened();
    return true;
}

void DataSet::refresh()
{
    // Synchronous: the rows are read again on this thread.
    close();
    open();
}

qint64 DataSet::execSQL()
{
    // Runs the command without reading rows and returns the number of rows the statement affected.
    FbStatement statement(*m_attachment, m_transaction, m_commandText);
    for (const QString& n : statement.paramNames())
        statement.setParam(n, m_params.value(n));
    statement.execute();
    return statement.rowsAffected();
}

void DataSet::post()
{
    // Only the afterPost hook runs; no statement goes to the database here.
    if (m_afterPost)
        m_afterPost(*this);
}

void DataSet::setRecNo(int row)
{
    if (m_store.rowCount() == 0)
        m_row = -1;
    else
        m_row = qBound(0, row, m_store.rowCount());
}

bool DataSet::locate(QStringView field, const QVariant& value)
{
    const int column = m_store.fieldIndex(field);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Field \"%1\" not found").arg(field));
    // A linear scan in row order: the first row whose value is equal becomes current; without a
    // match the current row stays.
    for (int r = 0; r < m_store.rowCount(); ++r) {
        if (DataSetField(m_store, r, column).value() == value) {
            m_row = r;
            return true;
        }
    }
    return false;
}

DataSetField DataSet::fieldByName(QStringView name) const
{
    const int column = m_store.fieldIndex(name);
    if (column < 0)
        throw DatabaseError(QStringLiteral("Field \"%1\" not found").arg(name));
    // At the end of the rows the field is bound to row -1.
    return DataSetField(m_store, eof() ? -1 : m_row, column);
}

} // namespace orvanta
