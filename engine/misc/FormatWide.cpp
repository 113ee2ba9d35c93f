/*
 * Formats wide text into a caller's bounded buffer in one pass over the format. Plain characters
 * and "%%" go straight to a Writer. Each other directive is parsed into a Directive and handed to
 * PutText, PutInt or PutFloat according to its conversion. The Writer owns the cursor and always
 * stops one short of capacity, so Finish has room for the terminator. Only %f goes through the C
 * library, using a directive rebuilt from the parsed parts; strings and ints are padded here.
 */
#include "engine/misc/FormatWide.h"

#include <cwchar>

namespace zq::misc {

namespace {

// Keeps the parsed numbers small enough to hand to the C library.
constexpr int kMaxField = 9999;
// The longest floating-point text taken from the C library.
constexpr size_t kFloatChars = 31;

// Writes one character at a time and stops at the last usable position, which the terminator keeps.
class Writer {
public:
    // m_Last is the terminator's slot, so capacity must be at least 1; FormatWideV returns before
    // building a Writer otherwise.
    Writer(wchar_t* out, size_t capacity) : m_Out(out), m_Last(capacity - 1) {}

    bool Full() const { return m_Pos >= m_Last; }
    void Put(wchar_t c)
    {
        // Characters past the last usable slot are dropped without a signal, so callers never have
        // to check room themselves.
        if (!Full())
            m_Out[m_Pos++] = c;
    }
    void Repeat(wchar_t c, size_t count)
    {
        for (; count && !Full(); --count)
            Put(c);
    }
    void Text(const wchar_t* text)
    {
        for (; *text && !Full(); ++text)
            Put(*text);
    }
    size_t Finish()
    {
        // m_Pos never passes m_Last, so the terminator always lands inside the buffer: capacity 4
        // takes at most 3 characters and the NUL at index 3.
        m_Out[m_Pos] = L'\0';
        return m_Pos;
    }

private:
    wchar_t* m_Out;
    size_t m_Last;
    size_t m_Pos = 0;
};

// hasWidth and hasPrecision are kept apart from the numbers because PutFloat must rebuild "%.0f"
// and "%f" differently, though both read precision 0.
struct Directive {
    bool zero = false;
    bool hasWidth = false;
    bool hasPrecision = false;
    int width = 0;
    int precision = 0;
    wchar_t conversion = 0;
};

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Saturates at every step, so the arithmetic stays small: "123456" reads 1, 12, 123, 1234, then
// 9999 twice, and p is left on the first non-digit.
int ReadNumber(const wchar_t*& p)
{
    int value = 0;
    for (; IsDigit(*p); ++p) {
        const int next = value * 10 + (*p - L'0');
        value = next > kMaxField ? kMaxField : next;
    }
    return value;
}

// Reads the directive after '%'; false when the format ends inside it.
bool ReadDirective(const wchar_t*& p, Directive& d)
{
    // Only one leading '0' is the flag; the digits after it are the width, so "%05d" gives zero
    // with width 5.
    if (*p == L'0') {
        d.zero = true;
        ++p;
    }
    d.hasWidth = IsDigit(*p);
    d.width = ReadNumber(p);
    if (*p == L'.') {
        ++p;
        d.hasPrecision = true;
        d.precision = ReadNumber(p);
    }
    // A single 'l' is skipped, so %ls and %s both take a wide text pointer.
    if (*p == L'l')
        ++p;
    // A NUL here ends the whole formatting, so the scan never reads past the format's terminator.
    if (!*p)
        return false;
    d.conversion = *p++;
    return true;
}

// The width is a minimum and the text is never cut; the zero flag and precision are ignored, so
// "%6s" of "abc" writes three spaces and then "abc".
void PutText(Writer& w, const Directive& d, const wchar_t* text)
{
    if (!text)
        text = L"(null)";
    const size_t length = std::wcslen(text);
    const size_t width = static_cast<size_t>(d.width);
    w.Repeat(L' ', width > length ? width - length : 0);
    w.Text(text);
}

// Digits are gathered least significant first and written in reverse; ten slots hold the ten
// digits of 2147483648.
void PutInt(Writer& w, const Directive& d, int value)
{
    // Unsigned magnitude so that INT_MIN converts too.
    unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    wchar_t digits[10];
    size_t count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);

    // The sign counts toward the width: -42 in "%05d" gives "-0042", and in "%5d" it gives "
    // -42".
    const size_t length = count + (value < 0 ? 1 : 0);
    const size_t width = static_cast<size_t>(d.width);
    const size_t padding = width > length ? width - length : 0;
    if (!d.zero)
        w.Repeat(L' ', padding);
    if (value < 0)
        w.Put(L'-');
    if (d.zero)
        w.Repeat(L'0', padding);
    while (count)
        w.Put(digits[--count]);
}

// Called only with ReadNumber results from 0 to 9999, so at most four digits are written and no
// terminator is added.
wchar_t* AppendNumber(wchar_t* p, int value)
{
    wchar_t digits[10];
    int count = 0;
    do {
        digits[count++] = static_cast<wchar_t>(L'0' + value % 10);
        value /= 10;
    } while (value);
    while (count)
        *p++ = digits[--count];
    return p;
}

void PutFloat(Writer& w, const Directive& d, double value)
{
    // Rebuilt from the parsed parts, which formats as the directive written ('l' has no effect on f).
    wchar_t directive[32];
    wchar_t* p = directive;
    *p++ = L'%';
    if (d.zero)
        *p++ = L'0';
    if (d.hasWidth)
        p = AppendNumber(p, d.width);
    if (d.hasPrecision) {
        *p++ = L'.';
        p = AppendNumber(p, d.precision);
    }
    *p++ = L'f';
    *p = L'\0';

    // A text longer than the work buffer comes back cut to it.
    wchar_t work[kFloatChars + 1] = {};
    std::swprintf(work, kFloatChars + 1, directive, value);
    // Forced so that Text stops inside work whatever swprintf left in the buffer.
    work[kFloatChars] = L'\0';
    w.Text(work);
}

} // namespace

// A null out or capacity 0 writes nothing and returns 0; a null format is read as empty, giving an
// empty string.
size_t FormatWideV(wchar_t* out, size_t capacity, const wchar_t* format, va_list args)
{
    if (!out || capacity == 0)
        return 0;
    Writer w(out, capacity);
    const wchar_t* p = format ? format : L"";
    // Once the buffer is full no further directive is parsed, so no more arguments are taken.
    while (*p && !w.Full()) {
        if (*p != L'%') {
            w.Put(*p++);
            continue;
        }
        ++p;
        if (*p == L'%') {
            w.Put(L'%');
            ++p;
            continue;
        }
        Directive d;
        // A format that ends inside a directive keeps what was written so far; Finish still
        // terminates it.
        if (!ReadDirective(p, d))
            break;
        switch (d.conversion) {
        case L's':
            PutText(w, d, va_arg(args, const wchar_t*));
            break;
        case L'd':
        case L'i':
            PutInt(w, d, va_arg(args, int));
            break;
        case L'f':
            PutFloat(w, d, va_arg(args, double));
            break;
        // The argument list is not advanced here, and any width is dropped: "%5x" writes just "x".
        default:
            w.Put(d.conversion);
            break;
        }
    }
    // The count excludes the terminator.
    return w.Finish();
}

size_t FormatWide(wchar_t* out, size_t capacity, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    const size_t written = FormatWideV(out, capacity, format, args);
    va_end(args);
    return written;
}

} // namespace zq::misc
