#pragma once
// The changes this program committed to the rows of one table, for a reader that holds those
// rows: it patches what it holds when the table's change counter grew by exactly the rows
// recorded here, and reads everything again when it grew by more (another program changed rows
// as well). Only committed changes are recorded, as a counter kept outside transactions also
// counts the rows of a change that was rolled back.

#include "db/TransactionWork.h"

#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace orvanta {

class FbTransaction;

struct RowChange {
    enum class Kind : quint8 { Updated, Deleted };
    Kind kind = Kind::Updated;
    // The rows: those where any of these columns holds the value (a key, a day, a number in
    // either of two columns). The condition still finds the updated rows afterwards, as none of
    // the statements changes a column it selects by.
    QStringList columns;
    QVariant value;
    qint64 rows = 0;     // as the statement reported them
    quint64 serial = 0;  // given by the journal
};

class RowChangeJournal final {
public:
    // How many changes are kept; a reader further behind reads everything again.
    static constexpr size_t kKept = 512;

    void record(RowChange change);
    // The position after the last change recorded.
    [[nodiscard]] quint64 mark() const { return m_next; }
    // The changes recorded from the mark on (oldest first); false when some are no longer kept.
    [[nodiscard]] bool since(quint64 mark, std::vector<RowChange>& out) const;

private:
    std::deque<RowChange> m_changes;
    quint64 m_next = 0;
};

// Runs one statement that changes rows of the journal's table as a unit of work
// (runInTransaction) and records it once it is committed. The work returns the rows its
// statement changed, or nothing to decline the unit; when the unit is run again after a lock
// conflict, the last run's rows count.
bool runRecordedChange(RowChangeJournal& journal, RowChange change, FbTransaction& transaction, QStringView label,
                       const std::function<std::optional<qint64>()>& work, ErrorReport report = ErrorReport::Show);

} // namespace orvanta
