#pragma once
// Reads one query on a thread of its own, over an attachment and a read-only snapshot
// transaction of its own, and hands the rows over in batches: the first small (one screen),
// the later ones growing, so the first rows are shown at once and the whole result costs few
// hand-overs. A query divided into parts (conditions that together select every row once) is
// read by one such thread per part at the same time, so a long read uses every core the
// machine has. Batches wait in a queue until the owner's thread takes them; the owner hears of
// them by batchesReady(), queued to its thread. Destroying the object or stop() ends the
// threads at once: the flag is looked at after every row.

#include "db/RecordStore.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace orvanta {

class FbStatement;

class BackgroundFetch final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackgroundFetch)

public:
    // The rows come in the order given ("TSDATE DESC, TSTIME DESC"): with an index that serves
    // it the engine walks the index, so the first batch is there at once and every batch
    // continues where the last ended.
    struct Request {
        QString databaseName;
        QStringList connectionParams; // as FbAttachment takes them
        QString sql;
        QHash<QString, QVariant> params; // by upper-case name
        QString order;
        // Conditions ANDed to the query, one reading thread each, every part in the order given.
        // The first part starts with a small batch; the others hand over large ones, and only
        // once the first part's first batch is out, so that one is shown first. Empty: one
        // thread reads the whole query.
        QStringList parts;
        int firstBatch = 200;
        // Each batch is merged into the rows shown on the owner's thread: small enough for that
        // to take a few milliseconds at a million rows.
        int largestBatch = 8192;
    };

    explicit BackgroundFetch(Request request, QObject* parent = nullptr);
    ~BackgroundFetch() override;

    void start();
    // Ends the thread and waits for it; batches already queued stay.
    void stop();
    [[nodiscard]] bool isRunning() const { return m_running.load() > 0; }

    // The oldest batch not taken yet, in the order they arrived; none when all are taken.
    [[nodiscard]] std::optional<RecordStore> takeBatch();
    [[nodiscard]] bool hasBatches() const;
    [[nodiscard]] qint64 rowsFetched() const { return m_rows.load(); }
    // The failure of a fetch that finished not ok, to rethrow on the owner's thread.
    [[nodiscard]] std::exception_ptr error() const { return m_error; }

    // Test seam: a pause after every batch handed over (the thread still stops at once).
    static void setBatchDelayForTests(int milliseconds);

Q_SIGNALS:
    void batchesReady();
    // Every part ran out of rows (ok), or one failed (error() holds why, the others are
    // stopped); not sent after stop().
    void finished(bool ok);

private:
    void run(int part);
    [[nodiscard]] QString partSql(int part) const;
    // Reads the statement's rows in growing batches; false when stopped. The parts after the
    // first hand nothing over before the first part's first batch is out.
    bool fetchAll(FbStatement& statement, int part);
    bool waitForFirstBatch();
    void partDone(std::exception_ptr error);
    void handOver(RecordStore&& batch);
    bool pause();

    Request m_request;
    std::vector<std::thread> m_threads;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_running{0};
    std::atomic<qint64> m_rows{0};
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<RecordStore> m_batches;
    bool m_signalPending = false;
    int m_partsLeft = 0;        // under m_mutex
    bool m_firstBatchOut = false; // under m_mutex
    std::exception_ptr m_error; // the first failure, under m_mutex until finished() is queued
};

} // namespace orvanta
