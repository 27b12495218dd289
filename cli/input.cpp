// Instants in: the arguments, or the lines of standard input read in
// chunks and taken as views into them, each a decimal instant, "now", or an
// ISO 8601 or RFC 3339 time read by the library's parser.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

#include "cli/cli.h"

namespace ztime::cli {

namespace {

constexpr std::uint64_t LAST_INSTANT = 4294967295u;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trimmed(std::string_view line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && is_blank(line[begin])) ++begin;
    while (end > begin && is_blank(line[end - 1])) --end;
    return line.substr(begin, end - begin);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What the next line of standard input was.
enum class line_kind { text, too_long, holds_nul, end };

// Standard input read in chunks of a fixed size, one line at a time: a
// line that lies whole in a chunk is a view into it; one that crosses a
// chunk's end is gathered, and kept only up to INPUT_LINE_MAX bytes, so
// neither memory nor an echo grows with the input, whatever it holds.
class line_reader {
public:
    // The line, without its newline, in *line (valid until the next call);
    // a line past the bound keeps its first bytes only and is too_long. A
    // line with a NUL byte is holds_nul, *nul_at its first one (counted
    // from 1).
    line_kind next(std::string_view* line, std::size_t* nul_at) {
        gathered_.clear();
        *nul_at = 0;
        std::size_t length = 0;
        bool any = false;
        bool whole = false;
        for (;;) {
            if (next_ == end_ && !fill()) break;
            any = true;
            const char* start = chunk_ + next_;
            const std::size_t left = end_ - next_;
            const char* newline = static_cast<const char*>(std::memchr(start, '\n', left));
            const std::size_t piece = newline != nullptr ? std::size_t(newline - start) : left;
            if (*nul_at == 0) {
                const void* nul = std::memchr(start, '\0', piece);
                if (nul != nullptr) {
                    *nul_at = length + std::size_t(static_cast<const char*>(nul) - start) + 1;
                }
            }
            if (newline != nullptr && length == 0) {
                *line = std::string_view(start, piece < INPUT_LINE_MAX ? piece : INPUT_LINE_MAX);
                length = piece;
                next_ += piece + 1;
                whole = true;
                break;
            }
            const std::size_t room = INPUT_LINE_MAX - std::min(gathered_.size(), INPUT_LINE_MAX);
            gathered_.append(start, std::min(room, piece));
            length += piece;
            next_ += piece;
            if (newline != nullptr) {
                ++next_;
                break;
            }
        }
        if (!any) return line_kind::end;
        if (!whole) *line = gathered_;
        if (length > INPUT_LINE_MAX) return line_kind::too_long;
        return *nul_at != 0 ? line_kind::holds_nul : line_kind::text;
    }

private:
    bool fill() {
        next_ = 0;
        end_ = std::fread(chunk_, 1, sizeof chunk_, stdin);
        return end_ > 0;
    }

    char chunk_[65536];
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    std::string gathered_;  // a line that crosses a chunk's end
};

constexpr char NOT_AN_INSTANT[] = "is not an instant (0 to 4294967295, or now)";

// The complaint's words after the echo: the parser's for a text meant as
// an ISO time, else what an instant is.
std::string not_an_instant(const invocation& call, std::string_view text) {
    if (!looks_like_iso_time(text)) return NOT_AN_INSTANT;
    char why[256];
    describe(read_iso_instant(call, text), why, sizeof why);
    return std::string("is not an instant: ") + why;
}

// A decimal instant, "now", or an ISO time.
bool instant_of(const invocation& call, std::string_view text, time_t* instant) {
    if (parse_instant(text, instant)) return true;
    if (!looks_like_iso_time(text)) return false;
    const text_reading reading = read_iso_instant(call, text);
    *instant = reading.instant;
    return bool(reading);
}

}  // namespace

bool parse_instant(std::string_view text, time_t* instant) {
    // @N, as date -d reads it; "@now" is no instant.
    if (!text.empty() && text[0] == '@') {
        text.remove_prefix(1);
        if (text.empty() || !is_digit(text[0])) return false;
    }
    if (text.empty()) return false;
    std::uint64_t value = 0;
    for (char c : text) {
        if (!is_digit(c)) {
            if (text != "now") return false;
            // The host's time_t may be signed and wider than 32 bits.
            std::time_t host_now = std::time(nullptr);
            if (host_now < 0 || std::uint64_t(host_now) > LAST_INSTANT) return false;
            *instant = time_t(host_now);
            return true;
        }
        value = value * 10 + std::uint64_t(c - '0');
        if (value > LAST_INSTANT) return false;
    }
    *instant = time_t(value);
    return true;
}

bool parse_instant(const char* text, time_t* instant) {
    return parse_instant(std::string_view(text), instant);
}

bool looks_like_iso_time(std::string_view text) {
    std::size_t digits = 0;
    while (digits < text.size() && is_digit(text[digits])) ++digits;
    if (digits == text.size() || digits < 4) return false;
    const char after = text[digits];
    if (after == 'T' || after == 't') return true;
    return digits == 4 && (after == '-' || after == 'W');
}

text_reading read_iso_instant(const invocation& call, std::string_view text) {
    static const zone utc;
    const zone* readings = reading_zone(call);
    return parse_iso8601(readings != nullptr ? *readings : utc, text);
}

int convert_line(const invocation& call, long number, std::string_view line,
                 int (*each_instant)(const invocation& call, time_t instant)) {
    std::string_view text = trimmed(line);
    if (text.empty()) return STATUS_OK;
    time_t instant;
    if (!instant_of(call, text, &instant)) {
        return complain(call.subcommand, "line %ld: '%s' %s", number,
                        escaped(std::string(text)).c_str(), not_an_instant(call, text).c_str());
    }
    return each_instant(call, instant);
}

int for_each_instant(const invocation& call, std::size_t first,
                     int (*each_instant)(const invocation& call, time_t instant),
                     batch_handler each_batch) {
    int status = STATUS_OK;
    time_t instant;
    if (call.arguments.size() > first) {
        for (std::size_t i = first; i < call.arguments.size(); ++i) {
            const char* argument = call.arguments[i];
            if (!instant_of(call, argument, &instant)) {
                status = worse(status, complain(call.subcommand, "'%s' %s",
                                                escaped(argument).c_str(),
                                                not_an_instant(call, argument).c_str()));
                continue;
            }
            status = worse(status, each_instant(call, instant));
        }
        return status;
    }
    if (call.now_on_terminal && ::isatty(STDIN_FILENO)) {
        // Nobody is going to type instants: a terminal asks for now, as date does.
        if (!parse_instant("now", &instant)) {
            return report_failure(call.subcommand, "the host clock lies outside 1970..2106");
        }
        return each_instant(call, instant);
    }
    static time_t pending[INPUT_BATCH];
    std::size_t pending_count = 0;
    auto hand_over = [&] {
        if (pending_count != 0) status = worse(status, each_batch(call, pending, pending_count));
        pending_count = 0;
    };
    static line_reader input;
    std::string_view line;
    std::size_t nul_at = 0;
    for (long number = 1;; ++number) {
        line_kind kind = input.next(&line, &nul_at);
        if (kind == line_kind::end) break;
        if (each_batch != nullptr) {
            // An instant joins the run; anything else hands the run over first.
            if (kind == line_kind::text) {
                std::string_view text = trimmed(line);
                if (text.empty()) continue;
                if (instant_of(call, text, &instant)) {
                    pending[pending_count++] = instant;
                    if (pending_count == INPUT_BATCH) hand_over();
                    continue;
                }
            }
            hand_over();
        }
        if (kind == line_kind::too_long) {
            status = worse(status, complain(call.subcommand,
                                            "line %ld: longer than %zu bytes, not read "
                                            "(it begins '%s')",
                                            number, INPUT_LINE_MAX,
                                            escaped(std::string(line.substr(0, 32))).c_str()));
            continue;
        }
        if (kind == line_kind::holds_nul) {
            status = worse(status, complain(call.subcommand,
                                            "line %ld: holds a NUL byte at byte %zu: '%s' %s",
                                            number, nul_at, escaped(std::string(line)).c_str(),
                                            NOT_AN_INSTANT));
            continue;
        }
        status = worse(status, convert_line(call, number, line, each_instant));
    }
    if (each_batch != nullptr) hand_over();
    return status;
}

}  // namespace ztime::cli
