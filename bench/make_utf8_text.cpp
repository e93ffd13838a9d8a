// Writes the benchmarks' UTF-8 text file: lines in turn of Latin-script
// prose with accents (Portuguese, French, German), Cyrillic (Russian), CJK
// (Chinese, and Japanese with kana) with full-width punctuation, emoji now and
// then, a few decomposed accents (combining marks); lengths as in
// make_text.cpp (a fifth wrap, a few very long), some TABs, LF and CR LF ends.
// The same file every time. With a SCRIPT (latin, greek, cyrillic, hebrew,
// arabic, cjk, emoji), every line is of that script; with "mixed", lines of
// all seven in turn, so that a rule fast on some scripts only shows it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

namespace {

const char* const latin[] = {
    "a",         "de",     "que",   "o",    "e",    "do",     "da",   "em",    "um",     "para",
    "é",         "com",    "não",   "uma",  "os",   "você",   "será", "mais",  "também", "então",
    "português", "le",     "la",    "et",   "à",    "être",   "très", "déjà",  "où",     "français",
    "noël",      "garçon", "der",   "die",  "und",  "über",   "für",  "schön", "größe",  "müssen",
    "straße",    "Ärger",  "index", "file", "2048", "buffer", "(n);", "café",  "naïve",
};
const char* const cyrillic[] = {
    "и",      "в",     "не",  "на",  "я",      "что",    "он",      "с",      "это",    "как",
    "по",     "но",    "они", "мы",  "Москва", "привет", "данные",  "файл",   "строка", "индекс",
    "читать", "очень", "всё", "ещё", "быстро", "текст",  "человек", "работа",
};
const char* const chinese[] = {
    "的", "一", "是",   "不",   "了",   "人",   "我",   "在",   "有", "他", "这", "中", "大", "来",
    "上", "国", "个",   "到",   "说",   "们",   "为",   "子",   "和", "你", "地", "出", "道", "也",
    "时", "年", "文件", "数据", "处理", "索引", "读取", "速度", "，", "。", "、", "“",  "”",
};
const char* const japanese[] = {
    "の",     "に",       "は",   "を",   "た",   "が",   "で",   "て",       "と",
    "し",     "れ",       "さ",   "ある", "いる", "する", "こと", "ファイル", "データ",
    "日本語", "テキスト", "読む", "速い", "、",   "。",   "「",   "」",       "ー",
};
const char* const greek[] = {
    "και",   "το",        "της",  "να",  "είναι",  "για",      "με",      "δεν",
    "στο",   "από",       "που",  "θα",  "αρχείο", "δεδομένα", "γρήγορα", "κείμενο",
    "Αθήνα", "ευχαριστώ", "ήταν", "όλα", "μόνο",   "ψυχή",     "Ελλάδα",  "ΐ",
};
// Hebrew without points, as it is mostly written, and now and then with them.
const char* const hebrew[] = {
    "של",   "את",  "על",    "זה",  "הוא", "לא", "קובץ", "נתונים", "מהיר", "שלום", "ירושלים",
    "טקסט", "ספר", "עברית", "אני", "היא", "גם", "כל",   "מה",     "אבל",  "שָׁלוֹם", "בְּרֵאשִׁית",
};
// Arabic without vowel marks, and a few with them.
const char* const arabic[] = {
    "في",   "من",    "على",     "أن",   "إلى",   "هذا",   "ملف", "بيانات",
    "سريع", "مرحبا", "العربية", "كتاب", "نص",    "قراءة", "مع",  "كان",
    "التي", "عن",    "لا",      "ما",   "مَرْحَبًا", "كِتَابٌ",  "۱۲۳", "،",
};
const char* const emoji_words[] = {
    "ok", "yes", "go", "😀",    "🎉",    "👍",    "🚀",    "❤️", "✅",        "🙂",
    "🌍",  "📁",   "🔥",  "🤔", "🥰", "🧡", "✨",    "⭐",      "👍🏽", "👨‍💻",
    "🇺🇳", "☕",   "⚡",  "😂",    "🙏",    "💯",    "🤖", "🦀",   "🫠",
};
const char* const emoji[] = {"😀", "🎉", "👍", "🚀", "❤", "✅", "🙂", "🌍", "📁", "🔥"};
// Decomposed accents, as some systems write file names and text.
const char* const decomposed[] = {"e\xcc\x81", "a\xcc\x80", "o\xcc\x88", "n\xcc\x83"};

uint64_t state = 0x9E3779B97F4A7C15u;
uint32_t next(uint32_t below) { // xorshift64*: fast, and the same file every time
    state ^= state >> 12, state ^= state << 25, state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Du) >> 32) % below;
}

template <size_t N> const char* pick(const char* const (&words)[N]) {
    return words[next(N)];
}

// Display columns of the line so far: the characters' cells, roughly (CJK
// two, the rest one); enough to choose line lengths.
size_t cells(const std::string& s, size_t from) {
    size_t n = 0;
    for (size_t i = from; i < s.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) == 0x80) continue;
        n += b >= 0xE3 && b <= 0xE9 ? 2 : 1;
    }
    return n;
}

enum script_kind {
    latin_script,
    cyrillic_script,
    chinese_script,
    japanese_script,
    greek_script,
    hebrew_script,
    arabic_script,
    emoji_script,
    cjk_script
};
// -1: the four scripts of the default file in turn; -2: the seven of
// "mixed" in turn; else one of them.
int chosen = -1;

// One line with its end.
void add_line(std::string& out) {
    const uint32_t kind = next(100);
    const size_t want = kind < 10   ? next(8)
                        : kind < 78 ? next(80)
                        : kind < 98 ? 80 + next(140)
                                    : 300 + next(900);
    const size_t start = out.size();
    if (next(6) == 0) out.append(1 + next(2), '\t');
    static const int mixed[] = {latin_script,  cyrillic_script, greek_script, hebrew_script,
                                arabic_script, cjk_script,      emoji_script};
    const int script = chosen == -1   ? static_cast<int>(next(4))
                       : chosen == -2 ? mixed[next(7)]
                                      : chosen;
    while (cells(out, start) < want) {
        switch (script) {
        case latin_script:
            out += next(50) == 0 ? pick(decomposed) : pick(latin);
            out += next(12) == 0 ? ", " : " ";
            break;
        case cyrillic_script:
            out += pick(cyrillic);
            out += next(10) == 0 ? ". " : " ";
            break;
        case chinese_script:
            out += pick(chinese);
            break;
        case japanese_script:
            out += pick(japanese);
            break;
        case greek_script:
            out += pick(greek);
            out += next(10) == 0 ? ". " : " ";
            break;
        case hebrew_script:
            out += pick(hebrew);
            out += " ";
            break;
        case arabic_script:
            out += pick(arabic);
            out += " ";
            break;
        case emoji_script:
            out += pick(emoji_words);
            out += next(3) == 0 ? " " : "";
            break;
        default: // cjk: Chinese and Japanese words in one line
            out += next(2) ? pick(chinese) : pick(japanese);
            break;
        }
        if (script != emoji_script && next(40) == 0) out += pick(emoji);
    }
    out += next(2) ? "\r\n" : "\n";
}

} // namespace

int main(int argc, char** argv) {
    const char* const names[] = {"latin",  "cyrillic", nullptr, nullptr, "greek",
                                 "hebrew", "arabic",   "emoji", "cjk"};
    if (argc == 4) {
        if (std::strcmp(argv[3], "mixed") == 0) chosen = -2;
        for (int i = 0; i < static_cast<int>(std::size(names)); ++i)
            if (names[i] && std::strcmp(argv[3], names[i]) == 0) chosen = i;
    }
    if ((argc != 3 && argc != 4) || (argc == 4 && chosen == -1)) {
        std::fprintf(
            stderr,
            "usage: %s FILE MEGABYTES [latin|greek|cyrillic|hebrew|arabic|cjk|emoji|mixed]\n",
            argv[0]);
        return 2;
    }
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return std::perror(argv[1]), 1;
    const uint64_t size = std::strtoull(argv[2], nullptr, 10) << 20;
    uint64_t written = 0;
    std::string chunk;
    while (written < size) {
        chunk.clear();
        while (chunk.size() < (1 << 20)) add_line(chunk);
        // Whole lines only: the file ends with a line's end, never inside a
        // character.
        const size_t n = static_cast<size_t>(std::min<uint64_t>(chunk.size(), size - written));
        const size_t cut = n < chunk.size() ? chunk.rfind('\n', n - 1) + 1 : n;
        if (std::fwrite(chunk.data(), 1, cut, f) != cut) return std::perror(argv[1]), 1;
        written += cut;
        if (cut < n) break;
    }
    if (std::fclose(f) != 0) return std::perror(argv[1]), 1;
    return 0;
}
