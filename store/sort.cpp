#include "store/data.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

// The notes are sorted by keys gathered once into contiguous memory, never by comparing notes:
// ids as numbers, texts as one buffer of bytes sorted most significant bytes first, eight at a
// time. Every sort is stable because ties are broken by the note's position before the sort.

namespace {

// One note being sorted by a text key: the next eight bytes of its key (big-endian, zero
// past the end) and, above its position, how many key bytes are left from those eight on,
// counted up to 9 ("more than eight"). Ordering by (chunk, rest) is the byte order of the
// texts, a shorter text before a longer one with the same bytes, then the position.
struct Item {
    uint64_t chunk;
    uint64_t rest;
};

bool operator<(const Item& a, const Item& b) {
    return a.chunk != b.chunk ? a.chunk < b.chunk : a.rest < b.rest;
}

constexpr uint64_t More = 9;

uint64_t loadChunk(const char* text, std::size_t size, std::size_t depth) {
    unsigned char bytes[8] = {};
    if (depth < size)
        std::memcpy(bytes, text + depth, std::min<std::size_t>(size - depth, 8));
    uint64_t chunk = 0;
    for (unsigned char b : bytes)
        chunk = chunk << 8 | b;
    return chunk;
}

struct TextKeys {
    std::string bytes;
    std::vector<std::size_t> starts; // starts[i] .. starts[i + 1]: the key of note i

    std::size_t size(uint32_t i) const { return starts[i + 1] - starts[i]; }

    // The item of note i with its key read from byte `depth` on.
    Item item(uint32_t i, std::size_t depth) const {
        const std::size_t n = size(i);
        const uint64_t left = n > depth ? std::min<uint64_t>(n - depth, More) : 0;
        return {loadChunk(bytes.data() + starts[i], n, depth), left << 32 | i};
    }
};

uint32_t position(const Item& item) {
    return uint32_t(item.rest);
}

// A stable least-significant-digit radix sort of items by (chunk, key bytes left), skipping
// every digit on which all items agree.
void radixSort(Item* first, Item* last, std::vector<Item>& scratch) {
    const std::size_t n = std::size_t(last - first);
    constexpr int Digits = 9; // the count of bytes left, then the chunk's eight bytes
    std::array<std::array<std::size_t, 256>, Digits> counts{};
    const auto digit = [](const Item& item, int d) -> unsigned {
        return d == 0 ? unsigned(item.rest >> 32) : unsigned(item.chunk >> (8 * (d - 1))) & 0xFF;
    };
    for (const Item* it = first; it != last; ++it)
        for (int d = 0; d < Digits; ++d)
            ++counts[std::size_t(d)][digit(*it, d)];
    scratch.resize(std::max(scratch.size(), n));
    Item* from = first;
    Item* to = scratch.data();
    for (int d = 0; d < Digits; ++d) {
        auto& count = counts[std::size_t(d)];
        if (std::any_of(count.begin(), count.end(), [n](std::size_t c) { return c == n; }))
            continue;
        std::size_t sum = 0;
        for (std::size_t& c : count)
            sum += std::exchange(c, sum);
        for (const Item* it = from; it != from + n; ++it)
            to[count[digit(*it, d)]++] = *it;
        std::swap(from, to);
    }
    if (from != first)
        std::copy(from, from + n, first);
}

// Sorts the notes' text keys; returns the positions in their new order.
std::vector<uint32_t> sortTexts(const TextKeys& keys) {
    const uint32_t n = uint32_t(keys.starts.size() - 1);
    std::vector<Item> items(n);
    for (uint32_t i = 0; i < n; ++i)
        items[i] = keys.item(i, 0);
    std::vector<Item> scratch;

    struct Run {
        std::size_t first, last, depth;
    };
    std::vector<Run> runs{{0, n, 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        Item* const first = items.data() + run.first;
        Item* const last = items.data() + run.last;
        if (run.last - run.first < 64)
            std::sort(first, last);
        else
            radixSort(first, last, scratch);
        // Items with equal chunks whose keys go on are ordered by their next eight bytes.
        for (Item* a = first; a != last;) {
            Item* b = a + 1;
            while (b != last && a->chunk == b->chunk && a->rest >> 32 == b->rest >> 32)
                ++b;
            if (b - a > 1 && a->rest >> 32 == More) {
                const std::size_t depth = run.depth + 8;
                for (Item* it = a; it != b; ++it)
                    *it = keys.item(position(*it), depth);
                runs.push_back(
                    {std::size_t(a - items.data()), std::size_t(b - items.data()), depth});
            }
            a = b;
        }
    }
    std::vector<uint32_t> order(n);
    for (uint32_t i = 0; i < n; ++i)
        order[i] = position(items[i]);
    return order;
}

// Gathers one text of every note; an empty result when the notes are already in order.
template <typename TextOf> std::vector<uint32_t> sortByText(const TNoteList& notes, TextOf textOf) {
    TextKeys keys;
    keys.starts.reserve(notes.size() + 1);
    keys.starts.push_back(0);
    bool inOrder = true;
    std::string_view previous;
    for (const TNote& note : notes) {
        const std::string_view text = textOf(note);
        keys.bytes.append(text);
        keys.starts.push_back(keys.bytes.size());
        if (inOrder && text < previous)
            inOrder = false;
        previous = text;
    }
    if (inOrder)
        return {};
    return sortTexts(keys);
}

// Ids as unsigned numbers in the same order (the sign bit flipped), above each note's position;
// sorted by a stable radix sort on the id's bytes. Empty when already in order.
std::vector<uint32_t> sortById(const TNoteList& notes) {
    const std::size_t n = notes.size();
    std::vector<uint64_t> items;
    items.reserve(n);
    bool inOrder = true;
    int32_t previous = INT32_MIN;
    for (const TNote& note : notes) {
        items.push_back(uint64_t(uint32_t(note.Id) ^ 0x80000000u) << 32 | items.size());
        inOrder = inOrder && note.Id >= previous;
        previous = note.Id;
    }
    if (inOrder)
        return {};
    std::vector<uint64_t> scratch(n);
    for (int shift = 32; shift < 64; shift += 8) {
        std::array<std::size_t, 256> count{};
        for (const uint64_t item : items)
            ++count[(item >> shift) & 0xFF];
        if (std::any_of(count.begin(), count.end(), [n](std::size_t c) { return c == n; }))
            continue;
        std::size_t sum = 0;
        for (std::size_t& c : count)
            sum += std::exchange(c, sum);
        for (const uint64_t item : items)
            scratch[count[(item >> shift) & 0xFF]++] = item;
        items.swap(scratch);
    }
    std::vector<uint32_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = uint32_t(items[i]);
    return order;
}

} // namespace

void TData::SortNotes() {
    if (Notes.size() < 2)
        return;
    // The choice cannot change while the sort runs: read it once.
    const int choice = SortChoice ? SortChoice() : SortDate;
    std::vector<uint32_t> order;
    switch (choice) {
    case SortTitle:
        order = sortByText(Notes, [](const TNote& n) -> const TText& { return n.Title; });
        break;
    case SortCategory:
        order = sortByText(Notes, [](const TNote& n) -> const TText& { return n.Category; });
        break;
    default:
        order = sortById(Notes);
        break;
    }
    if (!order.empty())
        Notes.reorder(order);
}
