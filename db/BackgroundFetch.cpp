/*
 * Runs each part of a query on its own thread, with its own attachment and snapshot transaction.
 * The rows are gathered into batches and handed to the owner through a queue guarded by a mutex,
 * and the end is reported once. start() launches the threads. run() connects and calls fetchAll(),
 * which grows the batches and hands each one over. partDone() counts the parts down, and the last
 * one queues finished(). The stop flag, the condition variable and the first-batch flag tie the
 * threads together: stop() and a failing part wake every waiter, and the parts after the first
 * sleep until part 0 has handed over its first batch.
 */
#include "db/BackgroundFetch.h"

#include "db/FbAttachment.h"
#include "db/FbStatement.h"
#include "db/FbTransaction.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>

namespace orvanta {
namespace {

// A test delay after each batch handed over, shared by every fetch in the process; zero means no
// pause.
std::atomic<int> g_batchDelayMs{0};

} // namespace

void BackgroundFetch::setBatchDelayForTests(int milliseconds)
{
    g_batchDelayMs.store(milliseconds);
}

BackgroundFetch::BackgroundFetch(Request request, QObject* parent)
    : QObject(parent)
    , m_request(std::move(request))
{
}

BackgroundFetch::~BackgroundFetch()
{
    stop();
}

void BackgroundFetch::start()
{
    // A second start does nothing, because the threads of the first stay in the list even after
    // stop().
    if (!m_threads.empty())
        return;
    // With no parts there is still one thread: part 0 then reads the query with no WHERE added, as
    // partSql shows.
    const int parts = std::max(1, int(m_request.parts.size()));
    m_stop.store(false);
    m_running.store(parts);
    m_partsLeft = parts;
    for (int part = 0; part < parts; ++part)
        m_threads.emplace_back([this, part] { run(part); });
}

void BackgroundFetch::stop()
{
    {
        // The flag is set under the mutex so that a thread between checking its wait predicate and
        // going to sleep cannot miss the notify that follows.
        std::lock_guard lock(m_mutex);
        m_stop.store(true);
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads) {
        if (thread.joinable())
            thread.join();
    }
    m_running.store(0);
}

std::optional<RecordStore> BackgroundFetch::takeBatch()
{
    std::lock_guard lock(m_mutex);
    if (m_batches.empty()) {
        m_signalPending = false;
        return std::nullopt;
    }
    RecordStore batch = std::move(m_batches.front());
    m_batches.pop_front();
    // The owner is told again of the next batch that comes once it has taken them all.
    if (m_batches.empty())
        m_signalPending = false;
    return batch;
}

bool BackgroundFetch::hasBatches() const
{
    std::lock_guard lock(m_mutex);
    return !m_batches.empty();
}

void BackgroundFetch::handOver(RecordStore&& batch)
{
    bool signal = false;
    {
        std::lock_guard lock(m_mutex);
        m_batches.push_back(std::move(batch));
        // Only a batch that finds no notice outstanding queues one; m_signalPending stays set
        // until takeBatch empties the queue.
        signal = !m_signalPending;
        m_signalPending = true;
    }
    // One notice for any number of batches: the owner takes them all when it gets to it.
    if (signal)
        QMetaObject::invokeMethod(this, &BackgroundFetch::batchesReady, Qt::QueuedConnection);
}

bool BackgroundFetch::pause()
{
    const int delay = g_batchDelayMs.load();
    // Without a test delay only the stop flag is checked.
    if (delay <= 0)
        return !m_stop.load();
    std::unique_lock lock(m_mutex);
    m_wake.wait_for(lock, std::chrono::milliseconds(delay), [this] { return m_stop.load(); });
    return !m_stop.load();
}

bool BackgroundFetch::waitForFirstBatch()
{
    std::unique_lock lock(m_mutex);
    // partDone also sets m_firstBatchOut, so a first part that fails or ends before handing
    // anything over still releases the others.
    m_wake.wait(lock, [this] { return m_firstBatchOut || m_stop.load(); });
    return !m_stop.load();
}

bool BackgroundFetch::fetchAll(FbStatement& statement, int part)
{
    if (part > 0 && !waitForFirstBatch())
        return false;
    // Part 0 doubles its batch size from firstBatch up to largestBatch: with the defaults 200,
    // 400, 800, 1600, 3200, 6400, then 8192 from there on. The other parts start at largestBatch.
    int batchSize = part == 0 ? m_request.firstBatch : m_request.largestBatch;
    qint64 rows = 0;
    bool firstOut = false;
    RecordStore batch;
    batch.reset(statement);
    // Hands the current batch over and starts a fresh one with the statement's columns; the first
    // time in part 0 it also wakes the parts waiting in waitForFirstBatch.
    const auto handBatch = [&] {
        rows += batch.rowCount();
        m_rows.fetch_add(batch.rowCount());
        handOver(std::move(batch));
        batch = RecordStore();
        batch.reset(statement);
        if (part == 0 && !std::exchange(firstOut, true)) {
            {
                std::lock_guard lock(m_mutex);
                m_firstBatchOut = true;
            }
            m_wake.notify_all();
        }
    };
    while (!m_stop.load() && statement.next()) {
        batch.appendRow(statement);
        if (batch.rowCount() >= batchSize) {
            handBatch();
            batchSize = std::min(batchSize * 2, m_request.largestBatch);
            if (!pause())
                return false;
        }
    }
    if (m_stop.load())
        return false;
    // An empty result still hands its columns over.
    if (batch.rowCount() > 0 || rows == 0)
        handBatch();
    return true;
}

QString BackgroundFetch::partSql(int part) const
{
    QString sql = m_request.sql;
    if (part < m_request.parts.size())
        sql += QStringLiteral(" WHERE (") + m_request.parts.at(part) + QLatin1Char(')');
    // Every part in the order shown: its batches then merge into the rows shown without a sort
    // on the owner's thread.
    if (!m_request.order.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_request.order;
    return sql;
}

void BackgroundFetch::run(int part)
{
    std::exception_ptr error;
    try {
        FbAttachment attachment(m_request.databaseName, m_request.connectionParams);
        attachment.connect();
        // One snapshot for the whole read, never writing, never waiting for a writer.
        FbTransaction transaction(attachment,
                                  {QStringLiteral("read"), QStringLiteral("concurrency"), QStringLiteral("nowait")},
                                  FbTransaction::EndAction::Commit, QStringLiteral("fetch"));
        transaction.start();
        {
            // The statement lives in its own scope so it is closed before the transaction commits.
            FbStatement statement(attachment, &transaction, partSql(part));
            for (const QString& n : statement.paramNames())
                statement.setParam(n, m_request.params.value(n.toUpper()));
            statement.execute();
            fetchAll(statement, part);
        }
        transaction.commit();
        attachment.disconnect();
    } catch (const std::exception&) {
        // Only a std::exception is caught here; partDone keeps it only if no part failed before.
        error = std::current_exception();
    }
    partDone(error);
}

void BackgroundFetch::partDone(std::exception_ptr error)
{
    bool last = false;
    bool ok = true;
    {
        std::lock_guard lock(m_mutex);
        // Set on failure as well, so no part stays asleep in waitForFirstBatch.
        m_firstBatchOut = true;
        if (error && !m_error) {
            m_error = error;
            // The other parts' rows would not make the result whole any more.
            m_stop.store(true);
        }
        // m_partsLeft is counted down under the mutex, so exactly one part sees zero and can queue
        // finished().
        last = --m_partsLeft == 0;
        ok = !m_error;
    }
    m_wake.notify_all();
    m_running.fetch_sub(1);
    // A failure stops the other parts, but the owner still hears of it.
    if (last && (!m_stop.load() || !ok))
        QMetaObject::invokeMethod(this, [this, ok] { Q_EMIT finished(ok); }, Qt::QueuedConnection);
}

} // namespace orvanta
