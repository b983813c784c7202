#include "store/data.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <sys/mman.h>
#include <utility>
#include <vector>

// The notes are sorted by keys taken once from each note into one array, never by comparing
// notes: ids as numbers, texts by their bytes, most significant first, eight at a time. Every
// sort is stable because ties are broken by the note's position before the sort.

namespace {

// The sort's working arrays. A large one is asked to be backed by huge pages where the system
// allows it: a million notes' items otherwise fill thousands of small pages, each faulted in on
// first touch, which costs a large share of the sort. Elements are left uninitialised until
// written, as every one is written before it is read.
template <typename T> struct SortAllocator {
    using value_type = T;
    static constexpr std::size_t HugePage = std::size_t(2) << 20;

    SortAllocator() = default;
    template <typename U> SortAllocator(const SortAllocator<U>&) {}

    static bool large(std::size_t n) { return n * sizeof(T) >= 4 * HugePage; }

    T* allocate(std::size_t n) {
        if (!large(n))
            return std::allocator<T>().allocate(n);
        const std::size_t bytes = (n * sizeof(T) + HugePage - 1) / HugePage * HugePage;
        void* const p = std::aligned_alloc(HugePage, bytes);
        if (!p)
            throw std::bad_alloc();
        ::madvise(p, bytes, MADV_HUGEPAGE);
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        if (large(n))
            std::free(p);
        else
            std::allocator<T>().deallocate(p, n);
    }
    template <typename U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <typename U, typename... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    bool operator==(const SortAllocator&) const = default;
};

template <typename T> using SortVector = std::vector<T, SortAllocator<T>>;

// One note being sorted by a text key: the next eight bytes of its key (big-endian, zero
// past the end), where the rest of the key lies and how many bytes it has from those eight on,
// and the note's position. Ordering by (chunk, bytes left counted up to 9 = "more than eight",
// position) is the byte order of the texts, a shorter text before a longer one with the same
// bytes, then the position. The key itself travels with the item, so reading its next bytes
// touches nothing else; 24 bytes an item.
struct Item {
    uint64_t chunk;
    const char* key;
    uint32_t left;
    uint32_t position;
};

constexpr uint64_t More = 9;

uint64_t leftUpToMore(const Item& item) {
    return std::min<uint64_t>(item.left, More);
}

uint64_t rest(const Item& item) {
    return leftUpToMore(item) << 32 | item.position;
}

bool operator<(const Item& a, const Item& b) {
    return a.chunk != b.chunk ? a.chunk < b.chunk : rest(a) < rest(b);
}

// The first eight bytes of the `left` bytes at `key`, big-endian; bytes past the end read as
// zero.
uint64_t loadChunk(const char* key, std::size_t left) {
    uint64_t chunk = 0;
    if (left >= 8) {
        std::memcpy(&chunk, key, 8);
        if constexpr (std::endian::native == std::endian::little)
            chunk = __builtin_bswap64(chunk);
        return chunk;
    }
    for (std::size_t i = 0; i < 8; ++i)
        chunk = chunk << 8 | (i < left ? static_cast<unsigned char>(key[i]) : 0u);
    return chunk;
}

// The item of note i, whose key is `key`.
Item itemOf(std::string_view key, uint32_t i) {
    return {loadChunk(key.data(), key.size()), key.data(), uint32_t(key.size()), i};
}

// The item read on from eight bytes further into its key.
Item nextChunk(const Item& item) {
    const uint32_t left = item.left - 8;
    return {loadChunk(item.key + 8, left), item.key + 8, left, item.position};
}

// Sorts the notes' text keys into the positions of their new order. A most-significant-digit
// radix sort: a run of items is distributed by one byte of the chunk (then by the count of bytes
// left), stably, and each bucket goes on to the next digit; a digit on which a run agrees costs
// one count and no move. Small runs are finished by comparison, ties by position.
class TextSorter {
public:
    explicit TextSorter(SortVector<Item> items)
        : m_items(std::move(items)), m_scratch(m_items.size()) {}

    std::vector<uint32_t> sort() {
        const std::size_t n = m_items.size();
        m_runs.push_back({0, n, 0});
        while (!m_runs.empty()) {
            const Run run = m_runs.back();
            m_runs.pop_back();
            const std::size_t size = run.last - run.first;
            if (size < 2)
                continue;
            if (size < 64)
                finishByComparison(run);
            else
                distribute(run);
        }
        std::vector<uint32_t> order(n);
        for (std::size_t i = 0; i < n; ++i)
            order[i] = m_items[i].position;
        return order;
    }

private:
    // Items [first, last) of the sort, from `digit` on: 0-7 are the chunk's bytes, most
    // significant first; 8 is the count of key bytes left.
    struct Run {
        std::size_t first, last;
        int digit;
    };

    static std::size_t digitOf(const Item& item, int digit) {
        return digit == 8 ? std::size_t(leftUpToMore(item))
                          : std::size_t(item.chunk >> (56 - 8 * digit)) & 0xFF;
    }

    // Items equal in every byte so far whose keys go on: their next eight bytes decide.
    // The keys lie scattered over the heap: asking for a key's bytes a few items ahead lets
    // their reads overlap instead of waiting for each in turn.
    void goOn(std::size_t first, std::size_t last) {
        constexpr std::size_t Ahead = 16;
        for (std::size_t i = first; i != last; ++i) {
            if (i + Ahead < last)
                __builtin_prefetch(m_items[i + Ahead].key + 8);
            m_items[i] = nextChunk(m_items[i]);
        }
        m_runs.push_back({first, last, 0});
    }

    void finishByComparison(const Run& run) {
        Item* const first = m_items.data() + run.first;
        Item* const last = m_items.data() + run.last;
        std::sort(first, last);
        for (Item* a = first; a != last;) {
            Item* b = a + 1;
            while (b != last && a->chunk == b->chunk && leftUpToMore(*a) == leftUpToMore(*b))
                ++b;
            if (b - a > 1 && leftUpToMore(*a) == More)
                goOn(std::size_t(a - m_items.data()), std::size_t(b - m_items.data()));
            a = b;
        }
    }

    void distribute(const Run& run) {
        const std::size_t size = run.last - run.first;
        // Bytes of the chunk that the whole run shares are passed over at once.
        int digit = run.digit;
        if (digit < 8) {
            uint64_t differ = 0;
            for (std::size_t i = run.first + 1; i != run.last; ++i)
                differ |= m_items[i].chunk ^ m_items[run.first].chunk;
            digit = differ == 0 ? 8 : std::max(digit, std::countl_zero(differ) / 8);
        }
        std::array<std::size_t, 256> count{};
        for (std::size_t i = run.first; i != run.last; ++i)
            ++count[digitOf(m_items[i], digit)];
        const auto whole = std::find(count.begin(), count.end(), size);
        if (whole != count.end()) {
            // One bucket: nothing moves.
            if (digit < 8)
                m_runs.push_back({run.first, run.last, digit + 1});
            else if (std::size_t(whole - count.begin()) == More)
                goOn(run.first, run.last);
            return;
        }
        std::array<std::size_t, 256> start{};
        std::size_t sum = run.first;
        for (std::size_t d = 0; d < 256; ++d)
            start[d] = std::exchange(sum, sum + count[d]);
        std::array<std::size_t, 256> next = start;
        for (std::size_t i = run.first; i != run.last; ++i)
            m_scratch[next[digitOf(m_items[i], digit)]++] = m_items[i];
        std::copy(m_scratch.begin() + std::ptrdiff_t(run.first),
                  m_scratch.begin() + std::ptrdiff_t(run.last),
                  m_items.begin() + std::ptrdiff_t(run.first));
        for (std::size_t d = 0; d < 256; ++d) {
            if (count[d] < 2)
                continue;
            if (digit < 8)
                m_runs.push_back({start[d], start[d] + count[d], digit + 1});
            else if (d == More)
                goOn(start[d], start[d] + count[d]);
        }
    }

    SortVector<Item> m_items;
    SortVector<Item> m_scratch;
    std::vector<Run> m_runs;
};

// Whether the notes are in order already, as they are when loaded from a file saved in that
// order: then nothing is allocated for the sort. Unsorted notes usually show it at once.
template <typename KeyOf> bool inOrder(const TNoteList& notes, KeyOf keyOf) {
    return std::is_sorted(notes.begin(), notes.end(),
                          [&](const TNote& a, const TNote& b) { return keyOf(a) < keyOf(b); });
}

// Takes one text of every note, and its first eight bytes; the texts are read in place, as the
// notes do not change while they are sorted. An empty result when the notes are in order.
template <typename TextOf> std::vector<uint32_t> sortByText(const TNoteList& notes, TextOf textOf) {
    if (inOrder(notes, [&](const TNote& n) { return std::string_view(textOf(n)); }))
        return {};
    SortVector<Item> items;
    items.reserve(notes.size());
    for (const TNote& note : notes)
        items.push_back(itemOf(textOf(note), uint32_t(items.size())));
    return TextSorter(std::move(items)).sort();
}

// Ids as unsigned numbers in the same order (the sign bit flipped), above each note's position;
// sorted by a stable radix sort on the id's bytes. Empty when already in order.
std::vector<uint32_t> sortById(const TNoteList& notes) {
    if (inOrder(notes, [](const TNote& n) { return n.Id; }))
        return {};
    const std::size_t n = notes.size();
    SortVector<uint64_t> items;
    items.reserve(n);
    for (const TNote& note : notes)
        items.push_back(uint64_t(uint32_t(note.Id) ^ 0x80000000u) << 32 | items.size());
    SortVector<uint64_t> scratch(n);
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
