/*
 * Holds a query result column by column. Each column keeps its fixed-width values, or for text the
 * 4-byte end offset of each row, in a data Buffer, text bytes in an arena Buffer, and nulls in a
 * bitmap of 64-bit words. reset() takes the column layout from a statement and must come before
 * appendRow(), which copies the statement's current row. appendRows(), replaceRows() and
 * removeRows() edit many rows at once and only work with stores whose columns match. The typed
 * readers convert on each read. m_valueBytes sums the payload of the values held, and byteSize()
 * reports the memory reserved.
 */
#include "db/RecordStore.h"

#include "db/FbApi_p.h"
#include "db/FbStatement.h"
#include "db/FixedPoint.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <cstdlib>
#include <cstring>
#include <new>

#include <sys/mman.h>

namespace orvanta {

namespace {

// Timestamps are held as milliseconds since the start of 1970. A row's date is turned into that
// count by subtracting this epoch's Julian day and multiplying by a day's milliseconds.
constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kEpochJulianDay = 2440588; // 1 Jan 1970

using fixedpoint::pow10;
using fixedpoint::rescale;

// Reads a value from a row or buffer position that may be unaligned; copying the bytes avoids an
// unaligned or type-punned access.
template <typename T>
T load(const void* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Formats a number that holds `scale` decimal places as text. For example, v = -12345 with scale 2
// gives "-123.45", and v = 5 with scale 2 gives "0.05", because the fraction is padded with zeros
// to `scale` digits.
QString fixedPoint(qint64 v, int scale)
{
    const qint64 div = pow10(scale);
    const qint64 a = v < 0 ? -v : v;
    return QStringLiteral("%1%2.%3")
        .arg(v < 0 ? QStringLiteral("-") : QString())
        .arg(a / div)
        .arg(a % div, scale, 10, QLatin1Char('0'));
}

} // namespace

// ---- Buffer

namespace {

// From this size on a buffer has a mapping of its own: growing it moves its pages (mremap)
// instead of copying its bytes, so a store of a million rows grows by half without a copy of
// what it holds, and the event loop does not wait for one.
constexpr size_t kMapFrom = size_t(1) << 20;

// Rounds up to whole 4096-byte pages. For example, 1048577 bytes become 1052672, so the mapping
// size passed to mmap and mremap is always a page multiple.
size_t pageRounded(size_t bytes)
{
    constexpr size_t page = 4096;
    return (bytes + page - 1) / page * page;
}

} // namespace

// The source is left empty and unmapped, so its destructor frees nothing that now belongs to this
// buffer.
RecordStore::Buffer::Buffer(Buffer&& o) noexcept
    : data(o.data)
    , size(o.size)
    , capacity(o.capacity)
    , mapped(o.mapped)
{
    o.data = nullptr;
    o.size = o.capacity = 0;
    o.mapped = false;
}

// The held memory is released first; the self-check keeps a buffer from freeing the memory it is
// about to take.
RecordStore::Buffer& RecordStore::Buffer::operator=(Buffer&& o) noexcept
{
    if (this != &o) {
        clear();
        data = o.data;
        size = o.size;
        capacity = o.capacity;
        mapped = o.mapped;
        o.data = nullptr;
        o.size = o.capacity = 0;
        o.mapped = false;
    }
    return *this;
}

RecordStore::Buffer::~Buffer()
{
    clear();
}

// Picks the storage by the size asked for. From kMapFrom on it uses an anonymous private mapping.
// Below that after a mapping, it copies into malloc memory and unmaps. Otherwise it uses realloc.
// On failure it throws std::bad_alloc before changing data, size or capacity.
void RecordStore::Buffer::setCapacity(size_t bytes)
{
    if (bytes >= kMapFrom) {
        bytes = pageRounded(bytes);
        void* p = MAP_FAILED;
        // An existing mapping is resized in place or moved by the kernel, so its bytes are never
        // copied here.
        if (mapped) {
            p = ::mremap(data, capacity, bytes, MREMAP_MAYMOVE);
        } else {
            p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            // The first switch from heap to mapping copies the `size` bytes in use once and frees
            // the heap block.
            if (p != MAP_FAILED) {
                if (size > 0)
                    std::memcpy(p, data, size);
                std::free(data);
            }
        }
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        data = static_cast<char*>(p);
        mapped = true;
    } else if (mapped) {
        void* p = std::malloc(bytes);
        if (!p)
            throw std::bad_alloc();
        std::memcpy(p, data, std::min(size, bytes));
        ::munmap(data, capacity);
        data = static_cast<char*>(p);
        mapped = false;
    } else {
        // realloc of a null pointer allocates, so an empty buffer takes this path too.
        void* p = std::realloc(data, bytes);
        if (!p)
            throw std::bad_alloc();
        data = static_cast<char*>(p);
    }
    capacity = bytes;
}

// Reserves `bytes` more at the end and returns where they start; size grows by that amount. The
// pointer is valid only until the next grow, because setCapacity may move the data.
char* RecordStore::Buffer::grow(size_t bytes)
{
    if (size + bytes > capacity) {
        // Capacity starts at 4096 and then grows by half, or to exactly what is needed when that
        // is more. For example, capacity 4096 with size 4000 and 200 more bytes gives 6144.
        size_t cap = capacity < 4096 ? 4096 : capacity + capacity / 2;
        if (cap < size + bytes)
            cap = size + bytes;
        setCapacity(cap);
    }
    char* at = data + size;
    size += bytes;
    return at;
}

// Trims the spare capacity to the bytes in use and releases the memory entirely when empty. A
// mapped buffer of at least kMapFrom bytes keeps up to one page of spare, because setCapacity
// rounds mappings to pages.
void RecordStore::Buffer::squeeze()
{
    if (capacity == size)
        return;
    if (size == 0) {
        clear();
        return;
    }
    try {
        setCapacity(size);
    } catch (const std::bad_alloc&) {
        // The spare stays: nothing is lost but memory.
    }
}

// Releases the memory the way it was obtained, munmap for a mapping and free otherwise, and leaves
// the buffer empty and reusable.
void RecordStore::Buffer::clear()
{
    if (mapped)
        ::munmap(data, capacity);
    else
        std::free(data);
    data = nullptr;
    size = capacity = 0;
    mapped = false;
}

// ---- RecordStore

RecordStore::RecordStore() = default;
RecordStore::~RecordStore() = default;
// Member-wise moves; each Buffer's move leaves the source store's columns without memory.
RecordStore::RecordStore(RecordStore&&) noexcept = default;
RecordStore& RecordStore::operator=(RecordStore&&) noexcept = default;

// Drops the layout and all rows. The columns' Buffers are destroyed with the column vector.
void RecordStore::clear()
{
    m_fields.clear();
    m_columns.clear();
    m_byName.clear();
    m_rows = 0;
    m_valueBytes = 0;
}

// Builds one Column per statement column. Integer, date, time and timestamp values get a fixed
// width, FLOAT is widened to an 8-byte double, and every textual kind, including blobs, is stored
// as 4-byte end offsets into the arena.
void RecordStore::reset(const FbStatement& statement)
{
    clear();
    const int n = statement.columnCount();
    m_columns.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        const FbColumn& f = statement.column(i);
        const FbSlot& s = statement.slot(i);
        Column& c = m_columns[size_t(i)];
        c.source = quint8(s.storage);
        c.scale = s.scale;
        switch (s.storage) {
        case FbSlot::Storage::I16:
            c.storage = Storage::Int16;
            c.width = 2;
            break;
        case FbSlot::Storage::I32:
            c.storage = Storage::Int32;
            c.width = 4;
            break;
        case FbSlot::Storage::I64:
            c.storage = Storage::Int64;
            c.width = 8;
            break;
        case FbSlot::Storage::F32:
        case FbSlot::Storage::F64:
            c.storage = Storage::Float64;
            c.width = 8;
            break;
        case FbSlot::Storage::Date:
            c.storage = Storage::Date;
            c.width = 4;
            break;
        case FbSlot::Storage::Time:
            c.storage = Storage::Time;
            c.width = 4;
            break;
        case FbSlot::Storage::Timestamp:
            c.storage = Storage::Timestamp;
            c.width = 8;
            break;
        // Fixed-length CHAR: appendRow strips its trailing blanks before storing, which
        // trimPadding records.
        case FbSlot::Storage::Text:
            c.trimPadding = true;
            c.storage = Storage::Text;
            c.width = 4;
            break;
        // VARCHAR and blob columns keep their bytes as read, with no trimming.
        case FbSlot::Storage::VarText:
        case FbSlot::Storage::BlobId:
            c.storage = Storage::Text;
            c.width = 4;
            break;
        case FbSlot::Storage::Bool:
            c.storage = Storage::Bool;
            c.width = 1;
            break;
        }
        m_fields.append(f);
        // Names are looked up upper-cased; when two columns share a name, the first keeps the
        // name.
        const QString key = f.name.toUpper();
        if (!m_byName.contains(key))
            m_byName.insert(key, i);
    }
}

// Case-insensitive lookup; -1 when no column has the name.
int RecordStore::fieldIndex(QStringView name) const
{
    return m_byName.value(name.toString().toUpper(), -1);
}

// Marks row `row` null: bit row & 63 of word row >> 6. The bitmap only exists from the first null
// on and grows with slack. For example, row 130 is bit 2 of word 2, and the vector grows to 2 + 1
// + 1 = 4 words.
void RecordStore::setNull(Column& c, int row)
{
    const size_t word = size_t(row) >> 6;
    if (c.nulls.size() <= word)
        c.nulls.resize(word + 1 + word / 2, 0);
    c.nulls[word] |= quint64(1) << (row & 63);
}

// Copies the statement's current row into a new row. The columns must be those of the last reset()
// with the same statement. Values are converted here once: CHAR trimmed, FLOAT widened, dates to
// Julian days, times to milliseconds, timestamps to milliseconds since 1970.
void RecordStore::appendRow(const FbStatement& statement)
{
    const unsigned char* row = statement.rowData();
    const int r = m_rows;
    const size_t n = m_columns.size();
    for (size_t i = 0; i < n; ++i) {
        Column& c = m_columns[i];
        const FbSlot& s = statement.slot(int(i));
        // The statement's null indicator is a short; any nonzero value means null.
        const bool null = load<short>(row + s.nullOffset) != 0;
        const unsigned char* v = row + s.offset;
        if (c.storage == Storage::Text) {
            // A text row's end starts at the previous row's end. A null text row keeps it
            // unchanged, so it occupies zero bytes and only its null bit tells it from an empty
            // string.
            quint32 end = r == 0 ? 0 : c.offsets()[r - 1];
            if (null) {
                setNull(c, r);
            } else if (s.storage == FbSlot::Storage::VarText) {
                const quint16 len = load<quint16>(v);
                if (len > 0) // an empty arena has no buffer to copy nothing into
                    std::memcpy(c.arena.grow(len), v + 2, len);
                end += len;
                m_valueBytes += len;
            } else if (s.storage == FbSlot::Storage::Text) {
                // The CHAR slot always holds s.length bytes; trailing blanks are dropped. For
                // example, "AB   " stores 2 bytes.
                int len = s.length;
                while (len > 0 && v[len - 1] == ' ')
                    --len;
                if (len > 0)
                    std::memcpy(c.arena.grow(size_t(len)), v, size_t(len));
                end += quint32(len);
                m_valueBytes += len;
            } else {
                // Blob contents are read now in full. The check keeps arena offsets within 32
                // bits, since ends are stored as quint32.
                const QByteArray blob = statement.readBlob(int(i));
                if (c.arena.size + size_t(blob.size()) > 0xFFFFFFFFu)
                    throw std::bad_alloc();
                if (!blob.isEmpty())
                    std::memcpy(c.arena.grow(size_t(blob.size())), blob.constData(), size_t(blob.size()));
                end += quint32(blob.size());
                m_valueBytes += blob.size();
            }
            // Checked after each text value so that no end offset past 4 GiB is ever recorded.
            if (c.arena.size > 0xFFFFFFFFu)
                throw std::bad_alloc();
            std::memcpy(c.data.grow(4), &end, 4);
            continue;
        }
        // Fixed-width columns always get their slot, zeroed when null, so row r's value is always
        // at r * width.
        char* out = c.data.grow(c.width);
        if (null) {
            std::memset(out, 0, c.width);
            setNull(c, r);
            continue;
        }
        m_valueBytes += c.width;
        switch (s.storage) {
        case FbSlot::Storage::I16:
        case FbSlot::Storage::I32:
        case FbSlot::Storage::I64:
        case FbSlot::Storage::F64:
        case FbSlot::Storage::Bool:
            std::memcpy(out, v, c.width);
            break;
        case FbSlot::Storage::F32: {
            // Widened once here, so that Float64 is the only floating storage the readers handle.
            const double d = double(load<float>(v));
            std::memcpy(out, &d, 8);
            break;
        }
        case FbSlot::Storage::Date: {
            const qint32 jd = qint32(fbapi::julianDayFromIsc(load<ISC_DATE>(v)));
            std::memcpy(out, &jd, 4);
            break;
        }
        case FbSlot::Storage::Time: {
            // ISC_TIME counts tenths of milliseconds, so dividing by 10 gives milliseconds since
            // midnight.
            const qint32 ms = qint32(load<ISC_TIME>(v) / 10);
            std::memcpy(out, &ms, 4);
            break;
        }
        case FbSlot::Storage::Timestamp: {
            const ISC_TIMESTAMP ts = load<ISC_TIMESTAMP>(v);
            // For example, 2 Jan 1970 at 00:00:01 is (2440589 - 2440588) * 86400000 + 1000 =
            // 86401000 ms.
            const qint64 ms = (fbapi::julianDayFromIsc(ts.timestamp_date) - kEpochJulianDay) * kMsPerDay
                + qint64(ts.timestamp_time / 10);
            std::memcpy(out, &ms, 8);
            break;
        }
        default:
            break;
        }
    }
    ++m_rows;
}

// Columns match when their count and, column by column, name (case-sensitively), type, width,
// scale and storage are equal.
bool RecordStore::sameColumns(const RecordStore& other) const
{
    if (m_columns.size() != other.m_columns.size())
        return false;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        const Field& a = m_fields[qsizetype(i)];
        const Field& b = other.m_fields[qsizetype(i)];
        if (a.name != b.name || a.type != b.type || a.width != b.width || a.scale != b.scale
            || m_columns[i].storage != other.m_columns[i].storage)
            return false;
    }
    return true;
}

// Appends every row of `other` after the rows held. An empty `other` returns before the column
// check. Columns that differ throw before anything is changed.
void RecordStore::appendRows(const RecordStore& other)
{
    if (other.m_rows == 0)
        return;
    if (!sameColumns(other))
        throw std::invalid_argument("RecordStore::appendRows: the columns differ");
    const int base = m_rows;
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        const Column& o = other.m_columns[i];
        if (c.storage == Storage::Text) {
            // The other store's text ends start from 0, so each is moved by this column's last
            // end. For example, with our last end at 40, their ends 3, 7 become 43, 47.
            const quint32 shift = base == 0 ? 0 : c.offsets()[base - 1];
            if (c.arena.size + o.arena.size > 0xFFFFFFFFu)
                throw std::bad_alloc();
            if (o.arena.size > 0)
                std::memcpy(c.arena.grow(o.arena.size), o.arena.data, o.arena.size);
            auto* ends = reinterpret_cast<quint32*>(c.data.grow(size_t(other.m_rows) * 4));
            const quint32* theirs = o.offsets();
            for (int r = 0; r < other.m_rows; ++r)
                ends[r] = theirs[r] + shift;
        } else {
            const size_t bytes = size_t(other.m_rows) * c.width;
            std::memcpy(c.data.grow(bytes), o.data.data, bytes);
        }
        // Walks only the set bits of the other bitmap and re-marks them shifted by `base`. Bits at
        // or past its row count are ignored.
        for (size_t w = 0; w < o.nulls.size(); ++w) {
            for (quint64 bits = o.nulls[w]; bits != 0; bits &= bits - 1) {
                const int r = int(w * 64) + std::countr_zero(bits);
                if (r < other.m_rows)
                    setNull(c, base + r);
            }
        }
    }
    m_rows += other.m_rows;
    m_valueBytes += other.m_valueBytes;
}

// A row beyond the bitmap's words is not null, because the bitmap only grows when a null is set.
bool RecordStore::nullIn(const Column& c, int row)
{
    const size_t word = size_t(row) >> 6;
    return word < c.nulls.size() && (c.nulls[word] >> (row & 63) & 1u);
}

void RecordStore::clearNull(Column& c, int row)
{
    const size_t word = size_t(row) >> 6;
    if (word < c.nulls.size())
        c.nulls[word] &= ~(quint64(1) << (row & 63));
}

// The payload bytes of one value, the same measure appendRow adds to m_valueBytes: a text's
// length, zero for a null fixed-width value, otherwise the width.
qint64 RecordStore::valueSize(const Column& c, int row)
{
    if (c.storage == Storage::Text)
        return qint64(c.offsets()[row] - textBegin(c, row));
    return nullIn(c, row) ? 0 : c.width;
}

// Overwrites each rows[i] with from's row fromRows[i]. Every invalid_argument (count mismatch,
// range, duplicate target, differing columns) is thrown before any column is touched.
void RecordStore::replaceRows(std::span<const int> rows, const RecordStore& from, std::span<const int> fromRows)
{
    if (rows.size() != fromRows.size())
        throw std::invalid_argument("RecordStore::replaceRows: as many source rows as rows are needed");
    if (rows.empty())
        return;
    if (!sameColumns(from))
        throw std::invalid_argument("RecordStore::replaceRows: the columns differ");
    // By target row, so that a text column is rebuilt front to back in one pass.
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        if (rows[i] < 0 || rows[i] >= m_rows || fromRows[i] < 0 || fromRows[i] >= from.m_rows)
            throw std::invalid_argument("RecordStore::replaceRows: row out of range");
        pairs.emplace_back(rows[i], fromRows[i]);
    }
    // Sorting by target row lets duplicates be found as neighbours and lets the text rebuild walk
    // the rows once.
    std::sort(pairs.begin(), pairs.end());
    for (size_t i = 1; i < pairs.size(); ++i) {
        if (pairs[i].first == pairs[i - 1].first)
            throw std::invalid_argument("RecordStore::replaceRows: a row given twice");
    }

    // Fixed-width values and null bits are set in place. Text columns only sum the growth here,
    // because their bytes may have to move.
    for (size_t i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        const Column& o = from.m_columns[i];
        qint64 delta = 0; // arena growth
        for (const auto& [r, f] : pairs) {
            // Both sizes are taken before the null bit changes, so m_valueBytes moves by the real
            // difference.
            const qint64 before = valueSize(c, r);
            const qint64 after = valueSize(o, f);
            m_valueBytes += after - before;
            if (c.storage == Storage::Text)
                delta += after - before;
            else
                std::memcpy(c.data.data + size_t(r) * c.width, o.data.data + size_t(f) * c.width, c.width);
            if (nullIn(o, f))
                setNull(c, r);
            else
                clearNull(c, r);
        }
        if (c.storage != Storage::Text)
            continue;
        // When every replaced text keeps its length, the offsets stay valid and the new bytes are
        // written over the old in place.
        bool sameLengths = true;
        for (const auto& [r, f] : pairs) {
            if (valueSize(c, r) != valueSize(o, f)) {
                sameLengths = false;
                break;
            }
        }
        if (sameLengths) {
            for (const auto& [r, f] : pairs) {
                const size_t len = size_t(valueSize(o, f));
                if (len > 0)
                    std::memcpy(c.arena.data + textBegin(c, r), o.arena.data + textBegin(o, f), len);
            }
            continue;
        }
        // The new arena is the old one plus the summed growth. It is checked against the 32-bit
        // offset limit before anything is allocated.
        const size_t size = size_t(qint64(c.arena.size) + delta);
        if (size > 0xFFFFFFFFu)
            throw std::bad_alloc();
        // The kept stretches between the replaced values are copied once into a new arena, and
        // the end offsets from the first replaced row on move by the growth so far.
        Buffer arena;
        if (size > 0)
            arena.grow(size);
        size_t out = 0;
        size_t cursor = 0;
        qint64 shift = 0;
        quint32* ends = c.ends();
        const int start = pairs.front().first;
        // Rows before the first replaced one keep both their bytes and their offsets, so the walk
        // starts there.
        quint32 begin = textBegin(c, start); // a row's begin as it was, before the offsets move
        size_t p = 0;
        for (int r = start; r < m_rows; ++r) {
            const quint32 end = ends[r];
            // The kept bytes [cursor, begin) go first, then the new value. For example, ends 3, 5,
            // 9 with row 1 becoming 4 bytes give out 7, shift +2, and ends 3, 7, 11.
            if (p < pairs.size() && r == pairs[p].first) {
                const int f = pairs[p].second;
                if (begin > cursor) {
                    std::memcpy(arena.data + out, c.arena.data + cursor, begin - cursor);
                    out += begin - cursor;
                }
                const size_t len = size_t(valueSize(o, f));
                if (len > 0)
                    std::memcpy(arena.data + out, o.arena.data + textBegin(o, f), len);
                out += len;
                cursor = end;
                // The running growth that every later end offset, replaced or kept, moves by.
                shift += qint64(len) - qint64(end - begin);
                ++p;
            }
            ends[r] = quint32(qint64(end) + shift);
            begin = end;
        }
        // Copies the kept bytes after the last replaced row, which the loop did not copy.
        if (c.arena.size > cursor) {
            std::memcpy(arena.data + out, c.arena.data + cursor, c.arena.size - cursor);
            out += c.arena.size - cursor;
        }
        Q_ASSERT(out == size);
        c.arena = std::move(arena);
    }
}

// Removes the given rows, which must be strictly ascending and in range, otherwise
// invalid_argument is thrown before any change. Later rows move up and keep their order. Capacity
// is kept; squeeze() trims it.
void RecordStore::removeRows(std::span<const int> rows)
{
    if (rows.empty())
        return;
    for (size_t k = 0; k < rows.size(); ++k) {
        if (rows[k] < 0 || rows[k] >= m_rows || (k > 0 && rows[k] <= rows[k - 1]))
            throw std::invalid_argument("RecordStore::removeRows: rows must be ascending and in range");
    }
    const int first = rows.front();
    const int remaining = m_rows - int(rows.size());
    for (Column& c : m_columns) {
        for (const int r : rows)
            m_valueBytes -= valueSize(c, r);
        if (c.storage == Storage::Text) {
            // Kept runs move up, in the arena and in the offsets alike; an offset is only ever
            // written at or before the one read, and a removed row's begin is read before that.
            quint32* ends = c.ends();
            quint32 removedBytes = 0;
            int to = first;
            for (size_t k = 0; k < rows.size(); ++k) {
                const int r = rows[k];
                // Sums the bytes of the removed rows so far; the kept run after this row moves
                // down by that total.
                removedBytes += ends[r] - textBegin(c, r);
                // The kept run lies between this removed row and the next one, or the end. For
                // example, ends 2, 5, 9, 10 with row 1 removed give 3 removed bytes, arena bytes
                // 5..10 moved to 2, and ends 2, 6, 7.
                const int runEnd = k + 1 < rows.size() ? rows[k + 1] : m_rows;
                if (r + 1 < runEnd) {
                    const size_t begin = ends[r];
                    const size_t end = ends[runEnd - 1];
                    if (end > begin)
                        std::memmove(c.arena.data + begin - removedBytes, c.arena.data + begin, end - begin);
                    for (int i = r + 1; i < runEnd; ++i)
                        ends[to++] = ends[i] - removedBytes;
                }
            }
            // Only the sizes shrink; the bytes past them stay allocated.
            c.arena.size -= removedBytes;
            c.data.size = size_t(remaining) * 4;
        } else {
            // The same compaction for fixed-width values: each kept run moves to `to`, the next
            // free slot.
            int to = first;
            for (size_t k = 0; k < rows.size(); ++k) {
                const int runBegin = rows[k] + 1;
                const int runEnd = k + 1 < rows.size() ? rows[k + 1] : m_rows;
                if (runEnd > runBegin)
                    std::memmove(c.data.data + size_t(to) * c.width, c.data.data + size_t(runBegin) * c.width,
                                 size_t(runEnd - runBegin) * c.width);
                to += runEnd - runBegin;
            }
            c.data.size = size_t(remaining) * c.width;
        }
        if (c.nulls.empty())
            continue;
        // The nulls before the first removed row stay; each later one moves up by the rows
        // removed before it.
        std::vector<quint64> nulls(size_t(first) >> 6, 0);
        std::copy(c.nulls.begin(), c.nulls.begin() + std::ptrdiff_t(std::min(nulls.size(), c.nulls.size())),
                  nulls.begin());
        // Keeps the bits below `first` in the word that holds it; the bits from `first` on are
        // rebuilt below.
        if (const size_t w = size_t(first) >> 6; w < c.nulls.size() && (first & 63) != 0)
            nulls.push_back(c.nulls[w] & ((quint64(1) << (first & 63)) - 1));
        const auto put = [&nulls](int row) {
            const size_t word = size_t(row) >> 6;
            if (nulls.size() <= word)
                nulls.resize(word + 1, 0);
            nulls[word] |= quint64(1) << (row & 63);
        };
        size_t k = 0;
        for (size_t w = size_t(first) >> 6; w < c.nulls.size(); ++w) {
            quint64 bits = c.nulls[w];
            if (w == size_t(first) >> 6)
                bits &= ~((quint64(1) << (first & 63)) - 1);
            for (; bits != 0; bits &= bits - 1) {
                const int r = int(w * 64) + std::countr_zero(bits);
                if (r >= m_rows)
                    break;
                // k counts the removed rows before r, which is how far a kept null moves up. For
                // example, with rows 2 and 5 removed, a null at row 7 becomes row 5.
                while (k < rows.size() && rows[k] < r)
                    ++k;
                if (k < rows.size() && rows[k] == r)
                    continue;
                put(r - int(k));
            }
        }
        c.nulls = std::move(nulls);
    }
    m_rows = remaining;
}

// Trims every buffer to its bytes in use and the bitmap to ceil(rows / 64) words. Call it after
// loading ends or after large removals.
void RecordStore::squeeze()
{
    for (Column& c : m_columns) {
        c.data.squeeze();
        c.arena.squeeze();
        // For example, 130 rows need (130 + 63) >> 6 = 3 words.
        const size_t words = (size_t(m_rows) + 63) >> 6;
        if (!c.nulls.empty()) {
            c.nulls.resize(words, 0);
            c.nulls.shrink_to_fit();
        }
    }
}

// Memory reserved, counted by capacity and not by bytes in use, so it drops only after squeeze()
// or clear().
qint64 RecordStore::byteSize() const
{
    qint64 total = 0;
    for (const Column& c : m_columns)
        total += qint64(c.data.capacity + c.arena.capacity + c.nulls.capacity() * sizeof(quint64));
    return total;
}

// The value as an integer with `scale` decimal places. Integers move from the column's own scale.
// Doubles and text are multiplied by 10^scale and rounded, so 2.5 at scale 2 gives 250. Dates
// count Julian days, times milliseconds since midnight, and timestamps milliseconds since 1970.
// Null gives 0.
qint64 RecordStore::scaled(int row, int column, int scale) const
{
    if (isNull(row, column))
        return 0;
    const Column& c = m_columns[size_t(column)];
    const char* p = c.data.data + size_t(row) * c.width;
    switch (c.storage) {
    case Storage::Int16:
        return rescale(load<qint16>(p), c.scale, scale);
    case Storage::Int32:
        return rescale(load<qint32>(p), c.scale, scale);
    case Storage::Int64:
        return rescale(load<qint64>(p), c.scale, scale);
    case Storage::Bool:
        // A boolean is 1 or 0 at scale 0.
        return rescale(*p ? 1 : 0, 0, scale);
    case Storage::Float64:
        return qint64(std::llround(load<double>(p) * double(pow10(scale))));
    case Storage::Text:
        return qint64(std::llround(text(row, column).trimmed().toDouble() * double(pow10(scale))));
    case Storage::Date:
        return rescale(load<qint32>(p), 0, scale);
    case Storage::Time:
        return rescale(load<qint32>(p), 0, scale);
    case Storage::Timestamp:
        return rescale(load<qint64>(p), 0, scale);
    }
    return 0;
}

// Text is parsed as a whole number, so "12.5" gives 0, as QString::toLongLong does for text it
// cannot parse. Every other storage goes through scaled() at scale 0.
qint64 RecordStore::integer(int row, int column) const
{
    if (m_columns[size_t(column)].storage == Storage::Text)
        return isNull(row, column) ? 0 : text(row, column).trimmed().toLongLong();
    return scaled(row, column, 0);
}

// Doubles and parsed text are returned as they are. Other storages are read at the column's own
// scale and divided. For example, Int32 12345 at scale 2 gives 123.45.
double RecordStore::number(int row, int column) const
{
    if (isNull(row, column))
        return 0.0;
    const Column& c = m_columns[size_t(column)];
    const char* p = c.data.data + size_t(row) * c.width;
    switch (c.storage) {
    case Storage::Float64:
        return load<double>(p);
    case Storage::Text:
        return text(row, column).trimmed().toDouble();
    default:
        return double(scaled(row, column, c.scale)) / double(pow10(c.scale));
    }
}

QDate RecordStore::date(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const Column& c = m_columns[size_t(column)];
    const char* p = c.data.data + size_t(row) * c.width;
    if (c.storage == Storage::Date)
        return QDate::fromJulianDay(load<qint32>(p));
    if (c.storage == Storage::Timestamp)
        return timestamp(row, column).date();
    return {};
}

// The Julian day of the value, or 0 for null and for columns that hold no date.
qint64 RecordStore::dayNumber(int row, int column) const
{
    const QDate d = date(row, column);
    return d.isValid() ? d.toJulianDay() : 0;
}

// Only time and timestamp columns give a time; others give an invalid QTime.
QTime RecordStore::time(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const Column& c = m_columns[size_t(column)];
    const char* p = c.data.data + size_t(row) * c.width;
    if (c.storage == Storage::Time)
        return QTime::fromMSecsSinceStartOfDay(load<qint32>(p));
    if (c.storage == Storage::Timestamp)
        return timestamp(row, column).time();
    return {};
}

QDateTime RecordStore::timestamp(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const Column& c = m_columns[size_t(column)];
    const char* p = c.data.data + size_t(row) * c.width;
    switch (c.storage) {
    case Storage::Timestamp: {
        const qint64 ms = load<qint64>(p);
        // Floors the division, so times before 1970 land on the right day. For example, ms = -1
        // gives days -1 and rest 86399999, which is 31 Dec 1969 23:59:59.999.
        qint64 days = ms / kMsPerDay;
        qint64 rest = ms % kMsPerDay;
        if (rest < 0) {
            rest += kMsPerDay;
            --days;
        }
        return QDateTime(QDate::fromJulianDay(days + kEpochJulianDay), QTime::fromMSecsSinceStartOfDay(int(rest)));
    }
    case Storage::Date:
        return QDateTime(date(row, column), QTime(0, 0));
    case Storage::Time:
        // A pure time is placed on the fixed date 30 Dec 1899.
        return QDateTime(QDate(1899, 12, 30), time(row, column));
    default:
        return {};
    }
}

// The value as display text. Text is decoded from its bytes, doubles use 15 significant digits,
// and dates and times use day.month.year with 24-hour time. Integers with a scale are shown as
// fixed point, so 12345 at scale 2 reads "123.45". Null gives an empty string.
QString RecordStore::text(int row, int column) const
{
    if (isNull(row, column))
        return {};
    const Column& c = m_columns[size_t(column)];
    switch (c.storage) {
    case Storage::Text: {
        const QByteArrayView b = bytes(row, column);
        return fbapi::decodeText(b.data(), b.size());
    }
    case Storage::Float64:
        return QString::number(number(row, column), 'g', 15);
    case Storage::Date:
        return date(row, column).toString(QStringLiteral("dd.MM.yyyy"));
    case Storage::Time:
        return time(row, column).toString(QStringLiteral("hh:mm:ss"));
    case Storage::Timestamp:
        return timestamp(row, column).toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    default:
        // Booleans and unscaled integers reach this branch and show as whole numbers, for example
        // "1" for true.
        if (c.scale > 0)
            return fixedPoint(scaled(row, column, c.scale), c.scale);
        return QString::number(integer(row, column));
    }
}

} // namespace orvanta
