/*
 * Numbers each committed row change and keeps the latest kKept of them, so a reader can fetch
 * every change from its mark on; runRecordedChange records a change only after its commit.
 */
#include "db/RowChangeJournal.h"

namespace orvanta {

void RowChangeJournal::record(RowChange change)
{
    change.serial = m_next++;
    m_changes.push_back(std::move(change));
    // Serials are consecutive, so dropping from the front leaves them contiguous: after 600
    // records, serials 88 to 599 remain.
    while (m_changes.size() > kKept)
        m_changes.pop_front();
}

bool RowChangeJournal::since(quint64 mark, std::vector<RowChange>& out) const
{
    out.clear();
    if (mark > m_next)
        return false;
    if (mark == m_next)
        return true;
    // A mark below the oldest kept serial means changes were dropped, so the reader must read
    // everything again.
    if (m_changes.empty() || m_changes.front().serial > mark)
        return false;
    for (const RowChange& c : m_changes) {
        if (c.serial >= mark)
            out.push_back(c);
    }
    return true;
}

bool runRecordedChange(RowChangeJournal& journal, RowChange change, FbTransaction& transaction, QStringView label,
                       const std::function<std::optional<qint64>()>& work, ErrorReport report)
{
    const bool committed = runInTransaction(
        transaction, label,
        [&] {
            const std::optional<qint64> rows = work();
            // This is set anew on each run, so a retry after a lock conflict keeps only its own
            // count.
            change.rows = rows.value_or(0);
            return rows.has_value();
        },
        report);
    if (committed && change.rows > 0)
        journal.record(std::move(change));
    return committed;
}

} // namespace orvanta
