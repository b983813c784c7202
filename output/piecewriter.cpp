#include "output/piecewriter.h"

#include <QIODevice>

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

bool TPieceWriter::finish() {
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        m_changed.notify_all();
    }
    if (m_thread.joinable())
        m_thread.join();
    return !m_failed;
}

void TPieceWriter::run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return !m_pending.empty() || m_closing; });
        if (m_pending.empty())
            return;
        std::string piece = std::move(m_pending.front());
        m_pending.pop_front();
        lock.unlock();
        const auto size = qint64(piece.size());
        const bool ok = m_failed || m_device.write(piece.data(), size) == size;
        lock.lock();
        if (!ok)
            m_failed = true;
        m_spare.push_back(std::move(piece));
        m_changed.notify_all();
    }
}
