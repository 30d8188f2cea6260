/*
 * Converts between Windows-1252 bytes and UTF-16 text, one unit per byte either way. Only bytes
 * 0x80 to 0x9F differ from Latin-1: the table high holds their code units, and encoding searches
 * it for characters outside Latin-1.
 */
#include "phone/Windows1252.h"

#include <algorithm>
#include <array>

namespace orvanta {

namespace {

constexpr std::array<char16_t, 32> high = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, //
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, //
};

} // namespace

QString decodeWindows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : char16_t(b);
    }
    return text;
}

QByteArray encodeWindows1252(QStringView text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            *out++ = static_cast<char>(u);
            continue;
        }
        const auto* found = std::find(high.begin(), high.end(), u);
        *out++ = found != high.end() ? static_cast<char>(0x80 + (found - high.begin())) : '?';
    }
    return bytes;
}

} // namespace orvanta
