#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QIODevice;

// Writes pieces to a device on a second thread, in order, so that the next piece is made while
// the last one is written. At most two pieces wait; their buffers are reused. After a failed
// write the rest is dropped.
class TPieceWriter {
public:
    explicit TPieceWriter(QIODevice& device);
    ~TPieceWriter();
    TPieceWriter(const TPieceWriter&) = delete;
    TPieceWriter& operator=(const TPieceWriter&) = delete;

    // Queues a copy of the piece; false once a write has failed.
    bool write(std::string_view piece);
    // Waits until every queued piece is written; true when all were.
    bool finish();

private:
    void run();

    QIODevice& m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_pending;
    std::vector<std::string> m_spare;
    bool m_closing = false;
    bool m_failed = false;
    std::thread m_thread; // last: starts once the rest is ready
};
