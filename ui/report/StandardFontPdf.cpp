/*
 * Writes a PDF 1.4 file by hand whose text uses only the standard Type 1 fonts in WinAnsi
 * encoding, so no font data is embedded. Objects are numbered in the order they are created, with
 * the catalog, page tree, resources and info reserved as 1 to 4 and written last, while m_offsets
 * records each object's byte offset for the cross-reference table. Calls must run beginPage, the
 * drawing calls and endPage for each page, then finish once; drawing appends to the page's content
 * stream, which endPage compresses and writes out. Fill, stroke, line width, font and text mode
 * are remembered so that repeated operators are left out.
 */
#include "ui/report/StandardFontPdf.h"

#include <QFont>
#include <QFontInfo>
#include <QIODevice>

#include <cmath>

namespace orvanta {
namespace {

// Indexed by familyGroup's base plus 1 for bold and 2 for italic, so each group of four runs
// regular, bold, italic, bold italic; the index is also the resource name /F<n>.
constexpr const char* kFontNames[12] = {
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
};

// Families drawn with the widths of Helvetica, Times and Courier: the standard fonts show them
// where they were measured.
int familyGroup(const QString& family)
{
    static const QStringList helvetica{QStringLiteral("arial"), QStringLiteral("helvetica"),
                                       QStringLiteral("liberation sans"), QStringLiteral("arimo"),
                                       QStringLiteral("nimbus sans"), QStringLiteral("nimbus sans l")};
    static const QStringList times{QStringLiteral("times new roman"), QStringLiteral("times"),
                                   QStringLiteral("liberation serif"), QStringLiteral("tinos"),
                                   QStringLiteral("nimbus roman"), QStringLiteral("nimbus roman no9 l")};
    static const QStringList courier{QStringLiteral("courier new"), QStringLiteral("courier"),
                                     QStringLiteral("liberation mono"), QStringLiteral("cousine"),
                                     QStringLiteral("nimbus mono ps"), QStringLiteral("nimbus mono l")};
    // Matched case-insensitively and only in full; any other family gives -1.
    const QString f = family.toLower();
    if (helvetica.contains(f))
        return 0;
    if (times.contains(f))
        return 4;
    if (courier.contains(f))
        return 8;
    return -1;
}

// WinAnsi's characters between 0x80 and 0x9f.
constexpr char16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The WinAnsi byte of a character, or -1. Line breaks and tabs become spaces, as a one-line
// cell shows them.
int winAnsi(char16_t c)
{
    if (c == u'\t' || c == u'\n' || c == u'\r')
        return ' ';
    // Printable ASCII and the upper half of Latin-1 keep their own byte values in WinAnsi; other
    // control characters and 0x7f have no byte.
    if ((c >= 0x20 && c < 0x7f) || (c >= 0xa0 && c <= 0xff))
        return int(c);
    // Zero entries in kHigh are gaps, and the c != 0 test keeps U+0000 from matching them.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c && c != 0)
            return 0x80 + i;
    }
    return -1;
}

// Whole values print without decimals, others with three: 12.0000001 gives 12 and 0.5 gives 0.500,
// which keeps the content stream short.
QByteArray number(double value)
{
    const double rounded = std::round(value);
    if (std::abs(value - rounded) < 1e-6)
        return QByteArray::number(qint64(rounded));
    return QByteArray::number(value, 'f', 3);
}

// Components are rounded to thousandths before printing, so pure red comes out as 1 0 0.
QByteArray colour(const QColor& c)
{
    return number(std::round(c.redF() * 1000) / 1000) + ' ' + number(std::round(c.greenF() * 1000) / 1000) + ' ' +
           number(std::round(c.blueF() * 1000) / 1000);
}

// Each UTF-16 unit becomes four hex digits: "Ab" gives <FEFF00410062>.
QByteArray textString(const QString& text)
{
    // UTF-16 with its byte order mark: the document information's text strings.
    QByteArray out("<FEFF");
    for (const QChar c : text)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

// Page coordinates (dots, y down) to the PDF's points; written once at each page's start.
constexpr int kObjCatalog = 1;
constexpr int kObjPageTree = 2;
constexpr int kObjResources = 3;
constexpr int kObjInfo = 4;

} // namespace

std::optional<int> StandardFontPdf::fontFor(const QFont& font)
{
    // The family the text was measured with, not only the one asked for: a system without a
    // metric-compatible face would have measured with other widths.
    const int asked = familyGroup(font.family());
    const int measured = familyGroup(QFontInfo(font).family());
    // Both must fall in the same group: a family outside the three groups, or one resolved to a
    // face of another group, gives nullopt.
    if (asked < 0 || measured != asked)
        return std::nullopt;
    // Times bold italic gives 4 + 1 + 2 = 7, Times-BoldItalic.
    return asked + (font.bold() ? 1 : 0) + (font.italic() ? 2 : 0);
}

// True only when every character has a WinAnsi byte; an empty text is encodable.
bool StandardFontPdf::encodable(QStringView text)
{
    for (const QChar c : text) {
        if (winAnsi(c.unicode()) < 0)
            return false;
    }
    return true;
}

// The body of a PDF literal string: each character's WinAnsi byte, with parentheses and backslash
// escaped, so a(b becomes a\(b; a character with no byte becomes '?'.
QByteArray StandardFontPdf::literal(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        const int b = winAnsi(c.unicode());
        if (b == '(' || b == ')' || b == '\\')
            out += '\\';
        out += char(b < 0 ? '?' : b);
    }
    return out;
}

// m_scale turns dots into points: at 1200 dots per inch one dot is 0.06 points.
StandardFontPdf::StandardFontPdf(QIODevice& out, double dotsPerInch, const QString& title)
    : m_out(out)
    , m_scale(72.0 / dotsPerInch)
    , m_title(title)
{
    // Objects 1 to 4 are reserved up front with offset -1; finish writes them and fills in their
    // offsets.
    m_offsets.resize(kObjInfo, -1);
    // The second line's bytes above 127 tell transfer programs the file is binary.
    write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
}

StandardFontPdf::~StandardFontPdf() = default;

// Returns the new object's 1-based number, which is the list's size after the append.
qint64 StandardFontPdf::newObject()
{
    m_offsets.append(-1);
    return m_offsets.size();
}

void StandardFontPdf::beginObject(qint64 objectNumber)
{
    // Records where the object starts for the cross-reference table; numbers are 1-based, the list
    // 0-based.
    m_offsets[objectNumber - 1] = m_written;
    write(QByteArray::number(objectNumber) + " 0 obj\n");
}

void StandardFontPdf::write(const QByteArray& bytes)
{
    // Once a write falls short, later writes are dropped and finish reports the failure.
    if (m_failed)
        return;
    if (m_out.write(bytes) != bytes.size())
        m_failed = true;
    m_written += bytes.size();
}

void StandardFontPdf::beginPage(const QSizeF& paperMm)
{
    // Paper size from millimetres to points: 210 mm is 210 / 25.4 · 72, about 595.3 points.
    m_pagePoints = paperMm / 25.4 * 72.0;
    m_content.clear();
    m_content.reserve(64 * 1024);
    // The stream starts with a transform from dots with y down to points with y up: scale by
    // m_scale, flip y and move the origin to the page's top, 841.9 points for 297 mm paper.
    m_content += number(m_scale) + " 0 0 " + number(-m_scale) + " 0 " + number(m_pagePoints.height()) + " cm\n";
    // State remembered from the previous page is reset, since each page's stream starts in the
    // PDF's default state.
    m_inText = false;
    m_font = -1;
    m_size = 0;
    m_fill = QColor();
    m_stroke = QColor();
    m_lineWidth = -1;
}

void StandardFontPdf::endText()
{
    if (m_inText) {
        m_content += "ET\n";
        m_inText = false;
    }
}

void StandardFontPdf::setFill(const QColor& color)
{
    if (color == m_fill)
        return;
    m_fill = color;
    m_content += colour(color) + " rg\n";
}

void StandardFontPdf::setStroke(const QColor& color, double width)
{
    if (color != m_stroke) {
        m_stroke = color;
        m_content += colour(color) + " RG\n";
    }
    // -1 after beginPage makes the first stroke always write its width.
    if (width != m_lineWidth) {
        m_lineWidth = width;
        m_content += number(width) + " w\n";
    }
}

void StandardFontPdf::fillRect(const QRectF& rect, const QColor& color)
{
    // Path operators may not appear inside a text object, so an open text object is closed first.
    endText();
    setFill(color);
    m_content += number(rect.x()) + ' ' + number(rect.y()) + ' ' + number(rect.width()) + ' ' + number(rect.height()) +
                 " re f\n";
}

void StandardFontPdf::strokeRect(const QRectF& rect, const QColor& color, double width)
{
    endText();
    setStroke(color, width);
    m_content += number(rect.x()) + ' ' + number(rect.y()) + ' ' + number(rect.width()) + ' ' + number(rect.height()) +
                 " re S\n";
}

void StandardFontPdf::line(const QPointF& from, const QPointF& to, const QColor& color, double width)
{
    endText();
    setStroke(color, width);
    m_content += number(from.x()) + ' ' + number(from.y()) + " m " + number(to.x()) + ' ' + number(to.y()) + " l S\n";
}

void StandardFontPdf::text(int font, double size, const QColor& color, const QPointF& at, const QByteArray& literal)
{
    const QPointF p(std::round(at.x()), std::round(at.y()));
    // Consecutive texts share one text object: the first sets an absolute matrix at its point,
    // later ones move relative to m_line.
    if (!m_inText) {
        m_content += "BT\n";
        m_inText = true;
        m_font = -1;
        // Text space turned upright again under the page's downward y, starting at the point.
        m_content += "1 0 0 -1 " + number(p.x()) + ' ' + number(p.y()) + " Tm\n";
    } else {
        // Moves relative to the last string's start; text space's y runs up.
        m_content += number(p.x() - m_line.x()) + ' ' + number(m_line.y() - p.y()) + " Td\n";
    }
    m_line = p;
    if (font != m_font || size != m_size) {
        m_font = font;
        m_size = size;
        // Marked so that finish writes this font's object and resource entry.
        m_fontUsed[font] = true;
        m_content += "/F" + QByteArray::number(font) + ' ' + number(size) + " Tf\n";
    }
    setFill(color);
    m_content += '(' + literal + ") Tj\n";
}

void StandardFontPdf::endPage()
{
    endText();
    const QByteArray packed = qCompress(m_content).sliced(4); // without Qt's length prefix: a zlib stream
    const qint64 content = newObject();
    beginObject(content);
    // The length is that of the compressed bytes actually written.
    write("<<\n/Length " + QByteArray::number(packed.size()) + "\n/Filter /FlateDecode\n>>\nstream\n");
    write(packed);
    write("\nendstream\nendobj\n");
    const qint64 page = newObject();
    beginObject(page);
    write("<<\n/Type /Page\n/Parent " + QByteArray::number(kObjPageTree) + " 0 R\n/Resources " +
          QByteArray::number(kObjResources) + " 0 R\n/Contents " + QByteArray::number(content) +
          " 0 R\n/MediaBox [0 0 " + number(m_pagePoints.width()) + ' ' + number(m_pagePoints.height()) + "]\n>>\nendobj\n");
    // Page object numbers are kept for the page tree's Kids.
    m_pages.append(page);
    m_content.clear();
}

bool StandardFontPdf::finish()
{
    QByteArray fonts;
    // Only fonts used on some page get an object; each is listed in the one shared resources
    // dictionary as /F<n>.
    for (int f = 0; f < 12; ++f) {
        if (!m_fontUsed[f])
            continue;
        const qint64 object = newObject();
        beginObject(object);
        write(QByteArray("<<\n/Type /Font\n/Subtype /Type1\n/BaseFont /") + kFontNames[f] +
              "\n/Encoding /WinAnsiEncoding\n>>\nendobj\n");
        fonts += "/F" + QByteArray::number(f) + ' ' + QByteArray::number(object) + " 0 R\n";
    }
    // The reserved objects are written after all pages, so the resources can list the fonts used
    // and the tree every page.
    beginObject(kObjResources);
    write("<<\n/ProcSet [/PDF /Text]\n/Font <<\n" + fonts + ">>\n>>\nendobj\n");
    beginObject(kObjPageTree);
    QByteArray kids;
    for (qint64 page : m_pages)
        kids += QByteArray::number(page) + " 0 R\n";
    write("<<\n/Type /Pages\n/Kids [\n" + kids + "]\n/Count " + QByteArray::number(m_pages.size()) + "\n>>\nendobj\n");
    beginObject(kObjCatalog);
    write("<<\n/Type /Catalog\n/Pages " + QByteArray::number(kObjPageTree) + " 0 R\n>>\nendobj\n");
    beginObject(kObjInfo);
    write("<<\n/Title " + textString(m_title) + "\n/Creator " + textString(QStringLiteral("Orvanta")) +
          "\n/Producer " + textString(QStringLiteral("Orvanta")) + "\n>>\nendobj\n");
    // The table's start offset, which the trailer's startxref points to.
    const qint64 xref = m_written;
    // Entry 0 is the head of the free list; every entry is exactly 20 bytes, ten offset digits
    // included, as the table format requires.
    QByteArray table = "xref\n0 " + QByteArray::number(m_offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (qint64 offset : m_offsets)
        table += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    write(table);
    write("trailer\n<<\n/Size " + QByteArray::number(m_offsets.size() + 1) + "\n/Root " +
          QByteArray::number(kObjCatalog) + " 0 R\n/Info " + QByteArray::number(kObjInfo) + " 0 R\n>>\nstartxref\n" +
          QByteArray::number(xref) + "\n%%EOF\n");
    // True only when every write went through completely; the caller reports the device's error.
    return !m_failed;
}

} // namespace orvanta
