#pragma once
// A PDF file of text, filled rectangles and lines in the fonts every PDF reader carries
// (Helvetica, Times, Courier; WinAnsi encoding), written page by page as the report is painted.
//
// Qt's PDF writer embeds the font and places every glyph with an operator of its own, which
// made a long report's file cost several times the reading of its rows; here a cell is one
// string. The fonts are not embedded: readers show them with their own metric-compatible faces
// (Arial, Liberation Sans and Helvetica share their widths), so text measured with the
// report's font stands where it was laid out. What cannot be written so (another font, a
// character outside WinAnsi) is refused by fontFor()/encodable(), and the caller uses Qt's
// writer for the whole report.
//
// Coordinates are layout dots (1/1200 inch), y downwards from the page's top left.

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

class QFont;
class QIODevice;

namespace orvanta {

class StandardFontPdf final {
public:
    // Which of the twelve standard fonts stands for a font; none for families they cannot show.
    [[nodiscard]] static std::optional<int> fontFor(const QFont& font);
    // Whether every character has a place in WinAnsi.
    [[nodiscard]] static bool encodable(QStringView text);
    // The text as WinAnsi bytes with ( ) \ escaped, ready to go between parentheses; requires
    // encodable(text).
    [[nodiscard]] static QByteArray literal(QStringView text);

    StandardFontPdf(QIODevice& out, double dotsPerInch, const QString& title);
    ~StandardFontPdf();
    StandardFontPdf(const StandardFontPdf&) = delete;
    StandardFontPdf& operator=(const StandardFontPdf&) = delete;

    void beginPage(const QSizeF& paperMm);
    void fillRect(const QRectF& rect, const QColor& color);
    void strokeRect(const QRectF& rect, const QColor& color, double width);
    void line(const QPointF& from, const QPointF& to, const QColor& color, double width);
    // A string whose baseline starts at `at`; `literal` as literal() gives it, `font` as
    // fontFor() gives it, the size in dots.
    void text(int font, double size, const QColor& color, const QPointF& at, const QByteArray& literal);
    void endPage();
    // Writes what the pages refer to and the file's tables; false when the device failed.
    bool finish();

private:
    qint64 newObject();
    void beginObject(qint64 number);
    void write(const QByteArray& bytes);
    void endText();
    void setFill(const QColor& color);
    void setStroke(const QColor& color, double width);

    QIODevice& m_out;
    double m_scale; // points per dot
    QString m_title;
    qint64 m_written = 0;
    bool m_failed = false;
    QList<qint64> m_offsets; // per object number - 1
    QList<qint64> m_pages;   // page object numbers
    qint64 m_pageTree = 0;
    qint64 m_resources = 0;
    bool m_fontUsed[12] = {};

    // The page being painted.
    QByteArray m_content;
    QSizeF m_pagePoints;
    bool m_inText = false;
    int m_font = -1;
    double m_size = 0;
    QPointF m_line; // the text line's start, for relative moves
    QColor m_fill;
    QColor m_stroke;
    double m_lineWidth = -1;
};

} // namespace orvanta
