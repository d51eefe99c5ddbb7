#define SQLITE_HAS_CODEC 1
#include "store/file/ListRows.h"

#include "store/BedOrder.h"
#include "store/ColumnTable.h"
#include "store/file/SqlCipher.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace storelist {

namespace {

// Rows as the engine handed them over, their texts one after another, on their way from the
// thread that reads the file to the one that makes the list rows.
struct Batch
{
    std::vector<qint64> ids;
    std::vector<int> bytes; // per row, the length of each value
    std::string texts;
    int values = 0;
};

// The reading thread fills batches; the caller takes them. At most a few wait, so a long list is
// never held twice.
class BatchQueue
{
public:
    void put(Batch batch)
    {
        std::unique_lock lock(m_mutex);
        m_room.wait(lock, [this] { return m_batches.size() < 4 || m_stopped; });
        if (m_stopped)
            return;
        m_batches.push_back(std::move(batch));
        m_ready.notify_one();
    }
    void finish(std::exception_ptr failure = nullptr)
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
        m_failure = failure;
        m_ready.notify_one();
    }
    // The next batch; false when the reading has ended (its failure, if any, is thrown).
    bool take(Batch &batch)
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_batches.empty() || m_done; });
        if (m_batches.empty()) {
            if (m_failure)
                std::rethrow_exception(m_failure);
            return false;
        }
        batch = std::move(m_batches.front());
        m_batches.pop_front();
        m_room.notify_one();
        return true;
    }
    // The taker gave up: the reading thread stops at its next batch.
    void stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_room.notify_one();
    }
    bool stopped()
    {
        std::lock_guard lock(m_mutex);
        return m_stopped;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready, m_room;
    std::deque<Batch> m_batches;
    bool m_done = false;
    bool m_stopped = false;
    std::exception_ptr m_failure;
};

void readBatches(storedb::Statement &statement, BatchQueue &queue)
{
    constexpr int rowsPerBatch = 8192;
    sqlite3_stmt *stmt = statement.handle();
    const int values = sqlite3_column_count(stmt) - 1;
    Batch batch;
    batch.values = values;
    while (statement.next()) {
        batch.ids.push_back(sqlite3_column_int64(stmt, 0));
        for (int i = 1; i <= values; ++i) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, i));
            const int length = text ? sqlite3_column_bytes(stmt, i) : 0;
            batch.bytes.push_back(length);
            batch.texts.append(text ? text : "", size_t(length));
        }
        if (batch.ids.size() == rowsPerBatch) {
            queue.put(std::move(batch));
            if (queue.stopped())
                return;
            batch = Batch();
            batch.values = values;
        }
    }
    if (!batch.ids.empty())
        queue.put(std::move(batch));
}

} // namespace

QByteArray columnsSql()
{
    QByteArrayList names;
    for (const QString &name : columns::listColumns())
        names << "\"" + name.toUtf8() + "\"";
    return names.join(", ");
}

std::vector<ListRow> read(storedb::Statement &statement, bool archived, std::vector<storeorder::BedKey> *keys,
                          qint64 expected)
{
    // The engine's reading and decrypting of the pages takes one core; making the rows (and their
    // bed keys) goes on beside it on the other.
    BatchQueue queue;
    std::thread reader([&statement, &queue] {
        try {
            readBatches(statement, queue);
            queue.finish();
        } catch (...) {
            queue.finish(std::current_exception());
        }
    });
    std::vector<ListRow> rows;
    // Room for the rows expected, so that a long list is not moved again and again as it grows.
    const size_t room = size_t(std::clamp<qint64>(expected, 0, 20'000'000));
    rows.reserve(room);
    if (keys)
        keys->reserve(room);
    try {
        Batch batch;
        std::vector<const char *> data;
        while (queue.take(batch)) {
            data.resize(size_t(batch.values));
            const char *text = batch.texts.data();
            const int *bytes = batch.bytes.data();
            for (const qint64 id : batch.ids) {
                for (int i = 0; i < batch.values; ++i) {
                    data[size_t(i)] = text;
                    text += bytes[i];
                }
                ListRow row;
                row.rowId = id;
                row.archived = archived;
                row.setUtf8Values(data.data(), bytes, batch.values);
                if (keys)
                    keys->push_back(storeorder::bedKey(row, rows.size()));
                rows.push_back(std::move(row));
                bytes += batch.values;
            }
        }
    } catch (...) {
        queue.stop();
        reader.join();
        throw;
    }
    reader.join();
    return rows;
}

std::vector<ListRow> readInBedOrder(storedb::Statement &statement, bool archived, qint64 expected)
{
    std::vector<storeorder::BedKey> keys;
    std::vector<ListRow> rows = read(statement, archived, &keys, expected);
    storeorder::sortByKeys(rows, keys);
    return rows;
}

} // namespace storelist
