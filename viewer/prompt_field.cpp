// A prompt field's characters: gathering typed UTF-8, the limits of the
// field in cells and in bytes, and the edits by whole characters.
#include "viewer/prompt_field.h"

#include <algorithm>

#include "platform/cell_line.h"

namespace viewer {

namespace {

// The bytes a UTF-8 sequence has, by its first byte; 0 for a byte that
// begins none.
size_t sequence_length(uint8_t lead) {
    // C0 and C1 are left out because they could only begin overlong forms, and F5 up because they
    // would pass U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Which of two results says more: a refusal over a silent one over a fill
// over a character still being typed.
prompt_field::result worse(prompt_field::result a, prompt_field::result b) {
    // This compares the enumerators' values, so their order in the header is the ranking and must
    // stay as it is.
    return static_cast<int>(a) > static_cast<int>(b) ? a : b;
}

} // namespace

// A negative limit becomes 0, and such a field takes nothing.
prompt_field::prompt_field(int max_cells, int max_bytes)
    : max_cells_(std::max(max_cells, 0)), max_bytes_(std::max(max_bytes, 0)) {}

prompt_field::character prompt_field::make(const std::string& bytes) {
    return character{bytes, dos::utf8_cells(bytes, 0)};
}

void prompt_field::set(const std::string& text) {
    chars_.clear();
    pending_.clear();
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t i = 0; i < text.size();) {
        const dos::utf8_unit u = dos::utf8_unit_at(p + i, text.size() - i);
        const std::string bytes = text.substr(i, static_cast<size_t>(u.bytes));
        i += static_cast<size_t>(u.bytes);
        // Each character goes in at the end, so a mark joins the one just added; the first pass
        // also drops the old cursor, which may lie past the emptied list.
        cursor_ = chars_.size();
        const result r = put_bytes(bytes, true);
        // A filled field goes on, since a zero-width mark may still join its last character.
        if (r != result::taken && r != result::filled) break; // what does not fit is left
    }
    cursor_ = chars_.size();
}

prompt_field::result prompt_field::type(uint8_t b, bool insert) {
    // E2 82 AC gives pending, pending, then one three-byte character. With nothing pending, a
    // continuation byte falls through and goes in alone.
    if (b >= 0x80 && (b & 0xC0) == 0x80 && !pending_.empty()) {
        pending_ += static_cast<char>(b);
        if (pending_.size() < sequence_length(static_cast<uint8_t>(pending_[0])))
            return result::pending;
        char32_t u;
        const auto* p = reinterpret_cast<const uint8_t*>(pending_.data());
        // The right number of bytes may still make no character, as with the overlong E0 80 80;
        // each byte then goes in alone.
        if (dos::utf8_length(p, pending_.size(), &u) == 0) return flush(insert); // not UTF-8
        const std::string bytes = pending_;
        pending_.clear();
        return put_bytes(bytes, insert);
    }
    // The bytes cut short go in before the new one, which keeps the typed order; if one of them is
    // refused, that is the result even when b is taken.
    const result before = flush(insert);
    if (sequence_length(b) > 0) {
        pending_ = std::string(1, static_cast<char>(b));
        return worse(before, result::pending);
    }
    return worse(before, put_bytes(std::string(1, static_cast<char>(b)), insert));
}

prompt_field::result prompt_field::flush(bool insert) {
    result r = result::taken;
    const std::string bytes = pending_;
    pending_.clear();
    for (char b : bytes) r = worse(r, put_bytes(std::string(1, b), insert));
    return r;
}

prompt_field::result prompt_field::put_bytes(const std::string& bytes, bool insert) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const dos::utf8_unit u = dos::utf8_unit_at(p, bytes.size());
    // A joining mark costs bytes but no cells, so only the byte limit is checked, and the cursor
    // stays put.
    if (u.zero_width() && cursor_ > 0) {
        // It joins the character before the cursor, as it would on the page.
        if (static_cast<int>(byte_count() + bytes.size()) > max_bytes_) return result::refused;
        character& c = chars_[cursor_ - 1];
        c = make(c.bytes + bytes);
        return result::taken;
    }
    const character c = make(bytes);
    if (c.look.empty()) return result::refused; // an invisible character with nothing to join
    return put(c, insert);
}

prompt_field::result prompt_field::put(const character& c, bool insert) {
    const int need = static_cast<int>(c.look.size());
    if (static_cast<int>(byte_count() + c.bytes.size()) > max_bytes_) return result::refused;
    if (insert) {
        // With 29 of 30 cells used, a wide character is refused (31) and a narrow one returns
        // filled.
        if (cells() + need > max_cells_) return result::refused;
        chars_.insert(chars_.begin() + static_cast<long>(cursor_), c);
        ++cursor_;
        return cells() >= max_cells_ ? result::filled : result::taken;
    }
    if (cursor_ == chars_.size()) {
        if (cells() >= max_cells_) return result::full; // a full field takes no more, silently
        // One cell is left but the character needs two: unlike the full field above, this refusal
        // beeps.
        if (cells() + need > max_cells_) return result::refused;
        chars_.push_back(c);
    } else {
        const int now = static_cast<int>(chars_[cursor_].look.size());
        // Only the difference in width counts: in a full field of 30, wide over narrow would make
        // 31 and is refused.
        if (cells() - now + need > max_cells_) return result::refused;
        chars_[cursor_] = c;
    }
    ++cursor_;
    return result::taken;
}

// Moves and deletions leave pending_ alone, so call flush first, or a begun character lands at the
// new cursor.
void prompt_field::left() {
    if (cursor_ > 0) --cursor_;
}

void prompt_field::right() {
    if (cursor_ < chars_.size()) ++cursor_;
}

void prompt_field::del() {
    if (cursor_ < chars_.size()) chars_.erase(chars_.begin() + static_cast<long>(cursor_));
}

void prompt_field::backspace() {
    // Without this test the unsigned cursor would wrap below 0.
    if (cursor_ == 0) return;
    --cursor_;
    del();
}

int prompt_field::cells() const {
    int n = 0;
    for (const character& c : chars_) n += static_cast<int>(c.look.size());
    return n;
}

// Differs from cursor_ once a wide character precedes it: one wide and one narrow give 3 cells at
// cursor 2.
int prompt_field::cursor_cells() const {
    int n = 0;
    for (size_t i = 0; i < cursor_; ++i) n += static_cast<int>(chars_[i].look.size());
    return n;
}

size_t prompt_field::byte_count() const {
    size_t n = 0;
    for (const character& c : chars_) n += c.bytes.size();
    return n;
}

// Bytes still in pending_ are not included.
std::string prompt_field::text() const {
    std::string s;
    for (const character& c : chars_) s += c.bytes;
    return s;
}

std::vector<dos::text_cell> prompt_field::shown(uint8_t attr) const {
    std::vector<dos::text_cell> out;
    for (const character& c : chars_)
        for (dos::text_cell t : c.look) {
            // t is a copy, so the stored cells keep their own attribute.
            t.attr = attr;
            out.push_back(t);
        }
    return out;
}

} // namespace viewer
