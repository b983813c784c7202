#pragma once

#include "store/records.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// The store's list of notes, in the order the main window lists them.
//
// The notes live in blocks the list owns, a million notes in a thousand allocations rather than
// a million: each note has a slot there that it keeps while it lives, so a note handed out by a
// lookup stays where it is while notes are appended, sorted or other notes removed. The list's
// order is a sequence of slot numbers. A removed note's slot is emptied and taken again by a
// later note. Lookups by id go through an index that always gives the same answer as a walk
// from the front (the first note with that id); it is rebuilt lazily after anything that could
// change that answer.
class TNoteList {
    using Slot = uint32_t;
    static constexpr unsigned BlockBits = 10;
    static constexpr Slot BlockSize = Slot(1) << BlockBits;
    static constexpr Slot NoSlot = ~Slot(0);

    static TNote& at(TNote* const* blocks, Slot slot) {
        return blocks[slot >> BlockBits][slot & (BlockSize - 1)];
    }

    template <typename Value> class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iter() = default;
        Iter(const Slot* it, TNote* const* blocks) : m_it(it), m_blocks(blocks) {}
        reference operator*() const { return at(m_blocks, *m_it); }
        pointer operator->() const { return &at(m_blocks, *m_it); }
        Iter& operator++() {
            ++m_it;
            return *this;
        }
        Iter operator++(int) {
            Iter old = *this;
            ++m_it;
            return old;
        }
        Iter& operator--() {
            --m_it;
            return *this;
        }
        difference_type operator-(const Iter& other) const { return m_it - other.m_it; }
        bool operator==(const Iter& other) const { return m_it == other.m_it; }

    private:
        const Slot* m_it = nullptr;
        TNote* const* m_blocks = nullptr;
    };

public:
    using iterator = Iter<TNote>;
    using const_iterator = Iter<const TNote>;

    TNoteList() = default;
    TNoteList(const TNoteList&) = delete;
    TNoteList& operator=(const TNoteList&) = delete;
    ~TNoteList() { release(); }

    iterator begin() { return {m_order.data(), m_blocks.data()}; }
    iterator end() { return {m_order.data() + m_order.size(), m_blocks.data()}; }
    const_iterator begin() const { return {m_order.data(), m_blocks.data()}; }
    const_iterator end() const { return {m_order.data() + m_order.size(), m_blocks.data()}; }

    std::size_t size() const { return m_order.size(); }
    bool empty() const { return m_order.empty(); }
    TNote& operator[](std::size_t i) { return note(m_order[i]); }
    const TNote& operator[](std::size_t i) const { return note(m_order[i]); }
    TNote& front() { return note(m_order.front()); }
    TNote& back() { return note(m_order.back()); }

    // Appends a copy at the back.
    TNote& push_back(TNote added) {
        if (m_free.empty() && m_used >> BlockBits == m_blocks.size()) {
            m_blocks.reserve(m_blocks.size() + 1);
            m_blocks.push_back(std::allocator<TNote>().allocate(BlockSize));
        }
        const Slot slot = m_free.empty() ? m_used : m_free.back();
        m_order.push_back(slot);
        if (m_free.empty()) {
            std::construct_at(&note(slot), std::move(added));
            ++m_used;
        } else {
            note(slot) = std::move(added);
            m_free.pop_back();
        }
        if (m_indexValid)
            m_repeatedIds |= !addToIndex(slot); // a repeated id keeps pointing at the first
        return note(slot);
    }

    // Removes, in one pass, every note equal to the key (same id). Returns how many went.
    std::size_t removeAll(const TNote& key) {
        const auto matches = [&](Slot slot) {
            return note(slot) == key;
        };
        const auto removed = std::size_t(std::count_if(m_order.begin(), m_order.end(), matches));
        if (removed == 0)
            return 0;
        m_free.reserve(m_free.size() + removed);
        std::erase_if(m_order, [&](Slot slot) {
            if (!matches(slot))
                return false;
            // Emptied, so the texts' memory goes now and the slot waits for the next note.
            TNote& gone = note(slot);
            std::destroy_at(&gone);
            std::construct_at(&gone, 0);
            m_free.push_back(slot);
            return true;
        });
        if (m_indexValid)
            removeFromIndex(key.Id);
        return removed;
    }

    // The first note from the front equal to the key, or nullptr.
    TNote* find(const TNote& key) {
        if (!m_indexValid)
            rebuildIndex();
        Slot slot = NoSlot;
        if (m_dense) {
            const int64_t i = int64_t(key.Id) - m_low;
            if (i >= 0 && i < int64_t(m_slots.size()))
                slot = m_slots[std::size_t(i)];
        } else if (const auto it = m_index.find(key.Id); it != m_index.end()) {
            slot = it->second;
        }
        return slot == NoSlot ? nullptr : &note(slot);
    }

    // Puts the notes in a new order: order[i] is the position, before the call, of the note that
    // goes to position i (each position once). The notes themselves stay where they are.
    void reorder(const std::vector<uint32_t>& order) {
        std::vector<Slot> sorted;
        sorted.reserve(m_order.size());
        for (const uint32_t from : order)
            sorted.push_back(m_order[from]);
        m_order = std::move(sorted);
        // Which note is first with an id changes only when two notes share it.
        if (m_repeatedIds)
            invalidateIndex();
    }

    // Exchanges the notes of two lists; notes handed out stay valid in their new list.
    void swap(TNoteList& other) noexcept {
        m_blocks.swap(other.m_blocks);
        std::swap(m_used, other.m_used);
        m_free.swap(other.m_free);
        m_order.swap(other.m_order);
        m_slots.swap(other.m_slots);
        std::swap(m_low, other.m_low);
        std::swap(m_dense, other.m_dense);
        m_index.swap(other.m_index);
        std::swap(m_indexValid, other.m_indexValid);
        std::swap(m_repeatedIds, other.m_repeatedIds);
    }

    void clear() {
        release();
        invalidateIndex();
    }

    // An id of a note may have been changed in place: the index must not trust it any more.
    void invalidateIndex() {
        m_index.clear();
        m_slots.clear();
        m_indexValid = false;
        m_repeatedIds = true;
    }

private:
    TNote& note(Slot slot) { return at(m_blocks.data(), slot); }
    const TNote& note(Slot slot) const { return at(m_blocks.data(), slot); }

    void release() {
        for (Slot slot = 0; slot < m_used; ++slot)
            std::destroy_at(&note(slot));
        for (TNote* block : m_blocks)
            std::allocator<TNote>().deallocate(block, BlockSize);
        m_blocks.clear();
        m_order.clear();
        m_free.clear();
        m_used = 0;
    }

    // Ids are issued one after another, so they usually fill a range not much wider than the
    // list: then the index is a table with a slot per id in that range, else a hash map.
    void rebuildIndex() {
        m_index.clear();
        m_slots.clear();
        int64_t low = 0, high = -1;
        if (!m_order.empty()) {
            const auto [min, max] = std::minmax_element(
                begin(), end(), [](const TNote& a, const TNote& b) { return a.Id < b.Id; });
            low = min->Id;
            high = max->Id;
        }
        m_dense = high - low < denseLimit();
        m_low = low;
        if (m_dense)
            m_slots.assign(std::size_t(high - low + 1), NoSlot);
        else
            m_index.reserve(m_order.size());
        m_repeatedIds = false;
        for (const Slot slot : m_order)
            m_repeatedIds |= !addToIndex(slot);
        m_indexValid = true;
    }

    int64_t denseLimit() const { return 2 * int64_t(m_order.size()) + 1024; }

    // False when a note with that id is there already.
    bool addToIndex(Slot slot) {
        const int32_t id = note(slot).Id;
        if (m_dense) {
            const int64_t i = int64_t(id) - m_low;
            if (i >= 0 && i < denseLimit()) {
                if (i >= int64_t(m_slots.size()))
                    m_slots.resize(std::size_t(i) + 1, NoSlot);
                Slot& entry = m_slots[std::size_t(i)];
                if (entry != NoSlot)
                    return false;
                entry = slot;
                return true;
            }
            // An id far from the others: the table would grow too wide.
            m_dense = false;
            for (const Slot s : m_slots)
                if (s != NoSlot)
                    m_index.emplace(note(s).Id, s);
            m_slots.clear();
        }
        return m_index.try_emplace(id, slot).second;
    }

    void removeFromIndex(int32_t id) {
        const int64_t i = int64_t(id) - m_low;
        if (!m_dense)
            m_index.erase(id);
        else if (i >= 0 && i < int64_t(m_slots.size()))
            m_slots[std::size_t(i)] = NoSlot;
    }

    std::vector<TNote*> m_blocks; // BlockSize slots each; the first m_used slots hold a note
    Slot m_used = 0;
    std::vector<Slot> m_free;  // emptied slots, to be taken before new ones
    std::vector<Slot> m_order; // the list: the slot of each note, front to back
    std::vector<Slot> m_slots; // while m_dense: the slot of the note of id m_low + i
    int64_t m_low = 0;
    bool m_dense = false;
    std::unordered_map<int32_t, Slot> m_index;
    bool m_indexValid = false;
    bool m_repeatedIds = true; // known only once the index is built
};
