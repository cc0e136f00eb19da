/*
 * Keeps the details of the current input in fixed static buffers, so a signal handler can describe
 * a failure without allocating memory. Control runs from install, which formats the names and
 * registers the handlers, through starting and finished around each call of the target, to report,
 * which onSignal and onSanitizerDeath share. The snprintf formatting is done ahead of a failure,
 * and the report only passes ready text to put. A null inputData means that no input is running.
 */
#include "FindingReport.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Present when a sanitizer runtime is linked in (weak: absent in a plain build).
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

// GCC links UBSan as a runtime of its own, whose exit on a finding skips the death callback set
// above (that one is AddressSanitizer's): have it abort instead, so the SIGABRT handler reports.
// UBSAN_OPTIONS still overrides this.
extern "C" const char* __ubsan_default_options() { return "abort_on_error=1"; }

namespace sayloft::fuzz::finding {

namespace {

char target[128];
char savedAs[192];
char origin[256];
const uint8_t* inputData = nullptr;
std::size_t inputSize = 0;
unsigned timeout = 0;
// Lets one report through per process: when a sanitizer's death callback is followed by an abort,
// the second entry adds nothing.
volatile sig_atomic_t reported = 0;

void put(const char* text, std::size_t length)
{
    // write may take fewer bytes than asked, so the loop continues where it stopped. An error
    // drops the rest of the text.
    while (length > 0) {
        const ssize_t written = ::write(STDERR_FILENO, text, length);
        if (written <= 0)
            return;
        text += written;
        length -= static_cast<std::size_t>(written);
    }
}

void put(const char* text) { put(text, std::strlen(text)); }

void putNumber(std::size_t value)
{
    // A 64-bit size has at most 20 digits. They are filled in from the end: 305 puts 5, 0 and 3 at
    // indexes 23, 22 and 21. The do loop still writes one digit for 0.
    char digits[24];
    std::size_t at = sizeof digits;
    do {
        digits[--at] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    put(digits + at, sizeof digits - at);
}

// As a C string literal: printable ASCII as it is, the rest as escapes.
void putEscapedInput()
{
    static const char hex[] = "0123456789abcdef";
    put("\"");
    for (std::size_t i = 0; i < inputSize; ++i) {
        const uint8_t byte = inputData[i];
        char escaped[4] = {'\\', 0, 0, 0};
        if (byte == '"' || byte == '\\') {
            escaped[1] = static_cast<char>(byte);
            put(escaped, 2);
        } else if (byte == '\n') {
            put("\\n");
        } else if (byte == '\t') {
            put("\\t");
        } else if (byte >= 0x20 && byte < 0x7F) {
            put(reinterpret_cast<const char*>(&byte), 1);
        } else {
            // Two hex digits even for small values, high half first: byte 0x01 becomes \x01 and
            // 0xE2 becomes \xe2.
            escaped[1] = 'x';
            escaped[2] = hex[byte >> 4];
            escaped[3] = hex[byte & 0xF];
            put(escaped, 4);
        }
    }
    put("\"");
}

void saveInput()
{
    // O_TRUNC matters because the name is the same for each finding of a target: a shorter input
    // must not keep the tail of an earlier one.
    const int fd = ::open(savedAs, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        put("  (could not save it as ");
        put(savedAs);
        put(")\n");
        return;
    }
    std::size_t done = 0;
    while (done < inputSize) {
        const ssize_t written = ::write(fd, inputData + done, inputSize - done);
        if (written <= 0)
            break;
        done += static_cast<std::size_t>(written);
    }
    ::close(fd);
    put("  saved as ");
    put(savedAs);
    put(" (replay: scripts/fuzz.sh builds build-fuzz/");
    put(target);
    put("; run it with that file)\n");
}

void report(const char* reason)
{
    if (reported)
        return;
    reported = 1;
    put("\n==== fuzz finding in ");
    put(target);
    put(": ");
    put(reason);
    put("\n");
    // Tests the pointer and not the size: the driver allocates at least one byte even for an empty
    // input, so that one is reported as 0 bytes.
    if (!inputData) {
        put("  (outside any input)\n");
        return;
    }
    put("  input: ");
    put(origin);
    put(", ");
    putNumber(inputSize);
    put(" bytes\n  ");
    putEscapedInput();
    put("\n");
    saveInput();
}

void onSignal(int signal)
{
    if (signal == SIGALRM) {
        report("the input ran past the time limit");
    } else if (signal == SIGABRT) {
        report("abort (a broken check, or a sanitizer report above)");
    } else {
        report("crash (signal)");
    }
    ::_exit(1);
}

// Returns after reporting and leaves ending the process to the sanitizer runtime, unlike onSignal,
// which exits with status 1 itself.
void onSanitizerDeath() { report("sanitizer report above"); }

} // namespace

void install(const char* targetName, unsigned timeoutSeconds)
{
    std::snprintf(target, sizeof target, "%s", targetName);
    std::snprintf(savedAs, sizeof savedAs, "finding-%s", targetName);
    timeout = timeoutSeconds;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGABRT, &action, nullptr);
    sigaction(SIGALRM, &action, nullptr);
    if (__sanitizer_set_death_callback) {
        // The sanitizer's own handlers catch the crash signals and report first.
        __sanitizer_set_death_callback(onSanitizerDeath);
    } else {
        sigaction(SIGSEGV, &action, nullptr);
        sigaction(SIGBUS, &action, nullptr);
        sigaction(SIGFPE, &action, nullptr);
        sigaction(SIGILL, &action, nullptr);
    }
}

void starting(const uint8_t* data, std::size_t size, const char* inputOrigin)
{
    // The origin text is copied, cut at 255 characters, while the input bytes are only pointed to.
    std::snprintf(origin, sizeof origin, "%s", inputOrigin);
    inputData = data;
    inputSize = size;
    // Armed last, so an alarm that expires finds the new input already recorded. A timeout of 0
    // sets no alarm.
    if (timeout > 0)
        ::alarm(timeout);
}

void finished()
{
    // Cancelled before the input is cleared, so an alarm cannot arrive in between and be reported
    // as outside any input.
    if (timeout > 0)
        ::alarm(0);
    inputData = nullptr;
    inputSize = 0;
}

} // namespace sayloft::fuzz::finding
