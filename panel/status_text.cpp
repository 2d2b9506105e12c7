#include "panel/status_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace panel {
namespace {

constexpr char16_t replacement = u'\uFFFD';

bool acts_on_layout(char16_t c)
{
    return (c >= 0x80 && c <= 0x9F)                          // C1 controls
           || c == 0x061C                                    // Arabic letter mark
           || c == 0x200E || c == 0x200F                     // left-to-right and right-to-left marks
           || (c >= 0x2028 && c <= 0x202E)                   // separators, embeddings, overrides
           || (c >= 0x2066 && c <= 0x2069);                  // isolates
}

bool high_surrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool low_surrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::u16string ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

std::u16string number(std::uint64_t n) { return ascii(std::to_string(n).c_str()); }

std::u16string two_digits(std::uint64_t n)
{
    char text[4];
    std::snprintf(text, sizeof text, "%02u", static_cast<unsigned>(n % 100));
    return ascii(text);
}

std::u16string duration(double seconds)
{
    if (!(seconds < 1e15))  // NaN or beyond anything a count can make
        return u"?";
    const auto whole = static_cast<std::uint64_t>(std::ceil(std::max(seconds, 0.0)));
    if (whole < 60)
        return number(whole) + u" s";
    if (whole < 3600)
        return number(whole / 60) + u" min " + two_digits(whole % 60) + u" s";
    if (whole < 86400)
        return number(whole / 3600) + u" h " + two_digits(whole / 60 % 60) + u" min";
    return number(whole / 86400) + u" d " + number(whole / 3600 % 24) + u" h";
}

}  // namespace

std::u16string shown_harmlessly(std::u16string_view text)
{
    std::u16string shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c < 0x20)
            shown += static_cast<char16_t>(0x2400 + c);
        else if (c == 0x7F)
            shown += u'\u2421';
        else if (acts_on_layout(c))
            shown += replacement;
        else if (high_surrogate(c) && i + 1 < text.size() && low_surrogate(text[i + 1])) {
            shown += c;
            shown += text[++i];
        } else if (high_surrogate(c) || low_surrogate(c))
            shown += replacement;
        else
            shown += c;
    }
    return shown;
}

double seconds_left(std::uint64_t done, std::uint64_t planned, double seconds_running, double word_seconds)
{
    if (done >= planned)
        return 0.0;
    double pace = word_seconds;
    if (done > 0 && seconds_running / static_cast<double>(done) > pace)
        pace = seconds_running / static_cast<double>(done);
    return static_cast<double>(planned - done) * pace;
}

std::u16string progress_text(std::uint64_t done, std::uint64_t planned, double seconds_left, std::size_t queued)
{
    std::u16string text = number(done) + u"/" + number(planned) + u" SLOV, ZBÝVÁ " + duration(seconds_left);
    if (queued > 0)
        text += u", ČEKÁ " + number(queued);
    return text;
}

}  // namespace panel
