#pragma once

#include "store/records.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// The store's list of notes, in the order the main window lists them.
//
// Each note lives in its own allocation, so a note handed out by a lookup stays where it is
// while notes are appended, sorted or other notes removed. Lookups by id go through an index
// that always gives the same answer as a walk from the front (the first note with that id);
// it is rebuilt lazily after anything that could change that answer.
class TNoteList {
    using Storage = std::vector<std::unique_ptr<TNote>>;

    template <typename Base, typename Value> class Iter {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = std::remove_const_t<Value>;
        using difference_type = std::ptrdiff_t;
        using pointer = Value*;
        using reference = Value&;

        Iter() = default;
        explicit Iter(Base it) : m_it(it) {}
        reference operator*() const { return **m_it; }
        pointer operator->() const { return m_it->get(); }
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
        bool operator==(const Iter& other) const = default;

    private:
        Base m_it{};
    };

public:
    using iterator = Iter<Storage::iterator, TNote>;
    using const_iterator = Iter<Storage::const_iterator, const TNote>;

    iterator begin() { return iterator(m_notes.begin()); }
    iterator end() { return iterator(m_notes.end()); }
    const_iterator begin() const { return const_iterator(m_notes.begin()); }
    const_iterator end() const { return const_iterator(m_notes.end()); }

    std::size_t size() const { return m_notes.size(); }
    bool empty() const { return m_notes.empty(); }
    TNote& operator[](std::size_t i) { return *m_notes[i]; }
    const TNote& operator[](std::size_t i) const { return *m_notes[i]; }
    TNote& front() { return *m_notes.front(); }
    TNote& back() { return *m_notes.back(); }

    // Appends a copy at the back.
    TNote& push_back(TNote note) {
        m_notes.push_back(std::make_unique<TNote>(std::move(note)));
        TNote& added = *m_notes.back();
        if (m_indexValid)
            m_repeatedIds |= !addToIndex(&added); // a repeated id keeps pointing at the first
        return added;
    }

    // Removes, in one pass, every note equal to the key (same id). Returns how many went.
    std::size_t removeAll(const TNote& key) {
        const auto before = m_notes.size();
        std::erase_if(m_notes, [&](const std::unique_ptr<TNote>& n) { return *n == key; });
        const auto removed = before - m_notes.size();
        if (removed && m_indexValid)
            removeFromIndex(key.Id);
        return removed;
    }

    // The first note from the front equal to the key, or nullptr.
    TNote* find(const TNote& key) {
        if (!m_indexValid)
            rebuildIndex();
        if (m_dense) {
            const int64_t slot = int64_t(key.Id) - m_low;
            return slot >= 0 && slot < int64_t(m_slots.size()) ? m_slots[std::size_t(slot)]
                                                               : nullptr;
        }
        const auto it = m_index.find(key.Id);
        return it == m_index.end() ? nullptr : it->second;
    }

    // Puts the notes in a new order: order[i] is the position, before the call, of the note that
    // goes to position i (each position once). The notes themselves stay where they are.
    void reorder(const std::vector<uint32_t>& order) {
        Storage sorted;
        sorted.reserve(m_notes.size());
        for (const uint32_t from : order)
            sorted.push_back(std::move(m_notes[from]));
        m_notes = std::move(sorted);
        // Which note is first with an id changes only when two notes share it.
        if (m_repeatedIds)
            invalidateIndex();
    }

    void clear() {
        m_notes.clear();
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
    // Ids are issued one after another, so they usually fill a range not much wider than the
    // list: then the index is a table with a slot per id in that range, else a hash map.
    void rebuildIndex() {
        m_index.clear();
        m_slots.clear();
        int64_t low = 0, high = -1;
        if (!m_notes.empty()) {
            const auto [min, max] =
                std::minmax_element(m_notes.begin(), m_notes.end(),
                                    [](const auto& a, const auto& b) { return a->Id < b->Id; });
            low = (*min)->Id;
            high = (*max)->Id;
        }
        m_dense = high - low < denseLimit();
        m_low = low;
        if (m_dense)
            m_slots.assign(std::size_t(high - low + 1), nullptr);
        else
            m_index.reserve(m_notes.size());
        m_repeatedIds = false;
        for (const auto& n : m_notes)
            m_repeatedIds |= !addToIndex(n.get());
        m_indexValid = true;
    }

    int64_t denseLimit() const { return 2 * int64_t(m_notes.size()) + 1024; }

    // False when a note with that id is there already.
    bool addToIndex(TNote* note) {
        if (m_dense) {
            const int64_t slot = int64_t(note->Id) - m_low;
            if (slot >= 0 && slot < denseLimit()) {
                if (slot >= int64_t(m_slots.size()))
                    m_slots.resize(std::size_t(slot) + 1, nullptr);
                TNote*& entry = m_slots[std::size_t(slot)];
                if (entry)
                    return false;
                entry = note;
                return true;
            }
            // An id far from the others: the table would grow too wide.
            m_dense = false;
            for (TNote* n : m_slots)
                if (n)
                    m_index.emplace(n->Id, n);
            m_slots.clear();
        }
        return m_index.try_emplace(note->Id, note).second;
    }

    void removeFromIndex(int32_t id) {
        const int64_t slot = int64_t(id) - m_low;
        if (!m_dense)
            m_index.erase(id);
        else if (slot >= 0 && slot < int64_t(m_slots.size()))
            m_slots[std::size_t(slot)] = nullptr;
    }

    Storage m_notes;
    std::vector<TNote*> m_slots; // while m_dense: the note of id m_low + i
    int64_t m_low = 0;
    bool m_dense = false;
    std::unordered_map<int32_t, TNote*> m_index;
    bool m_indexValid = false;
    bool m_repeatedIds = true; // known only once the index is built
};
