// Reading instants from the arguments or standard input, the convert
// columns, and the one-line complaints on standard error.
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cstring>
#include <algorithm>

#include <unistd.h>

#include "cli/cli.h"
#include "posix/posix_state.h"
#include "reader/load_context.h"
#include "values/zone_value.h"
#include "zone/zone_rules.h"

namespace ztime::cli {

namespace {

constexpr std::uint64_t LAST_INSTANT = 4294967295u;

int say(int status, const char* subcommand, const char* format, std::va_list arguments) {
    std::fflush(stdout);
    std::fprintf(stderr, "ztime%s%s: ", subcommand != nullptr ? " " : "",
                 subcommand != nullptr ? subcommand : "");
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    return status;
}

int tell(int status, const char* subcommand, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int tell(int status, const char* subcommand, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    say(status, subcommand, format, arguments);
    va_end(arguments);
    return status;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string trimmed(const std::string& line) {
    std::size_t begin = 0;
    std::size_t end = line.size();
    while (begin < end && is_blank(line[begin])) ++begin;
    while (end > begin && is_blank(line[end - 1])) --end;
    return line.substr(begin, end - begin);
}

int worse(int first, int second) { return first > second ? first : second; }

}  // namespace

int complain(const char* subcommand, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    int status = say(STATUS_USAGE, subcommand, format, arguments);
    va_end(arguments);
    return status;
}

int report_failure(const char* subcommand, const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    int status = say(STATUS_FAILED, subcommand, format, arguments);
    va_end(arguments);
    return status;
}

int set_variable(const char* subcommand, const char* name, const char* value) {
    std::string setting = std::string(name) + "=" + value;
    if (ztime::putenv(setting.c_str()) != 0) {
        return report_failure(subcommand, "cannot set %s", name);
    }
    return STATUS_OK;
}

bool parse_instant(const char* text, time_t* instant) {
    if (std::string(text) == "now") {
        // The host's time_t may be signed and wider than 32 bits.
        std::time_t host_now = std::time(nullptr);
        if (host_now < 0 || std::uint64_t(host_now) > LAST_INSTANT) return false;
        *instant = time_t(host_now);
        return true;
    }
    if (*text == '\0') return false;
    std::uint64_t value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return false;
        value = value * 10 + std::uint64_t(*p - '0');
        if (value > LAST_INSTANT) return false;
    }
    *instant = time_t(value);
    return true;
}

bool parse_int(const char* text, int* value) {
    // strtol would skip leading blanks; an argument with them is no number.
    if (*text == '\0' || is_blank(*text)) return false;
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(text, &end, 10);
    if (*end != '\0' || errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX) return false;
    *value = int(parsed);
    return true;
}

namespace {

// What the next line of standard input was.
enum class line_kind { text, too_long, holds_nul, end };

// Standard input read in chunks of a fixed size, one line at a time: a line
// is kept only up to INPUT_LINE_MAX bytes, so neither memory nor an echo
// grows with the input, whatever it holds.
class line_reader {
public:
    // The line, without its newline, in *line; a line past the bound keeps
    // its first bytes only and is too_long. A line with a NUL byte is
    // holds_nul, *nul_at its first one (counted from 1).
    line_kind next(std::string* line, std::size_t* nul_at) {
        line->clear();
        *nul_at = 0;
        bool too_long = false;
        bool any = false;
        for (;;) {
            if (next_ == end_ && !fill()) break;
            any = true;
            const char* newline = static_cast<const char*>(
                std::memchr(chunk_ + next_, '\n', end_ - next_));
            std::size_t stop = newline != nullptr ? std::size_t(newline - chunk_) : end_;
            for (std::size_t i = next_; i < stop; ++i) {
                if (chunk_[i] == '\0' && *nul_at == 0) *nul_at = line_length_ + (i - next_) + 1;
            }
            std::size_t room = INPUT_LINE_MAX - std::min(line->size(), INPUT_LINE_MAX);
            std::size_t taken = std::min(room, stop - next_);
            if (taken < stop - next_) too_long = true;
            line->append(chunk_ + next_, taken);
            line_length_ += stop - next_;
            next_ = stop;
            if (newline != nullptr) {
                ++next_;
                break;
            }
        }
        line_length_ = 0;
        if (!any) return line_kind::end;
        if (too_long) return line_kind::too_long;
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
    std::size_t line_length_ = 0;  // bytes of the current line seen so far
};

constexpr char NOT_AN_INSTANT[] = "is not an instant (0 to 4294967295, or now)";

}  // namespace

int convert_line(const invocation& call, long number, const std::string& line,
                 int (*each_instant)(const invocation& call, time_t instant)) {
    std::string text = trimmed(line);
    if (text.empty()) return STATUS_OK;
    time_t instant;
    if (!parse_instant(text.c_str(), &instant)) {
        return complain(call.subcommand, "line %ld: '%s' %s", number, escaped(text).c_str(),
                        NOT_AN_INSTANT);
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
            if (!parse_instant(argument, &instant)) {
                status = worse(status, complain(call.subcommand, "'%s' %s",
                                                escaped(argument).c_str(), NOT_AN_INSTANT));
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
    std::vector<time_t> pending;
    auto hand_over = [&] {
        if (!pending.empty()) {
            status = worse(status, each_batch(call, pending.data(), pending.size()));
        }
        pending.clear();
    };
    static line_reader input;
    std::string line;
    std::size_t nul_at = 0;
    for (long number = 1;; ++number) {
        line_kind kind = input.next(&line, &nul_at);
        if (kind == line_kind::end) break;
        if (each_batch != nullptr) {
            // An instant joins the run; anything else hands the run over first.
            if (kind == line_kind::text) {
                std::string text = trimmed(line);
                if (text.empty()) continue;
                if (parse_instant(text.c_str(), &instant)) {
                    pending.push_back(instant);
                    if (pending.size() == INPUT_BATCH) hand_over();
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
                                            escaped(line.substr(0, 32)).c_str()));
            continue;
        }
        if (kind == line_kind::holds_nul) {
            status = worse(status, complain(call.subcommand,
                                            "line %ld: holds a NUL byte at byte %zu: '%s' %s",
                                            number, nul_at, escaped(line).c_str(),
                                            NOT_AN_INSTANT));
            continue;
        }
        status = worse(status, convert_line(call, number, line, each_instant));
    }
    if (each_batch != nullptr) hand_over();
    return status;
}

const zone* reading_zone(const invocation& call) {
    static zone readings;
    if (!call.utc) {
        // localtime's selection, then its rule set.
        time_t first = 0;
        ztime::localtime(&first);
        rules_of(readings) = local_rules;
        return &readings;
    }
    time_t first = 0;
    ztime::gmtime(&first);
    // gmtime splits with offset 0 and names the first abbreviation; a zone
    // value reads the same from a rule set of that one type.
    const local_time_type& type = utc_rules.types[0];
    if (utc_rules.transition_count != 0 || utc_rules.type_count != 1 || type.utc_offset != 0 ||
        type.is_dst != 0 || type.abbrev_index != 0) {
        return nullptr;
    }
    rules_of(readings) = utc_rules;
    return &readings;
}

void print_reading(time_t instant, const tm& reading) {
    std::printf("%lu\t%s\t%s\t%d\t%d\t%d\t%d\n", static_cast<unsigned long>(instant),
                reading_text(reading).c_str(),
                reading.tm_zone_name != nullptr ? reading.tm_zone_name : "",
                reading.tm_utc_offset, reading.tm_isdst, reading.tm_wday, reading.tm_yday);
}

const tm* reading_of(const invocation& call, time_t instant) {
    return call.utc ? ztime::gmtime(&instant) : ztime::localtime(&instant);
}

std::string escaped(const std::string& text) {
    static constexpr char HEX_DIGITS[] = "0123456789abcdef";
    std::string shown;
    shown.reserve(text.size());
    for (char c : text) {
        unsigned char byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                shown += "\\\\";
                continue;
            case '\n':
                shown += "\\n";
                continue;
            case '\t':
                shown += "\\t";
                continue;
            case '\r':
                shown += "\\r";
                continue;
            default:
                break;
        }
        if (byte < 0x20 || byte >= 0x7f) {
            shown += "\\x";
            shown += HEX_DIGITS[byte >> 4];
            shown += HEX_DIGITS[byte & 0xf];
        } else {
            shown += c;
        }
    }
    return shown;
}

std::string reading_text(const tm& reading) {
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", reading.tm_year + 1900,
                  reading.tm_mon + 1, reading.tm_mday, reading.tm_hour, reading.tm_min,
                  reading.tm_sec);
    return text;
}

bool fell_back_to_utc(const std::vector<selection_step>& steps) {
    const char* value = ztime::getenv("TZ");
    if (value == nullptr || *value == '\0') return false;
    for (const selection_step& step : steps) {
        if (step.kind == zone_event_kind::utc_fallback) return true;
    }
    return false;
}

namespace {

// The text between single quotes, as a POSIX shell reads it back.
std::string shell_quoted(const char* text) {
    std::string quoted = "'";
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '\'') {
            quoted += "'\\''";
        } else {
            quoted += (*p >= ' ' && *p <= '~') ? *p : '?';
        }
    }
    return quoted + "'";
}

}  // namespace

int check_fallback(const invocation& call, const std::vector<selection_step>& steps) {
    if (!fell_back_to_utc(steps)) return STATUS_OK;
    const char* value = ztime::getenv("TZ");
    std::string command = "ztime explain";
    if (call.zone_dir_option != nullptr) {
        command += " --zonedir " + shell_quoted(call.zone_dir_option);
    }
    if (call.embedded_zones) command += " --tzdb embedded";
    command += " " + shell_quoted(value);
    int status = tell(call.strict ? STATUS_NO_ZONE : STATUS_OK, call.subcommand,
                      "%sTZ %s selects no zone, so UTC is used (see why: %s)",
                      call.strict ? "" : "warning: ", shell_quoted(value).c_str(),
                      command.c_str());
    std::string hint = did_you_mean(suggestions_for(call, value));
    if (!hint.empty()) tell(status, call.subcommand, "%s", hint.c_str());
    return status;
}

}  // namespace ztime::cli
