#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class QIODevice;

// Writes pieces to a device on a second thread, in order, so that the next piece is made while
// the last one is written. At most two pieces wait; their buffers are reused. After a failed
// write the rest is dropped. A file is synced once its last piece is written.
class TPieceWriter {
public:
    explicit TPieceWriter(QIODevice& device);
    ~TPieceWriter();
    TPieceWriter(const TPieceWriter&) = delete;
    TPieceWriter& operator=(const TPieceWriter&) = delete;

    // Queues a copy of the piece; false once a write has failed.
    bool write(std::string_view piece);
    // Drops the pieces not yet written and writes no more: the output is given up.
    void abandon();
    // Waits until every queued piece is written and, on a file, synced to its disk, calling
    // `waiting` about twenty times a second meanwhile; true when all were written.
    bool finish(const std::function<void()>& waiting = {});

private:
    void run();
    bool writeOut(const std::string& piece);

    QIODevice& m_device;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::string> m_pending;
    std::vector<std::string> m_spare;
    bool m_closing = false;
    bool m_failed = false;
    bool m_done = false;
    std::thread m_thread; // last: starts once the rest is ready
};
