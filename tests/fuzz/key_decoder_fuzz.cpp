// Any bytes a terminal may send, split across reads at any points and with
// any pauses between them: every key the decoder reports is a key code of the
// PC keyboard, every mouse report names a button and a cell from 1, the
// driver keeps the pointer on the screen, and nothing stays pending once the
// Esc timeout has passed. Reads that follow each other faster than the
// timeout decode exactly as the same bytes in one read.
// This target has no reference decoder: it checks those properties, not
// which key a sequence is (the key decoder's unit tests hold tables of
// sequences and their keys for that).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/keycodes.h"
#include "platform/mem/mem_platform.h"
#include "platform/mouse_driver.h"

namespace {

void fail(const char* what, unsigned value) {
    std::fprintf(stderr, "key decoder: %s (0x%04X)\n", what, value);
    std::abort();
}

// Every code the PC keyboard produces on the US layout: each key with no
// shift key, Shift, Ctrl or Alt, and any character typed by its code (Alt
// with the keypad), whose scan code is 0: so come the bytes of UTF-8 text.
const std::set<uint16_t>& known_keys() {
    static const std::set<uint16_t> keys = [] {
        std::set<uint16_t> k;
        for (int ch = 0; ch < 256; ++ch) {
            k.insert(dos::key_for_ascii(static_cast<unsigned char>(ch)));
            k.insert(dos::alt_key_for_ascii(static_cast<unsigned char>(ch)));
            if (ch > 0) k.insert(static_cast<uint16_t>(ch));
        }
        for (int key = 0; key <= static_cast<int>(dos::special_key::del); ++key)
            for (unsigned mods = 0; mods < 8; ++mods)
                k.insert(dos::special_key_code(static_cast<dos::special_key>(key), mods));
        // Shift-Tab, Ctrl-Tab, Ctrl-Enter, Ctrl-Backspace.
        for (uint16_t code : {0x0F00, 0x9400, 0x1C0A, 0x0E7F}) k.insert(code);
        k.erase(0);
        return k;
    }();
    return keys;
}

struct decoded {
    std::vector<dos::input_event> events;
    bool operator==(const decoded& o) const {
        if (events.size() != o.events.size()) return false;
        for (size_t i = 0; i < events.size(); ++i) {
            const dos::input_event &a = events[i], &b = o.events[i];
            if (a.kind != b.kind || a.code != b.code || a.button != b.button || a.down != b.down ||
                a.col != b.col || a.row != b.row)
                return false;
        }
        return true;
    }
};

void take(dos::key_decoder& d, decoded* out) {
    dos::input_event e;
    while (d.next(&e)) out->events.push_back(e);
}

// The event as the terminal backend passes it on, and what the driver then
// says of the pointer.
void check_event(const dos::input_event& e, int rows) {
    if (e.kind == dos::input_event::key) {
        if (!known_keys().count(e.code)) fail("a key code no key produces", e.code);
        return;
    }
    if (e.button < 0 || e.button > 2) fail("a mouse button beyond the third", e.button);
    if (e.col < 1 || e.row < 1) fail("a mouse cell before the first", e.col < 1 ? e.col : e.row);
    dos::mouse_driver_event(e.button, e.down, e.col, e.row);
    dos::mouse_regs r;
    r.ax = 3;
    dos::int33(r);
    // Pixels, 8 to a cell.
    if (r.cx < 0 || r.cx / 8 >= dos::screen_width) fail("the pointer right of the screen", r.cx);
    if (r.dx < 0 || r.dx / 8 >= rows) fail("the pointer below the screen", r.dx);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    // How the run is set up and how the bytes are cut come from the input's
    // end; the bytes themselves from its start.
    const bool utf8 = in.ConsumeBool();
    const int rows_available = in.PickValueInArray({25, 43, 50});

    memplat::config c;
    c.rows_available = rows_available;
    memplat::reset(c);
    dos::textmode(rows_available == 25 ? dos::C80 : dos::C4350);
    dos::text_info ti;
    dos::gettextinfo(&ti);
    dos::mouse_regs reset;
    dos::int33(reset); // the driver takes the screen's size

    dos::key_decoder split(utf8), whole(utf8);
    decoded got, all_at_once;
    std::vector<uint8_t> bytes;
    int64_t now = 1000;
    bool quick = true; // every pause shorter than the Esc timeout
    while (in.remaining_bytes() > 0) {
        const size_t n = in.ConsumeIntegralInRange<size_t>(1, 48);
        const int pause = in.ConsumeIntegralInRange<int>(0, 2 * dos::key_decoder::esc_timeout_ms);
        std::vector<uint8_t> read = in.ConsumeBytes<uint8_t>(n);
        if (read.empty()) break;
        if (!bytes.empty()) {
            now += pause;
            if (pause >= dos::key_decoder::esc_timeout_ms) quick = false;
        }
        // The terminal settles what has waited too long before it reads.
        split.expire(now);
        split.feed(read.data(), read.size(), now);
        bytes.insert(bytes.end(), read.begin(), read.end());
        take(split, &got);
    }
    now += dos::key_decoder::esc_timeout_ms;
    split.expire(now);
    take(split, &got);
    if (split.ms_to_expiry(now) != -1) fail("bytes still pending after the timeout", 0);

    for (const dos::input_event& e : got.events) check_event(e, ti.screenheight);

    if (quick) {
        whole.feed(bytes.data(), bytes.size(), 1000);
        whole.expire(now);
        take(whole, &all_at_once);
        if (!(got == all_at_once)) fail("the split of the reads changed the keys", 0);
    }
    return 0;
}
