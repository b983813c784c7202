#include "output/piecewriter.h"

#include <QFileDevice>

#include <cerrno>
#include <chrono>

#include <fcntl.h>
#include <unistd.h>

TPieceWriter::TPieceWriter(QIODevice& device) : m_device(device), m_thread([this] { run(); }) {
}

TPieceWriter::~TPieceWriter() {
    finish();
}

bool TPieceWriter::write(std::string_view piece) {
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_pending.size() < 2 || m_failed; });
    if (m_failed)
        return false;
    std::string buffer;
    if (!m_spare.empty()) {
        buffer = std::move(m_spare.back());
        m_spare.pop_back();
    }
    buffer.assign(piece);
    m_pending.push_back(std::move(buffer));
    m_changed.notify_all();
    return true;
}

void TPieceWriter::abandon() {
    std::lock_guard lock(m_mutex);
    m_failed = true;
    m_pending.clear();
    m_changed.notify_all();
}

bool TPieceWriter::finish(const std::function<void()>& waiting) {
    {
        std::unique_lock lock(m_mutex);
        m_closing = true;
        m_changed.notify_all();
        while (waiting && !m_done) {
            m_changed.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_done; });
            if (!m_done) {
                lock.unlock();
                waiting();
                lock.lock();
            }
        }
    }
    if (m_thread.joinable())
        m_thread.join();
    return !m_failed;
}

// Writes a piece; on a file, starts its way to the disk at once, so that the disk works while the
// next pieces are made and the sync at the end finds little left to write.
bool TPieceWriter::writeOut(const std::string& piece) {
    const auto size = qint64(piece.size());
    auto* file = qobject_cast<QFileDevice*>(&m_device);
    const qint64 at = file ? file->pos() : 0;
    if (m_device.write(piece.data(), size) != size)
        return false;
    if (file && file->flush())
        ::sync_file_range(file->handle(), at, size, SYNC_FILE_RANGE_WRITE);
    return true;
}

void TPieceWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_pending.empty() || m_closing; });
        if (m_pending.empty()) {
            // Synced here, so that the caller's own sync finds nothing left to write.
            auto* file = qobject_cast<QFileDevice*>(&m_device);
            if (file && !m_failed) {
                lock.unlock();
                // A device that cannot be synced (EINVAL) holds nothing to lose.
                const bool synced =
                    file->flush() && (::fdatasync(file->handle()) == 0 || errno == EINVAL);
                lock.lock();
                m_failed = !synced;
            }
            m_done = true;
            m_changed.notify_all();
            return;
        }
        std::string piece = std::move(m_pending.front());
        m_pending.pop_front();
        lock.unlock();
        const auto size = qint64(piece.size());
        const bool ok = m_failed || writeOut(piece);
        lock.lock();
        if (!ok)
            m_failed = true;
        m_spare.push_back(std::move(piece));
        m_changed.notify_all();
    }
}
